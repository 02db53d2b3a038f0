#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context. It is
// the display backend of the application facade (resolution, modes).

#include <SDL.h>

#include <string>

#include "engine/core/application.h"

namespace tp {

class SdlWindow : public DisplayBackend {
public:
    SdlWindow() = default;
    ~SdlWindow() override;
    // Opens a 1280 x 720 window; false if it cannot (error() tells why). SDL's
    // offscreen and dummy drivers open invisible windows: they are used only
    // when asked for (`offscreen`, or SDL_VIDEODRIVER naming them), never as
    // a silent stand-in for a missing display.
    bool open(const char* title, bool offscreen = false);
    const std::string& error() const { return error_; }
    // The window shows nowhere (offscreen or dummy driver).
    bool invisible() const;
    void present();
    SDL_Window* handle() const { return window_; }
    SDL_GLContext glContext() const { return gl_; }
    const char* videoDriver() const;
    bool vsync() const { return vsync_; }

    Resolution currentResolution() const override;
    int width() const override;
    int height() const override;
    void setResolution(int w, int h, ScreenMode mode) override;
    ScreenMode mode() const override { return mode_; }
    bool headless() const override { return false; }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    bool vsync_ = false;
    std::string error_;
};

}  // namespace tp
