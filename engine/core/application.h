#pragma once
// Application and device facade: version, data folder, web links, quit,
// display modes, quality level, platform and orientation. A display backend
// (the SDL window) plugs in underneath; headless runs report fixed values.

#include <memory>
#include <string>

namespace tp {

struct Resolution {
    int width = 1920;
    int height = 1080;
    int refreshRate = 60;
};

enum class ScreenMode { FullScreenWindow, Windowed };
enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, Headless };
enum class ScreenOrientation { Portrait, LandscapeLeft, LandscapeRight, AutoRotation };

// What a window system provides; the default one is headless: a fixed
// 1920 x 1080 display at 60 Hz and a pretend window that keeps its settings.
class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    virtual Resolution currentResolution() const { return {}; }
    virtual int width() const { return width_; }
    virtual int height() const { return height_; }
    virtual void setResolution(int w, int h, ScreenMode mode) { width_ = w; height_ = h; mode_ = mode; }
    virtual ScreenMode mode() const { return mode_; }
    virtual bool headless() const { return true; }

protected:
    int width_ = 1280, height_ = 720;
    ScreenMode mode_ = ScreenMode::Windowed;
};

class Application {
public:
    static std::string version();
    // The persistent data folder: --data-dir, else $XDG_DATA_HOME/tetrapod,
    // else ~/.local/share/tetrapod. Created on first use.
    static const std::string& dataPath();
    static void setDataPath(const std::string& path);
    // One process at a time writes the data folder. True while this process
    // holds the folder's lock (taken on the first call for the current folder,
    // which also clears temporary files a crash left there); false when another
    // running instance holds it: this one then saves nothing, said once in the log.
    static bool ownsDataFolder();

    // Opens http(s) addresses in the system browser (xdg-open, without a shell).
    // Other schemes are refused; nothing happens when headless.
    static bool openURL(const std::string& url);
    static void quit();
    static bool quitRequested();

    static RuntimePlatform platform();
    static void setPlatform(RuntimePlatform p);
    static bool isMobilePlatform();

    static void setDisplay(std::shared_ptr<DisplayBackend> d);
    static DisplayBackend& display();
};

class Screen {
public:
    static Resolution currentResolution();
    static int width();
    static int height();
    static void setResolution(int w, int h, ScreenMode mode);
    static bool fullScreen();
    static ScreenOrientation orientation();
    static void setOrientation(ScreenOrientation o);
};

class QualitySettings {
public:
    static int level();
    // Clamped to 0..3; listeners (the renderer) apply it.
    static void setLevel(int level);
    static const char* name(int level);  // "low", "medium", "high", "highest"
};

}  // namespace tp
