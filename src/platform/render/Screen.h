#pragma once

namespace pb {

// The size of the drawing surface in pixels. The window keeps it current; headless runs set it.
class Screen {
public:
    static int Width() { return width; }
    static int Height() { return height; }
    static void SetSize(int w, int h) {
        width = w > 0 ? w : 1;
        height = h > 0 ? h : 1;
    }

private:
    static inline int width = 1080;
    static inline int height = 1920;
};

}  // namespace pb
