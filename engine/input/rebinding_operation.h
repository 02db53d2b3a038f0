#pragma once
// Interactive rebinding of one binding of a disabled action: the next control
// pressed (outside the excluded devices) becomes the binding's override.
//
// After the first matching press the operation waits (real time, so a paused
// game still completes) in case a better match follows; a stronger actuation
// replaces the candidate and restarts the wait. Pressing the cancel control
// ("<Keyboard>/escape" unless changed with withCancelingThrough; "" turns it
// off) cancels without changing anything. Completion and cancellation are
// reported from the input update, between frames.
//
// A press the operation takes (the choice, or the cancel) and its release do
// not reach actions or the ControlEvents bus: choosing Enter must not also
// click the focused menu button, nor Escape close the menu.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tp {

struct InputState;

class InputAction;

class RebindingOperation : public std::enable_shared_from_this<RebindingOperation> {
public:
    using Callback = std::function<void(RebindingOperation&)>;

    // The platform refuses an enabled action: start() then returns false.
    static std::shared_ptr<RebindingOperation> create(InputAction& action, int bindingIndex);
    ~RebindingOperation();

    RebindingOperation& withControlsExcluding(std::string pathPrefix);
    RebindingOperation& onMatchWaitForAnother(float seconds);
    RebindingOperation& withCancelingThrough(std::string path);
    RebindingOperation& onComplete(Callback cb);
    RebindingOperation& onCancel(Callback cb);

    // False (with a logged reason) when the action is enabled, the binding index
    // is out of range or the operation was disposed.
    bool start();
    void cancel();
    // Stops listening and drops the callbacks; safe inside its own callbacks and twice.
    void dispose();

    bool started() const { return started_; }
    bool completed() const { return completed_; }
    bool canceled() const { return canceled_; }
    bool disposed() const { return disposed_; }
    InputAction* action() const { return action_; }
    int bindingIndex() const { return bindingIndex_; }
    // The chosen control's path once completed ("" before).
    const std::string& selectedPath() const { return selected_; }

private:
    friend class Input;
    friend struct InputState;
    InputState* input_ = nullptr;  // the world's input this is registered with
    friend struct InputDispatch;
    RebindingOperation(InputAction& action, int bindingIndex);
    // True when the press was taken (as the choice or the cancel).
    bool controlPressed(const std::string& path, float value, double now);
    void poll(double now);
    void finish(bool complete);

    InputAction* action_;
    int bindingIndex_;
    std::vector<std::string> excluded_;
    std::string cancelPath_ = "<Keyboard>/escape";
    float wait_ = 0;
    Callback onComplete_, onCancel_;
    std::string candidate_, selected_;
    float candidateValue_ = 0;
    double candidateAt_ = 0;
    bool started_ = false, completed_ = false, canceled_ = false, disposed_ = false;
};

}  // namespace tp
