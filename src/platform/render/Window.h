#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>

struct SDL_Window;

namespace pb {

// An SDL window with an OpenGL ES 3.0 context. Hidden windows (and SDL's offscreen video
// driver) serve offscreen rendering.
class Window {
public:
    struct Options {
        std::string title = "Print Book";
        int width = 540;  // window points
        int height = 960;
        bool hidden = false;
        bool fullscreen = false;  // the desktop's size, without borders
        bool vsync = true;
        int samples = 4;  // multisampling of a visible window; 0 for none
    };

    // nullptr (and one log line) when no window or context can be had.
    static std::unique_ptr<Window> Open(const Options& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* Handle() const { return window; }
    uint32_t Id() const;
    glm::ivec2 DrawableSize() const;  // pixels
    glm::ivec2 Size() const;          // points (mouse coordinates)
    bool Hidden() const { return hidden; }
    bool VsyncOn() const { return vsync; }
    void Swap();
    // Borderless fullscreen on the window's display, or back to the window.
    void SetFullscreen(bool on);
    bool Fullscreen() const;
    void MakeCurrent();

private:
    Window() = default;
    SDL_Window* window = nullptr;
    void* context = nullptr;
    bool hidden = false;
    bool vsync = false;
};

}  // namespace pb
