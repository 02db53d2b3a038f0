#pragma once
// The Sandbox's reset: one action of the scene's own (Backspace, or the
// gamepad's Back/select button; not one of the ten rebindable chair keys) that
// puts a fresh chair of the current type back at the start. The press arrives
// during the input dispatch, where the chair's own actions are being served,
// so the respawn waits for the frame's update.

#include <memory>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace tp {
class InputAction;
class InputActionAsset;
}  // namespace tp

namespace tetrapod {

class SandboxReset : public tp::Component {
public:
    SandboxReset();
    ~SandboxReset() override;

    static constexpr const char* kObjectName = "SandboxInput";

    void onEnable() override;
    void onDisable() override;
    void update() override;

    tp::InputAction& resetAction() const { return *reset_; }
    // How many resets the key has made (tests and the event stream count them).
    int resets() const { return resets_; }

    static void reflect(tp::TypeBuilder<SandboxReset>& t);

private:
    std::unique_ptr<tp::InputActionAsset> asset_;
    tp::InputAction* reset_ = nullptr;
    bool pending_ = false;
    int resets_ = 0;
};

}  // namespace tetrapod
