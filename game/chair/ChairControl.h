#pragma once
// The game's action set: the ChairControl document with typed views of its two
// maps. Every component that reads input makes its own instance; instances
// share nothing (enabled state, handlers and binding overrides are their own).
//
//   ChairControl controls;
//   controls.Chair.LFF().onPerformed([this](const tp::InputCallbackContext&) { LFF(); });
//   controls.Chair.Enable();

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_action_asset.h"

namespace tetrapod {

class ChairControl {
public:
    // Parses the document; throws tp::InputError when a map or action is missing.
    ChairControl();
    explicit ChairControl(std::string_view document);
    ChairControl(const ChairControl&) = delete;
    ChairControl& operator=(const ChairControl&) = delete;

    class ChairActions {
    public:
        tp::InputAction& LBF() const { return *a_[0]; }
        tp::InputAction& LFF() const { return *a_[1]; }
        tp::InputAction& RFF() const { return *a_[2]; }
        tp::InputAction& RBF() const { return *a_[3]; }
        tp::InputAction& LBB() const { return *a_[4]; }
        tp::InputAction& LFB() const { return *a_[5]; }
        tp::InputAction& RFB() const { return *a_[6]; }
        tp::InputAction& RBB() const { return *a_[7]; }
        tp::InputAction& Ability1() const { return *a_[8]; }
        tp::InputAction& Ability2() const { return *a_[9]; }
        tp::InputAction& Menu() const { return *a_[10]; }
        tp::InputAction& LockCam() const { return *a_[11]; }
        tp::InputAction& SavePoint() const { return *a_[12]; }
        void Enable() { map_->Enable(); }
        void Disable() { map_->Disable(); }
        bool enabled() const { return map_->enabled(); }
        tp::InputActionMap& map() const { return *map_; }

    private:
        friend class ChairControl;
        tp::InputActionMap* map_ = nullptr;
        std::array<tp::InputAction*, 13> a_{};
    };

    class MenuActions {
    public:
        tp::InputAction& left() const { return *a_[0]; }
        tp::InputAction& right() const { return *a_[1]; }
        tp::InputAction& back123() const { return *a_[2]; }
        tp::InputAction& Back() const { return *a_[3]; }
        tp::InputAction& StartMenu() const { return *a_[4]; }
        tp::InputAction& Confirm() const { return *a_[5]; }
        void Enable() { map_->Enable(); }
        void Disable() { map_->Disable(); }
        bool enabled() const { return map_->enabled(); }
        tp::InputActionMap& map() const { return *map_; }

    private:
        friend class ChairControl;
        tp::InputActionMap* map_ = nullptr;
        std::array<tp::InputAction*, 6> a_{};
    };

    ChairActions Chair;
    MenuActions Menu;

    // Key numbers 0..9: LBF, LFF, RFF, RBF, LBB, LFB, RFB, RBB, Ability1, Ability2.
    static constexpr int kKeyCount = 10;
    static const std::array<const char*, kKeyCount>& keyActionNames();
    // The action of a key number; null outside 0..9.
    tp::InputAction* rebindableAction(int key) const;
    // The ten default key-binding texts (each action's keyboard binding with its
    // default path), for the first-run screen to fill `remapping` with.
    static std::vector<std::string> defaultRemapping();
    static std::string defaultRemapping(int key);

    // Whole-set members of the input package (the game uses none of them).
    void Enable() { asset_->Enable(); }
    void Disable() { asset_->Disable(); }
    tp::InputAction* FindAction(const std::string& nameOrId, bool throwIfNotFound = false) const {
        return asset_->findAction(nameOrId, throwIfNotFound);
    }
    tp::InputAction* FindBinding(const std::string& bindingId, int& index) const {
        return asset_->findBinding(bindingId, index);
    }
    const std::vector<std::unique_ptr<tp::InputActionMap>>& maps() const { return asset_->actionMaps(); }
    const std::vector<std::string>& controlSchemes() const { return asset_->controlSchemes(); }
    tp::InputActionAsset& asset() const { return *asset_; }

private:
    std::unique_ptr<tp::InputActionAsset> asset_;
};

}  // namespace tetrapod
