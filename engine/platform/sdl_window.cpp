#include "engine/platform/sdl_window.h"

#include <cstdlib>
#include <string>

#include "engine/core/log.h"

namespace tp {

SdlWindow::~SdlWindow() {
    if (gl_) SDL_GL_DeleteContext(gl_);
    if (window_) SDL_DestroyWindow(window_);
}

namespace {
bool isInvisibleDriver(const std::string& d) { return d == "offscreen" || d == "dummy"; }
}  // namespace

bool SdlWindow::invisible() const { return isInvisibleDriver(videoDriver()); }

bool SdlWindow::open(const char* title, bool offscreen) {
    auto fail = [this](std::string why) {
        error_ = std::move(why);  // the owner decides how to report it
        return false;
    };
    if (offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (offscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);  // a later window chooses afresh
    if (!started) return fail(std::string("no display (") + SDL_GetError() + ")");
    // Without a display SDL falls back to a driver whose window shows nowhere;
    // a player would wait for a window that never comes.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    std::string driver = videoDriver();
    if (isInvisibleDriver(driver) && !offscreen && !(asked && driver == asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail("no display (only SDL's " + driver + " driver is available)");
    }
    // OpenGL 3.3 core; OpenGL ES 3.0 (what phones offer) when asked for with
    // TETRAPOD_GL=es or when no core context can be made. A phone build
    // (TETRAPOD_PREFER_GLES) asks for ES first unless TETRAPOD_GL=core. The
    // renderer speaks the subset both share.
    const char* want = std::getenv("TETRAPOD_GL");
#ifdef TETRAPOD_PREFER_GLES
    bool es = !(want && std::string(want) == "core");
#else
    bool es = want && std::string(want) == "es";
#endif
    auto request = [](bool gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    };
    request(es);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!window_) return fail(std::string("cannot open a window: ") + SDL_GetError());
    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) {
        Log::warning(std::string(es ? "no OpenGL ES 3.0 context (" : "no OpenGL 3.3 core context (") +
                     SDL_GetError() + (es ? "), trying OpenGL 3.3 core" : "), trying OpenGL ES 3.0"));
        request(!es);
        gl_ = SDL_GL_CreateContext(window_);
    }
    if (!gl_) return fail(std::string("cannot create an OpenGL context: ") + SDL_GetError());
    // Pace frames with the display: adaptive vsync where offered, else plain.
    vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    width_ = 1280;
    height_ = 720;
    Log::info(std::string("window open, video driver ") + videoDriver());
    return true;
}

const char* SdlWindow::videoDriver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "none";
}

void SdlWindow::present() {
    // The renderer has drawn the frame into the back buffer.
    if (window_) SDL_GL_SwapWindow(window_);
}

Resolution SdlWindow::currentResolution() const {
    SDL_DisplayMode m;
    int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &m) != 0) return {};
    return {m.w, m.h, m.refresh_rate > 0 ? m.refresh_rate : 60};
}

int SdlWindow::width() const {
    int w = width_, h;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int SdlWindow::height() const {
    int w, h = height_;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

void SdlWindow::setResolution(int w, int h, ScreenMode m) {
    mode_ = m;
    width_ = w;
    height_ = h;
    if (!window_) return;
    if (m == ScreenMode::FullScreenWindow) {
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowSize(window_, w, h);
    }
}

}  // namespace tp
