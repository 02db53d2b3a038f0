#include "game/chair/ChairControl.h"

#include <nlohmann/json.hpp>

#include "game/chair/ChairControlDocument.h"

namespace tetrapod {

namespace {

const char* const kChairActions[13] = {"LBF", "LFF",      "RFF",      "RBF",  "LBB",     "LFB",      "RFB",
                                       "RBB", "Ability1", "Ability2", "Menu", "LockCam", "SavePoint"};
const char* const kMenuActions[6] = {"left", "right", "back123", "Back", "StartMenu", "Confirm"};

// The keyboard binding of each rebindable action: identifier and default path.
struct KeyDefault {
    const char* id;
    const char* path;
};
const KeyDefault kKeyDefaults[ChairControl::kKeyCount] = {
    {"a14aa427-3bd9-4ed6-9a30-4fcffbdfe037", "<Keyboard>/q"}, {"9a801465-2ca5-4c51-a7bb-a0333b81ce69", "<Keyboard>/w"},
    {"4cd1de1f-6a36-43c7-b9db-d641725f54eb", "<Keyboard>/e"}, {"1788a14a-8a12-4c50-9f7f-955d502c0db2", "<Keyboard>/r"},
    {"29475ab5-963a-4687-a19f-bc50bece35f0", "<Keyboard>/a"}, {"893c703e-402a-4ff8-9dfe-772588c7c2d1", "<Keyboard>/s"},
    {"4a76d01d-484a-42ec-beab-58969162863a", "<Keyboard>/d"}, {"4bfe08bf-fa16-435d-accf-c8332d1337d7", "<Keyboard>/f"},
    {"1c7e01c4-8c40-4501-bd32-af16d9819e15", "<Keyboard>/g"}, {"0d071e25-f759-4cdf-8733-21898ca2494e", "<Keyboard>/h"},
};

}  // namespace

ChairControl::ChairControl() : ChairControl(ChairControlDocument()) {}

ChairControl::ChairControl(std::string_view document) : asset_(tp::InputActionAsset::fromJson(document)) {
    Chair.map_ = asset_->findActionMap("Chair", true);
    for (size_t i = 0; i < Chair.a_.size(); ++i) Chair.a_[i] = Chair.map_->findAction(kChairActions[i], true);
    Menu.map_ = asset_->findActionMap("Menu", true);
    for (size_t i = 0; i < Menu.a_.size(); ++i) Menu.a_[i] = Menu.map_->findAction(kMenuActions[i], true);
}

const std::array<const char*, ChairControl::kKeyCount>& ChairControl::keyActionNames() {
    static const std::array<const char*, kKeyCount> names = {"LBF", "LFF", "RFF", "RBF", "LBB",
                                                             "LFB", "RFB", "RBB", "Ability1", "Ability2"};
    return names;
}

tp::InputAction* ChairControl::rebindableAction(int key) const {
    if (key < 0 || key >= kKeyCount) return nullptr;
    return Chair.a_[size_t(key)];
}

std::string ChairControl::defaultRemapping(int key) {
    if (key < 0 || key >= kKeyCount) return {};
    nlohmann::ordered_json b;
    b["action"] = std::string("Chair/") + keyActionNames()[size_t(key)];
    b["id"] = kKeyDefaults[key].id;
    b["path"] = kKeyDefaults[key].path;
    b["interactions"] = "";
    b["processors"] = "";
    nlohmann::ordered_json doc;
    doc["bindings"] = nlohmann::ordered_json::array({b});
    return doc.dump();
}

std::vector<std::string> ChairControl::defaultRemapping() {
    std::vector<std::string> out;
    for (int k = 0; k < kKeyCount; ++k) out.push_back(defaultRemapping(k));
    return out;
}

}  // namespace tetrapod
