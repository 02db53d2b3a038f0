/*
 * Holds the process-wide settings in one AppState and answers the static Application, Screen and
 * QualitySettings calls from it. Screen calls go on to the current display backend, which is never
 * null. The data folder is settled lazily: dataPath picks and creates a default when none was set,
 * and ownsDataFolder then takes the folder's lock and remembers the answer until setDataPath
 * chooses another folder. Requests to open a link or change the display mode or quality level are
 * also announced on the event stream.
 */
#include "engine/core/application.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/core/event_stream.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"

extern char** environ;

namespace tp {

namespace {
struct AppState {
    std::string dataPath;
    std::unique_ptr<FolderLock> dataLock;
    std::optional<bool> ownsData;  // unset until the lock is tried for dataPath
    bool quit = false;
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    std::shared_ptr<DisplayBackend> display = std::make_shared<DisplayBackend>();
    int quality = 2;
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
};
// The state is built on the first call, so code that runs during static initialisation can use it
// as well.
AppState& app() {
    static AppState s;
    return s;
}

void createDataFolder(const std::string& path) {
    if (makeDirectories(path)) return;
    std::error_code ec;
    // A second attempt, made only to obtain an error code for the message. When it reports no
    // error, the text falls back to "not a folder". The failure is logged and the path stays in
    // use.
    std::filesystem::create_directories(path, ec);
    Log::error("cannot create the data folder " + path + ": " + (ec ? ec.message() : "not a folder") +
               "; nothing will be saved");
}

std::string defaultDataPath() {
    // A variable that is set but empty counts as unset. With neither variable usable, the folder
    // is relative to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return joinPath(xdg, "tetrapod");
    if (const char* home = std::getenv("HOME"); home && *home) return joinPath(home, ".local/share/tetrapod");
    return "./tetrapod-data";
}
}  // namespace

std::string Application::version() { return TETRAPOD_VERSION; }

const std::string& Application::dataPath() {
    auto& s = app();
    if (s.dataPath.empty()) {
        s.dataPath = defaultDataPath();
        createDataFolder(s.dataPath);
    }
    return s.dataPath;
}

void Application::setDataPath(const std::string& path) {
    auto& s = app();
    // The lock and the remembered answer belong to the old folder, so both are dropped before the
    // path changes. The next ownsDataFolder call then tries the lock of the new folder.
    s.dataLock.reset();
    s.ownsData.reset();
    s.dataPath = path;
    createDataFolder(path);
}

bool Application::ownsDataFolder() {
    auto& s = app();
    // Any outcome is remembered, a failed attempt included, so the lock is tried and its warning
    // logged once per chosen folder.
    if (s.ownsData) return *s.ownsData;
    const std::string& folder = dataPath();
    FolderLock::Result result;
    std::string why;
    s.dataLock = FolderLock::tryLock(joinPath(folder, "tetrapod.lock"), &result, &why);
    switch (result) {
    case FolderLock::Result::Locked:
        // Clearing waits until the lock is held: without it, the temporary files could belong to
        // another instance that is still writing them.
        if (int n = removeStaleTempFiles(folder))
            Log::info("removed " + std::to_string(n) + " unfinished temporary file(s) from " + folder);
        s.ownsData = true;
        break;
    case FolderLock::Result::HeldElsewhere:
        Log::warning("another running instance uses the data folder " + folder + ": saving is off for this run");
        s.ownsData = false;
        break;
    case FolderLock::Result::Failed:
        // An unusable folder (read-only, missing): the saves themselves fail
        // and say why; there is no other instance to protect.
        Log::warning("cannot lock the data folder " + folder + ": " + why);
        s.ownsData = true;
        break;
    }
    return *s.ownsData;
}

bool Application::openURL(const std::string& url) {
    bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    // Sent before any early return, so refused addresses and headless runs show up in the stream
    // too.
    EventStream::emit("open_url", {{"url", url}, {"accepted", web}});
    if (!web) {
        Log::warning("refusing to open a non-web address");
        return false;
    }
    if (display().headless()) return true;
    // xdg-open gets the address as one argument; no shell ever sees it.
    pid_t pid;
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    // posix_spawnp looks the program up in PATH and returns the error number directly, with 0 for
    // success. The cast only satisfies its parameter type.
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ);
    if (rc != 0) {
        Log::warning("could not start xdg-open");
        return false;
    }
    // Reap without blocking the frame: xdg-open returns quickly.
    int status;
    waitpid(pid, &status, WNOHANG);
    return true;
}

// Only raises a flag, which the main loop has to poll through quitRequested. Nothing lowers it
// again.
void Application::quit() { app().quit = true; }
bool Application::quitRequested() { return app().quit; }

RuntimePlatform Application::platform() { return app().platform; }
void Application::setPlatform(RuntimePlatform p) { app().platform = p; }
bool Application::isMobilePlatform() { return app().platform == RuntimePlatform::Android; }

void Application::setDisplay(std::shared_ptr<DisplayBackend> d) {
    // A null backend brings back the headless default, which keeps the dereference in display()
    // valid.
    app().display = d ? std::move(d) : std::make_shared<DisplayBackend>();
}
DisplayBackend& Application::display() { return *app().display; }

Resolution Screen::currentResolution() { return Application::display().currentResolution(); }
int Screen::width() { return Application::display().width(); }
int Screen::height() { return Application::display().height(); }
void Screen::setResolution(int w, int h, ScreenMode mode) {
    // The event carries the requested size and mode and goes out before the backend is asked, so
    // it does not show what the backend made of them.
    EventStream::emit("screen_mode", {{"width", w}, {"height", h},
                                      {"fullscreen", mode == ScreenMode::FullScreenWindow}});
    Application::display().setResolution(w, h, mode);
}
bool Screen::fullScreen() { return Application::display().mode() == ScreenMode::FullScreenWindow; }
ScreenOrientation Screen::orientation() { return app().orientation; }
void Screen::setOrientation(ScreenOrientation o) { app().orientation = o; }

int QualitySettings::level() { return app().quality; }
void QualitySettings::setLevel(int level) {
    app().quality = std::clamp(level, 0, 3);
    // Reports the level after clamping: setLevel(7) stores and announces 3. It is sent even when
    // the level did not change.
    EventStream::emit("quality", {{"level", app().quality}});
}
const char* QualitySettings::name(int level) {
    static const char* names[] = {"low", "medium", "high", "highest"};
    // Clamping keeps the index inside the four names, so -1 gives "low" and 9 gives "highest".
    return names[std::clamp(level, 0, 3)];
}

}  // namespace tp
