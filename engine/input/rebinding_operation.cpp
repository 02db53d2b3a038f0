/*
 * Listens for a control press and makes it the override of one binding. After start registers the
 * operation with Input, controlPressed collects the strongest match and poll completes it once the
 * wait has passed without another; a wait of zero completes on the first match. Both endings go
 * through finish, which unregisters before calling back.
 */
#include "engine/input/rebinding_operation.h"

#include <nlohmann/json.hpp>

#include "engine/core/event_stream.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_action.h"
#include "engine/input/input_action_map.h"

namespace tp {

// Instances must be owned by a shared_ptr, because finish calls shared_from_this.
std::shared_ptr<RebindingOperation> RebindingOperation::create(InputAction& action, int bindingIndex) {
    return std::shared_ptr<RebindingOperation>(new RebindingOperation(action, bindingIndex));
}

RebindingOperation::RebindingOperation(InputAction& action, int bindingIndex)
    : action_(&action), bindingIndex_(bindingIndex) {}

RebindingOperation::~RebindingOperation() { Input::unregisterRebinding(this); }

RebindingOperation& RebindingOperation::withControlsExcluding(std::string pathPrefix) {
    excluded_.push_back(std::move(pathPrefix));
    return *this;
}

RebindingOperation& RebindingOperation::onMatchWaitForAnother(float seconds) {
    wait_ = seconds < 0 ? 0 : seconds;
    return *this;
}

RebindingOperation& RebindingOperation::withCancelingThrough(std::string path) {
    cancelPath_ = std::move(path);
    return *this;
}

RebindingOperation& RebindingOperation::onComplete(Callback cb) {
    onComplete_ = std::move(cb);
    return *this;
}

RebindingOperation& RebindingOperation::onCancel(Callback cb) {
    onCancel_ = std::move(cb);
    return *this;
}

bool RebindingOperation::start() {
    if (disposed_) {
        Log::error("input: a disposed rebinding cannot start");
        return false;
    }
    // Starting again while listening changes nothing; a completed or canceled operation may be
    // started anew.
    if (started_ && !completed_ && !canceled_) return true;
    if (action_->enabled()) {
        Log::error("input: cannot rebind " + action_->qualifiedName() + " while it is enabled");
        return false;
    }
    if (bindingIndex_ < 0 || size_t(bindingIndex_) >= action_->bindings().size() ||
        action_->bindings()[size_t(bindingIndex_)].isComposite) {
        Log::error("input: " + action_->qualifiedName() + " has no binding " + std::to_string(bindingIndex_) +
                   " to rebind");
        return false;
    }
    started_ = true;
    completed_ = canceled_ = false;
    // An empty candidate makes controlPressed accept the first match, whatever candidateValue_
    // still holds from an earlier run.
    candidate_.clear();
    selected_.clear();
    Input::registerRebinding(this);
    return true;
}

bool RebindingOperation::controlPressed(const std::string& path, float value, double now) {
    if (!started_ || completed_ || canceled_ || disposed_) return false;
    // Checked before the exclusions, so an excluded control can still cancel.
    if (!cancelPath_.empty() && ControlPaths::canonical(cancelPath_) == path) {
        finish(false);
        return true;
    }
    for (const auto& ex : excluded_)
        if (ControlPaths::hasPrefix(path, ex)) return false;
    // After 0.6, a press of 0.9 takes over; an equal or weaker one does not, though it still
    // restarts the wait.
    if (candidate_.empty() || value > candidateValue_) {
        candidate_ = path;
        candidateValue_ = value;
    }
    candidateAt_ = now;  // any further match restarts the wait
    if (wait_ <= 0) finish(true);
    return true;
}

void RebindingOperation::poll(double now) {
    if (!started_ || completed_ || canceled_ || disposed_ || candidate_.empty()) return;
    // The small tolerance keeps rounding in the clock from delaying completion by one more poll.
    if (now - candidateAt_ >= double(wait_) - 1e-9) finish(true);
}

void RebindingOperation::cancel() {
    if (started_ && !completed_ && !canceled_ && !disposed_) finish(false);
}

void RebindingOperation::finish(bool complete) {
    Input::unregisterRebinding(this);
    auto self = shared_from_this();  // a callback may drop the last owner
    // Copied out of the member because the callback may call dispose, which clears both members
    // while it is still running.
    Callback cb;
    if (complete) {
        completed_ = true;
        selected_ = candidate_;
        action_->applyBindingOverride(bindingIndex_, selected_);
        cb = onComplete_;
    } else {
        canceled_ = true;
        cb = onCancel_;
    }
    // On cancel the path sent is empty, since start cleared selected_.
    if (EventStream::active())
        EventStream::emit(complete ? "rebind_completed" : "rebind_cancelled",
                          {{"map", action_->actionMap().name()},
                           {"action", action_->name()},
                           {"binding", bindingIndex_},
                           {"path", selected_}});
    if (cb) cb(*this);
}

void RebindingOperation::dispose() {
    disposed_ = true;
    Input::unregisterRebinding(this);
    onComplete_ = nullptr;
    onCancel_ = nullptr;
}

}  // namespace tp
