#pragma once
// What the renderer needs from the window system to draw into a window: the
// current context's entry points and the drawable's size in pixels. The
// platform layer fills it, so the renderer itself never sees the window.

#include <functional>

namespace tp {

struct GlSurface {
    // Address of a GL function of the current context, or null.
    std::function<void*(const char* name)> procAddress;
    // The drawable's size in pixels.
    std::function<void(int& width, int& height)> drawableSize;
};

}  // namespace tp
