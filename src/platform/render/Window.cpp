/*
 * Opens an SDL window with its OpenGL ES context and wraps the calls that act on them. Open either
 * returns a window whose context is current or logs the reason and returns null, so the other
 * methods can rely on both handles. The destructor gives them back.
 */
#include "platform/render/Window.h"

#include <SDL.h>

#include "platform/engine/Log.h"

namespace pb {

std::unique_ptr<Window> Window::Open(const Options& o) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("window: cannot start video: ") + SDL_GetError());
        return nullptr;
    }
    // Keep the GL driver loaded for the whole process: unloading it with the last window only
    // leaves the driver's own allocations unreachable, and the next window loads it again.
    static bool driverLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    // The static is set on the first call only, so a failed load is remembered and later calls end
    // here too.
    if (!driverLoaded) {
        Log::Error(std::string("window: cannot load OpenGL ES: ") + SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window());
    w->hidden = o.hidden;
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE;
    if (o.fullscreen && !o.hidden) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Hidden windows are opened without multisampling, whatever the options ask for.
    int samples = o.hidden ? 0 : o.samples;
    for (;;) {
        // SDL keeps these attributes globally and reads them when the window is created, so each
        // attempt sets them all before SDL_CreateWindow.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        w->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                     o.height, flags);
        if (w->window) w->context = SDL_GL_CreateContext(w->window);
        if (w->context) break;
        // Copied before the window is destroyed, since further SDL calls may replace the message.
        std::string error = SDL_GetError();
        if (w->window) SDL_DestroyWindow(w->window);
        w->window = nullptr;
        // Setting samples to 0 also ends the retries: there are at most two attempts.
        if (samples > 0) {
            samples = 0;  // try again without multisampling
            continue;
        }
        Log::Error("window: cannot open an OpenGL ES 3.0 window: " + error);
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window, w->context);
    // The swap interval belongs to the current context, hence after MakeCurrent. `vsync` records
    // what SDL granted, not what was asked for.
    w->vsync = o.vsync && !o.hidden && SDL_GL_SetSwapInterval(1) == 0;
    if (!o.vsync || o.hidden) SDL_GL_SetSwapInterval(0);
    return w;
}

Window::~Window() {
    // The context goes first, while its window still exists.
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
}

uint32_t Window::Id() const {
    return SDL_GetWindowID(window);
}

glm::ivec2 Window::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {w, h};
}

glm::ivec2 Window::Size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return {w, h};
}

void Window::Swap() {
    SDL_GL_SwapWindow(window);
}
void Window::MakeCurrent() {
    SDL_GL_MakeCurrent(window, context);
}

void Window::SetFullscreen(bool on) {
    // Flag 0 means windowed.
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::Warning(std::string("window: cannot change fullscreen: ") + SDL_GetError());
}

bool Window::Fullscreen() const {
    // Either kind of fullscreen counts.
    return (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

}  // namespace pb
