#pragma once
// The automation console: line commands for tests, bots, replays and players.
// Commands run between frames; the advance commands (frames, steps, seconds)
// run frames through the runner the host program installs. Every command
// answers through the event stream; a bad command answers with one error line
// and changes nothing.

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace tp {

class World;
class GameObject;
class Component;

class Console {
public:
    using Args = std::vector<std::string>;
    // A handler returns an error text, or "" on success. Replies go through reply().
    using Handler = std::function<std::string(const Args& args)>;

    // Upper bounds of the advance commands and the time scale: far beyond what
    // a script needs, small enough that a typo cannot hang a run.
    static constexpr int64_t kMaxFrames = 1'000'000;
    static constexpr int64_t kMaxSteps = 1'000'000;
    static constexpr double kMaxSeconds = 10'000;
    static constexpr double kMaxTimeScale = 100;
    // "steps" at a very small time scale would need this many frames or more: refused.
    static constexpr int64_t kMaxStepFrames = 10 * kMaxFrames;

    explicit Console(World& world);

    void registerCommand(const std::string& name, const std::string& usage, const std::string& help,
                         Handler handler);
    bool hasCommand(const std::string& name) const { return commands_.count(name) > 0; }
    // Every registered command, in name order.
    std::vector<std::string> commandNames() const;

    // Runs one line. Blank lines and lines starting with '#' do nothing.
    // Returns false when the command failed (after reporting the error).
    bool execute(const std::string& line);
    // Runs every line of a script file; errors are reported and the script goes on.
    // Returns the number of failed lines, or -1 when the file cannot be read.
    int runScript(const std::string& path);

    // Sends a reply line for the current command (event "reply", and stdout when echoing).
    void reply(const std::string& text);
    void setEchoReplies(bool on) { echo_ = on; }

    // How the console advances time: runs exactly one frame.
    void setFrameRunner(std::function<void()> runOne) { runFrame_ = std::move(runOne); }
    void runFrames(long n);
    // The host's fixed frame time: bounds how many frames "seconds S" may take.
    void setFrameTime(float dt) { frameTime_ = dt; }
    // While "seconds S" runs, the real time it has left to advance; infinity
    // otherwise. A host whose frames measure real time caps the frame's length
    // at it, so a window advances exactly S (headless frames keep their fixed
    // length, and the last one may end up to one frame beyond S).
    double advanceBudget() const { return budget_; }

    World& world() { return world_; }
    // Resolves an object path ("Root/Child") or reports why not.
    GameObject* resolveObject(const std::string& path, std::string& error) const;
    // Resolves "TypeName" or "TypeName[i]" on an object.
    Component* resolveComponent(GameObject& obj, const std::string& name, std::string& error) const;

    int errorCount() const { return errors_; }
    bool quitRequested() const { return quit_; }
    void clearQuit() { quit_ = false; }

    static Args tokenize(const std::string& line, std::string& error);

private:
    struct Command {
        std::string usage, help;
        Handler handler;
    };
    void registerBuiltins();

    World& world_;
    std::map<std::string, Command> commands_;
    std::function<void()> runFrame_;
    float frameTime_ = 1.0f / 60.0f;
    double budget_ = std::numeric_limits<double>::infinity();
    std::string current_;
    bool echo_ = false;
    bool quit_ = false;
    int errors_ = 0;
};

}  // namespace tp
