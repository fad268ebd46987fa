/*
 * Turns the command line into a run of the game and an exit code. ParseOptions fills the options;
 * Run checks them, loads the settings and serves the print, dump and export requests, which return
 * early. Otherwise it locks the data folder, opens the log and calls RunScene, which opens the
 * output, storage, services and audio, loads the scene and steps the engine in a headless or a
 * windowed loop. Teardown follows in a fixed order, because scenes, the event pump and the render
 * backend depend on one another. The options and the start time are shared by these steps through
 * members.
 */
#include "app/App.h"
#include "app/Services.h"

#include <filesystem>

#include <SDL.h>

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include "app/InstanceLock.h"
#include "app/QuitSignals.h"
#include "gallery/PrintExport.h"
#include "platform/audio/Audio.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/haptics/Haptics.h"
#include "platform/input/EventPump.h"
#include "platform/input/Input.h"
#include "platform/prefs/Storage.h"
#include "platform/render/GlBackend.h"
#include "platform/render/Png.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/settings/Settings.h"
#include "scene/AutoPlayer.h"
#include "scene/GameData.h"

App& App::Get() {
    static App app;
    return app;
}

void App::RegisterScene(const std::string& name, Builder build) {
    pb::SceneDefinition def;
    def.name = name;
    // The engine's build callback also receives a shared pointer; registered builders take just
    // the scene, so the wrapper drops it.
    def.build = [build = std::move(build)](pb::Scene& scene, std::shared_ptr<void>) { build(scene); };
    pb::Engine::Get().Scenes().Register(std::move(def));
    // The first scene registered becomes the default, so the order of registration matters.
    if (defaultScene.empty()) defaultScene = name;
}

std::string App::Usage() {
    return "usage: printbook [options]\n"
           "  --headless          run without a window, in fixed 60 Hz steps\n"
           "  --frames N          stop after N frames\n"
           "  --screenshot FILE   save the final frame as a PNG (rendered offscreen)\n"
           "  --size WxH          window size in points, or the headless screen in pixels\n"
           "  --data-dir DIR      where progress is stored\n"
           "  --settings FILE     settings file (TOML), over the defaults and the user's file\n"
           "  --print-settings    print the settings in force (secrets masked) and exit\n"
           "  --analytics-dump    print the analytics events waiting to be sent, as JSON lines, and exit\n"
           "  --seed N            seed of the random numbers\n"
           "  --showcase          show the renderer showcase instead of the game\n"
           "  --autoplay N        a scripted player plays N stages, then the game quits\n"
           "  --no-splash         start on the game, without the publisher's splash\n"
           "  --verbose           show every log line on the terminal, not only warnings\n"
           "  --export-gallery DIR\n"
           "                      write every stored picture as its frame shows it to DIR/<stage>.png\n"
           "  --help              this text\n";
}

namespace {
// Accepts the text only if the whole of it is a number: "12" passes, while "12x", " 12" and an
// empty string fail. A value too large for T fails too, through ec.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}
}  // namespace

// Reads the arguments from left to right, so a repeated option keeps its last value. On false,
// error holds the message and out may be partly filled, so the caller should not use it.
bool App::ParseOptions(int argc, const char* const* argv, AppOptions& out, std::string& error) {
    out = {};
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Captures i by reference and advances it, so the loop does not read the value again as an
        // option. The next argument is taken whatever it looks like: in "--frames --headless" the
        // value is "--headless", which then fails as a number.
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--headless") {
            out.headless = true;
        } else if (arg == "--no-splash") {
            out.noSplash = true;
        } else if (arg == "--verbose") {
            out.verbose = true;
        } else if (arg == "--print-settings") {
            out.printSettings = true;
        } else if (arg == "--analytics-dump") {
            out.analyticsDump = true;
        } else if (arg == "--showcase") {
            out.scene = "Showcase";
        } else if (arg == "--frames") {
            if (!value(v)) return false;
            // Zero is a valid count and runs no frames; a negative value means no limit was given,
            // which is why it is refused here.
            if (!ParseNumber(v, out.frames) || out.frames < 0)
                return error = "--frames needs a count, not " + v, false;
        } else if (arg == "--autoplay") {
            std::string v;
            if (!value(v)) return false;
            if (!ParseNumber(v, out.autoplay) || out.autoplay < 1)
                return error = "--autoplay needs a number of stages, not " + v, false;
        } else if (arg == "--seed") {
            uint64_t seed = 0;
            if (!value(v)) return false;
            if (!ParseNumber(v, seed)) return error = "--seed needs a number, not " + v, false;
            out.seed = seed;
        } else if (arg == "--size") {
            if (!value(v)) return false;
            // For "720x1280" the x is at index 3, giving 720 and 1280. A second x, as in
            // "720x1280x2", stays in the height text and makes ParseNumber fail.
            auto x = v.find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) ||
                !ParseNumber(v.substr(x + 1), h) || w <= 0 || h <= 0 || w > 16384 || h > 16384)
                return error = "--size needs WIDTHxHEIGHT, not " + v, false;
            out.size = {w, h};
        } else if (arg == "--screenshot") {
            if (!value(out.screenshot)) return false;
        } else if (arg == "--export-gallery") {
            if (!value(out.exportGallery)) return false;
        } else if (arg == "--data-dir") {
            if (!value(out.dataDir)) return false;
        } else if (arg == "--settings") {
            if (!value(out.settingsFile)) return false;
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

bool App::CheckOptions(const AppOptions& o, std::string& error) {
    namespace fs = std::filesystem;
    if (o.screenshot.empty()) return true;
    // Said now, not after the whole run.
    fs::path file(o.screenshot);
    // A bare name such as "shot.png" has no parent path, so the current folder is the one checked.
    fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::error_code ec;
    auto why = [&](const std::string& text) {
        error = "--screenshot " + o.screenshot + ": " + text;
        return false;
    };
    if (fs::is_directory(file, ec)) return why("that is a folder, not a file");
    if (!fs::exists(folder, ec)) return why("the folder " + folder.string() + " does not exist");
    if (!fs::is_directory(folder, ec)) return why(folder.string() + " is not a folder");
    if (::access(folder.c_str(), W_OK) != 0)
        return why("cannot write in " + folder.string() + ": " + std::strerror(errno));
    // An existing file is replaced, so it has to be writable itself, not just its folder.
    if (fs::exists(file, ec) && ::access(file.c_str(), W_OK) != 0)
        return why("cannot replace it: " + std::string(std::strerror(errno)));
    return true;
}

// An explicit scene, as set by --showcase, wins over --no-splash. Without a known scene after the
// splash, --no-splash falls back to the default scene. The result is empty if nothing was
// registered, which Run reports.
std::string App::FirstScene(const AppOptions& o) const {
    if (!o.scene.empty()) return o.scene;
    return o.noSplash && !sceneAfterSplash.empty() ? sceneAfterSplash : defaultScene;
}

bool App::QuitSignalled() {
    if (!QuitSignals::Requested()) return false;
    // Remembers the last signal reported, so polling again does not repeat the log line, while a
    // different signal gets its own.
    static int logged = 0;
    if (logged != QuitSignals::Signal()) {
        logged = QuitSignals::Signal();
        pb::Log::Info("quit: signal " + std::to_string(logged));
    }
    return true;
}

// Needs a backend that can capture a frame. A false result becomes exit code 1 in both run loops.
bool App::SaveScreenshot() {
    auto image = pb::RenderSystem::Get().CaptureFrame();
    if (!image) {
        pb::Log::Error("screenshot: no offscreen renderer");
        return false;
    }
    if (!pb::WritePngFile(options.screenshot, *image)) return false;
    pb::Log::Info("screenshot: " + options.screenshot);
    return true;
}

// Counts from the top of Run, so loading the settings, opening the output and building the scene
// are included, as well as the first step.
void App::LogFirstFrame() const {
    // Start-up cost as a player feels it, for the benchmarks that launch the game.
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    char line[64];
    std::snprintf(line, sizeof line, "first frame after %.0f ms", ms);
    pb::Log::Info(line);
}

int App::RunHeadless() {
    pb::Engine& engine = pb::Engine::Get();
    // RunScene switches this off again once the run is over.
    engine.Scenes().SetWaitForLoads(true);
    // The scripted player ends the run itself; the cap only stops a stuck one.
    int frames =
        options.frames >= 0 ? options.frames : (options.autoplay > 0 ? options.autoplay * 3600 : 600);
    // An explicit --frames sets the cap, even at 0. Otherwise two autoplay stages allow 2 * 3600 =
    // 7200 steps, two minutes of game time, and a plain run gets 600 steps, ten seconds.
    for (int i = 0; i < frames && !engine.QuitRequested(); ++i) {
        if (QuitSignalled()) break;
        engine.Step(1.0 / 60.0);
        if (i == 0) LogFirstFrame();
    }
    return options.screenshot.empty() || SaveScreenshot() ? 0 : 1;
}

// Steps the engine by the real time elapsed since the previous step. Needs the pump that
// OpenOutput creates for a window. Passes spent paused skip the frame counter, so they do not use
// up --frames.
int App::RunWindow() {
    pb::Engine& engine = pb::Engine::Get();
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    int frame = 0;
    while (!engine.QuitRequested() && (options.frames < 0 || frame < options.frames)) {
        if (QuitSignalled()) break;
        if (pump->Paused()) {
            // The game stands still while paused: sleep until something happens, and only draw
            // the same picture again when the window asks for it.
            SDL_WaitEventTimeout(nullptr, 200);
            // The wait was given no event to fill, so SDL leaves what arrived in the queue for the
            // pump to handle here. The 200 ms limit brings the loop back to its quit checks even
            // when nothing happens.
            pump->RunPhase();
            if (pump->Paused() && pump->TakeExposed()) pb::RenderSystem::Get().RunPhase();
            // Restarts the clock, so the first step after a pause does not receive the whole pause
            // as its delta.
            last = Clock::now();
            continue;
        }
        auto now = Clock::now();
        double delta = std::chrono::duration<double>(now - last).count();
        last = now;
        engine.Step(delta);
        if (frame++ == 0) LogFirstFrame();
        if (!vsync) {
            // No vertical sync: sleep out the rest of the frame.
            auto budget = std::chrono::duration<double>(1.0 / std::max(1, pb::Time::TargetFrameRate()));
            // At a target of 60 the budget is about 16.7 ms; a step that took 5 ms is followed by
            // a sleep of about 11.7 ms. The lower bound of 1 on the target keeps the division
            // valid for zero or negative rates.
            auto spent = Clock::now() - now;
            if (spent < budget) std::this_thread::sleep_for(budget - spent);
        }
    }
    return options.screenshot.empty() || SaveScreenshot() ? 0 : 1;
}

// Sets up where frames go. A headless run without a screenshot gets a screen size but no backend;
// with one it renders offscreen. A windowed run also creates the pump and records whether vsync is
// on. False means no usable output, and RunScene then skips the game.
bool App::OpenOutput() {
    if (options.headless) {
        // ParseOptions accepts only positive sizes and sets both parts together, so testing x is
        // enough to know that --size was given.
        glm::ivec2 size = options.size.x > 0 ? options.size : glm::ivec2(1080, 1920);
        pb::Screen::SetSize(size.x, size.y);
        if (options.screenshot.empty()) return true;
        // Never show a window in a headless run.
        if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        auto gl = pb::GlBackend::CreateOffscreen();
        if (!gl) return false;
        pb::RenderSystem::Get().SetBackend(std::move(gl));
        return true;
    }
    pb::Window::Options wo;
    const pb::Settings& settings = pb::Settings::Get();
    wo.width = int(settings.GetInt("window.width"));
    wo.height = int(settings.GetInt("window.height"));
    wo.fullscreen = settings.GetBool("window.fullscreen");
    // The command line overrides the size from the settings, but not the fullscreen choice.
    if (options.size.x > 0) wo.width = options.size.x, wo.height = options.size.y;
    auto window = pb::Window::Open(wo);
    if (!window) return false;
    // Without a display SDL quietly falls back to drivers that show nothing: a game nobody can see
    // would run forever. Only an explicit choice of such a driver is honoured.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
        pb::Log::Error("no display to open the window on; run with --headless (and --autoplay N) instead");
        return false;
    }
    // The backend takes ownership of the window below while the pump keeps using it through this
    // pointer, so the pump has to be destroyed before the backend.
    pb::Window* raw = window.get();
    vsync = window->VsyncOn();
    pb::RenderSystem::Get().SetBackend(std::make_unique<pb::GlBackend>(std::move(window)));
    pump = std::make_unique<pb::EventPump>(raw);  // sets the screen size from the window
    return true;
}

namespace {
// Haptics switched off in the settings.
class NoHaptics : public pb::Haptics {
  public:
    void Selection() override {}
};
}  // namespace
// Works on the stored progress alone, without a window, a scene or the folder lock. Returns 1 if
// the folder is missing or the export reports a negative count; zero pictures still count as
// success.
int App::ExportGallery() {
    std::string dataDir = options.dataDir.empty() ? pb::Storage::DefaultDataDir() : options.dataDir;
    std::error_code ec;
    if (!std::filesystem::is_directory(dataDir, ec)) {
        std::fprintf(stderr, "printbook: no progress stored in %s\n", dataDir.c_str());
        return 1;
    }
    pb::Storage::Open(dataDir);
    int written = PrintExport::ExportGallery(options.exportGallery);
    pb::Storage::Close();
    if (written < 0) return 1;
    std::printf("printbook: %d pictures written to %s\n", written, options.exportGallery.c_str());
    return 0;
}

// Returns 2 for unusable options or settings, 1 if the scene is unknown or another copy holds the
// data folder, and otherwise the code from RunScene.
int App::Run(const AppOptions& o) {
    started = std::chrono::steady_clock::now();
    options = o;
    pb::Log::SetVerbose(options.verbose);
    std::string error;
    if (!CheckOptions(options, error)) {
        std::fprintf(stderr, "printbook: %s\n", error.c_str());
        return 2;
    }
    pb::Settings settings;
    // Comes before every early exit below, since the settings in force are what --print-settings
    // shows.
    if (!pb::Settings::Load(GameData::FindAssetsDir(), options.settingsFile, settings, error)) {
        std::fprintf(stderr, "printbook: %s\n", error.c_str());
        return 2;
    }
    pb::Settings::Set(std::move(settings));
    if (options.printSettings) {
        std::fputs(pb::Settings::Get().Describe().c_str(), stdout);
        return 0;
    }
    if (options.analyticsDump) {
        DumpAnalytics(options.dataDir.empty() ? pb::Storage::DefaultDataDir() : options.dataDir);
        return 0;
    }
    if (!options.exportGallery.empty()) return ExportGallery();
    std::string scene = FirstScene(options);
    // Tested before the data folder is created or locked, so a run without a valid scene ends
    // without touching it.
    if (!pb::Engine::Get().Scenes().HasScene(scene)) {
        pb::Log::Error("no scene to run: " + (scene.empty() ? std::string("none registered") : scene));
        return 1;
    }

    std::string dataDir = options.dataDir.empty() ? pb::Storage::DefaultDataDir() : options.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    // Before anything in the folder is touched: two runs on one store would spoil it.
    std::unique_ptr<InstanceLock> lock;
    // The lock is owned by a local of this function, so it outlives RunScene and the closing of
    // the storage there.
    switch (InstanceLock::Acquire(dataDir, lock, error)) {
        case InstanceLock::Result::Locked:
            break;
        case InstanceLock::Result::HeldByAnother:
            std::fprintf(stderr, "printbook: the game is already running with the data folder %s\n",
                         dataDir.c_str());
            return 1;
        case InstanceLock::Result::Unavailable:
            pb::Log::Warning("cannot lock the data folder (" + error + "); a second copy of the game would not be stopped");
            break;
    }
    // One earlier log is kept, so the file never grows without bound.
    std::string logPath = dataDir + "/printbook.log";
    // The limit is 1 MiB, 1048576 bytes. For a missing file file_size returns the largest possible
    // value and sets ec, so the size test passes and the check of ec is what prevents the rename.
    // The order of the two tests matters.
    if (std::filesystem::file_size(logPath, ec) > (1u << 20) && !ec) std::filesystem::rename(logPath, logPath + ".1", ec);
    if (!pb::Log::OpenFile(logPath)) pb::Log::Warning("cannot write the log file in " + dataDir);

    pb::Log::Info("start: scene " + scene + ", data folder " + dataDir);
    // SIGINT and SIGTERM are ours, in a window or not.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Cleared before the handlers go in, so a request remembered from earlier cannot end this run
    // at its first poll.
    QuitSignals::Clear();
    QuitSignals::Install();
    int code = RunScene(scene);
    QuitSignals::Uninstall();
    pb::Log::CloseFile();
    return code;
}

// Everything after the output block runs even when OpenOutput fails, so a half-opened start goes
// through the same teardown.
int App::RunScene(const std::string& scene) {
    std::string dataDir = options.dataDir.empty() ? pb::Storage::DefaultDataDir() : options.dataDir;
    pb::Engine& engine = pb::Engine::Get();
    // The same --seed starts the random numbers from the same state; without it each run draws a
    // seed from the system.
    pb::Random::InitState(options.seed ? *options.seed : std::random_device{}());
    const pb::Settings& settings = pb::Settings::Get();
    // Lives on this stack frame and is handed out by address, so the current haptics must be set
    // back to null before the function returns.
    NoHaptics noHaptics;
    // Stays 1 unless the output opens and a run loop replaces it.
    int code = 1;
    if (OpenOutput()) {
        pb::Storage::Open(dataDir);
        // Said once, in the terminal, whatever the log shows there: the player should know.
        if (const std::string& why = pb::Storage::Global().NotSavingReason(); !why.empty())
            std::fprintf(stderr, "Print Book: your progress is not being saved this time (%s).\n", why.c_str());
        StartServices();
        if (settings.GetBool("sound.enabled"))
            pb::Audio::Open();
        else
            pb::Log::Info("sound is off in the settings");
        if (!settings.GetBool("haptics.enabled")) pb::Haptics::SetCurrent(&noHaptics);
        // The screen size is known before the scene's components wake up.
        if (engine.Scenes().LoadScene(scene) && options.autoplay > 0) {
            // The player waits for the stage, across the splash.
            pb::GameObject* o = engine.Scenes().ActiveScene()->CreateObject("AutoPlayer");
            // The splash gives way to another scene, and without this the player would go with the
            // scene it was created in.
            engine.Scenes().DontDestroyOnLoad(o);
            o->AddComponent<AutoPlayer>()->stages = options.autoplay;
        }
        code = options.headless ? RunHeadless() : RunWindow();
        engine.SendApplicationQuit();
        // A nonzero code from the engine replaces the loop's result; a zero one leaves a failed
        // screenshot's 1 in place.
        if (engine.ExitCode() != 0) code = engine.ExitCode();
    }
    // Resets the engine while services, storage and audio are still open, so components being
    // destroyed can still reach them.
    engine.Reset();
    StopServices();
    engine.Scenes().SetWaitForLoads(false);
    pb::Haptics::SetCurrent(nullptr);
    pb::Storage::Close();
    pb::Audio::Close();
    // Scenes are gone; the window and its GL context can go now. SDL itself stays up until
    // the process ends, so the GL driver is never unloaded under its own allocations.
    pump.reset();
    pb::RenderSystem::Get().SetBackend(nullptr);
    return code;
}
