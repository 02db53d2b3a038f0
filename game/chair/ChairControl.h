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
    // Parses the document and resolves every action the game uses by name;
    // throws tp::InputError naming the first map or action that is missing
    // (or a rebindable action without a keyboard binding).
    ChairControl();
    explicit ChairControl(std::string_view document);
    ChairControl(const ChairControl&) = delete;
    ChairControl& operator=(const ChairControl&) = delete;

    // The typed views address actions resolved by name when the set is made.
    class ChairActions {
    public:
        tp::InputAction& LBF() const { return *LBF_; }
        tp::InputAction& LFF() const { return *LFF_; }
        tp::InputAction& RFF() const { return *RFF_; }
        tp::InputAction& RBF() const { return *RBF_; }
        tp::InputAction& LBB() const { return *LBB_; }
        tp::InputAction& LFB() const { return *LFB_; }
        tp::InputAction& RFB() const { return *RFB_; }
        tp::InputAction& RBB() const { return *RBB_; }
        tp::InputAction& Ability1() const { return *Ability1_; }
        tp::InputAction& Ability2() const { return *Ability2_; }
        tp::InputAction& Menu() const { return *Menu_; }
        tp::InputAction& LockCam() const { return *LockCam_; }
        tp::InputAction& SavePoint() const { return *SavePoint_; }
        void Enable() { map_->Enable(); }
        void Disable() { map_->Disable(); }
        bool enabled() const { return map_->enabled(); }
        tp::InputActionMap& map() const { return *map_; }

    private:
        friend class ChairControl;
        tp::InputActionMap* map_ = nullptr;
        tp::InputAction *LBF_ = nullptr, *LFF_ = nullptr, *RFF_ = nullptr, *RBF_ = nullptr;
        tp::InputAction *LBB_ = nullptr, *LFB_ = nullptr, *RFB_ = nullptr, *RBB_ = nullptr;
        tp::InputAction *Ability1_ = nullptr, *Ability2_ = nullptr;
        tp::InputAction *Menu_ = nullptr, *LockCam_ = nullptr, *SavePoint_ = nullptr;
    };

    class MenuActions {
    public:
        tp::InputAction& left() const { return *left_; }
        tp::InputAction& right() const { return *right_; }
        tp::InputAction& back123() const { return *back123_; }
        tp::InputAction& Back() const { return *Back_; }
        tp::InputAction& StartMenu() const { return *StartMenu_; }
        tp::InputAction& Confirm() const { return *Confirm_; }
        void Enable() { map_->Enable(); }
        void Disable() { map_->Disable(); }
        bool enabled() const { return map_->enabled(); }
        tp::InputActionMap& map() const { return *map_; }

    private:
        friend class ChairControl;
        tp::InputActionMap* map_ = nullptr;
        tp::InputAction *left_ = nullptr, *right_ = nullptr, *back123_ = nullptr;
        tp::InputAction *Back_ = nullptr, *StartMenu_ = nullptr, *Confirm_ = nullptr;
    };

    ChairActions Chair;
    MenuActions Menu;

    // Key numbers 0..9 are the game's public numbering of the rebindable chair
    // actions (stored records use it): LBF, LFF, RFF, RBF, LBB, LFB, RFB, RBB,
    // Ability1, Ability2. keyActionNames() is the one table from number to name.
    static constexpr int kKeyCount = 10;
    static const std::array<const char*, kKeyCount>& keyActionNames();
    // The action of a key number; null outside 0..9.
    tp::InputAction* rebindableAction(int key) const;
    // Index, within the key's action, of its keyboard binding (the one a player
    // rebinds and the stored record overrides); -1 outside 0..9.
    int keyboardBinding(int key) const;
    // The first plain (non-composite) keyboard binding of an action; -1 if none.
    static int keyboardBindingOf(const tp::InputAction& action);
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
    void resolveActions();

    std::unique_ptr<tp::InputActionAsset> asset_;
    std::array<tp::InputAction*, kKeyCount> keys_{};
    std::array<int, kKeyCount> keyboardBindings_{};
};

}  // namespace tetrapod
