#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/Scene.h"
#include "platform/input/EventPump.h"

// The command line of the printbook program.
struct AppOptions {
    bool help = false;
    bool headless = false;         // no window, fixed 60 Hz steps
    int frames = -1;               // stop after this many frames (-1: until closed; headless 600)
    std::string screenshot;        // PNG of the final frame, rendered offscreen
    std::string dataDir;           // where progress is stored (empty: the user's data folder)
    std::string settingsFile;      // TOML settings
    std::optional<uint64_t> seed;  // random numbers start from this seed
    std::string scene;             // empty: the default scene
    int autoplay = 0;              // stages for the scripted player (0: none)
    std::string exportGallery;     // write every stored picture there as a PNG, then exit
    glm::ivec2 size{0, 0};         // window points, or the headless screen in pixels
    bool printSettings = false;    // print the settings in force and exit
    bool noSplash = false;         // start on the game scene directly
    bool verbose = false;          // info lines on the terminal too, not only in the log file
    bool analyticsDump = false;    // print the analytics outbox as JSON lines and exit
};

// Runs one scene in a window or headless. Scenes are registered by name; --showcase picks the
// showcase, and the first scene registered as default starts otherwise.
class App {
public:
    using Builder = std::function<void(pb::Scene&)>;

    static App& Get();

    void RegisterScene(const std::string& name, Builder build);
    void SetDefaultScene(const std::string& name) { defaultScene = name; }
    const std::string& DefaultScene() const { return defaultScene; }
    // The scene the default one hands over to: where --no-splash starts.
    void SetSceneAfterSplash(const std::string& name) { sceneAfterSplash = name; }
    // The scene a run with these options starts on.
    std::string FirstScene(const AppOptions& options) const;

    // Fills `out` from argv; false with a message for a bad command line.
    static bool ParseOptions(int argc, const char* const* argv, AppOptions& out, std::string& error);
    static std::string Usage();
    // Checks what can be checked before a run (the screenshot's folder); false with why not.
    static bool CheckOptions(const AppOptions& options, std::string& error);

    // Returns the process exit code.
    int Run(const AppOptions& options);
    const AppOptions& Options() const { return options; }

private:
    App() = default;
    bool OpenOutput();
    int RunHeadless();
    int ExportGallery();
    void LogFirstFrame() const;
    int RunWindow();
    bool SaveScreenshot();

    AppOptions options;
    int RunScene(const std::string& scene);
    bool QuitSignalled();

    std::string defaultScene;
    std::string sceneAfterSplash;
    std::unique_ptr<pb::EventPump> pump;
    bool vsync = false;
    std::chrono::steady_clock::time_point started;
};

// Registers every scene of the program with the app (src/app/Scenes.cpp).
void RegisterScenes(App& app);
