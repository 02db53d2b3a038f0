/*
 * Turns a JSON action document into typed pointers and a table of rebindable keys. Construction
 * parses the document, looks up both maps and their actions by name, then finds a keyboard binding
 * for each key; a missing piece throws, so a finished set has no gaps. The pointers refer into the
 * asset that the object owns. Lookups by key number read two parallel arrays, and the default
 * texts come from a newly built set, so they follow the document.
 */
#include "game/chair/ChairControl.h"

#include <nlohmann/json.hpp>

#include "game/chair/ChairControlDocument.h"

namespace tetrapod {

namespace {

// Throws instead of returning null, so resolveActions() can use the result without a check.
tp::InputActionMap& requireMap(const tp::InputActionAsset& asset, const char* name) {
    tp::InputActionMap* map = asset.findActionMap(name);
    if (!map) throw tp::InputError("action document '" + asset.name() + "' has no map '" + name + "'");
    return *map;
}

tp::InputAction* requireAction(const tp::InputActionAsset& asset, const tp::InputActionMap& map, const char* name) {
    tp::InputAction* action = map.findAction(name);
    if (!action)
        throw tp::InputError("action document '" + asset.name() + "' has no action '" + map.name() + "/" + name + "'");
    return action;
}

}  // namespace

ChairControl::ChairControl() : ChairControl(ChairControlDocument()) {}

ChairControl::ChairControl(std::string_view document) : asset_(tp::InputActionAsset::fromJson(document)) {
    resolveActions();
}

void ChairControl::resolveActions() {
    // Pointers to members let one loop fill the private fields. A new action needs a row here as
    // well as its field and accessor; without the row the field stays null and the accessor would
    // dereference it.
    struct ChairSlot {
        tp::InputAction* ChairActions::*member;
        const char* name;
    };
    static constexpr ChairSlot kChair[] = {
        {&ChairActions::LBF_, "LBF"},           {&ChairActions::LFF_, "LFF"},
        {&ChairActions::RFF_, "RFF"},           {&ChairActions::RBF_, "RBF"},
        {&ChairActions::LBB_, "LBB"},           {&ChairActions::LFB_, "LFB"},
        {&ChairActions::RFB_, "RFB"},           {&ChairActions::RBB_, "RBB"},
        {&ChairActions::Ability1_, "Ability1"}, {&ChairActions::Ability2_, "Ability2"},
        {&ChairActions::Menu_, "Menu"},         {&ChairActions::LockCam_, "LockCam"},
        {&ChairActions::SavePoint_, "SavePoint"},
    };
    struct MenuSlot {
        tp::InputAction* MenuActions::*member;
        const char* name;
    };
    static constexpr MenuSlot kMenu[] = {
        {&MenuActions::left_, "left"}, {&MenuActions::right_, "right"},         {&MenuActions::back123_, "back123"},
        {&MenuActions::Back_, "Back"}, {&MenuActions::StartMenu_, "StartMenu"}, {&MenuActions::Confirm_, "Confirm"},
    };

    // The map has to be set before the loop, because the actions are searched for inside it.
    Chair.map_ = &requireMap(*asset_, "Chair");
    for (const ChairSlot& s : kChair) Chair.*s.member = requireAction(*asset_, *Chair.map_, s.name);
    Menu.map_ = &requireMap(*asset_, "Menu");
    for (const MenuSlot& s : kMenu) Menu.*s.member = requireAction(*asset_, *Menu.map_, s.name);

    // Key numbers follow the order of keyActionNames(), not of the table above, so rows there can
    // move freely.
    for (size_t k = 0; k < keys_.size(); ++k) {
        keys_[k] = requireAction(*asset_, *Chair.map_, keyActionNames()[k]);
        keyboardBindings_[k] = keyboardBindingOf(*keys_[k]);
        // This check guarantees a valid index for each key, which defaultRemapping() relies on
        // when it indexes the bindings directly.
        if (keyboardBindings_[k] < 0)
            throw tp::InputError("action '" + keys_[k]->qualifiedName() + "' has no keyboard binding to rebind");
    }
}

const std::array<const char*, ChairControl::kKeyCount>& ChairControl::keyActionNames() {
    static const std::array<const char*, kKeyCount> names = {"LBF", "LFF", "RFF", "RBF", "LBB",
                                                             "LFB", "RFB", "RBB", "Ability1", "Ability2"};
    return names;
}

tp::InputAction* ChairControl::rebindableAction(int key) const {
    // The range is tested before the cast, since a negative key would become a huge index.
    if (key < 0 || key >= kKeyCount) return nullptr;
    return keys_[size_t(key)];
}

int ChairControl::keyboardBinding(int key) const {
    if (key < 0 || key >= kKeyCount) return -1;
    return keyboardBindings_[size_t(key)];
}

int ChairControl::keyboardBindingOf(const tp::InputAction& action) {
    const auto& bindings = action.bindings();
    for (size_t i = 0; i < bindings.size(); ++i) {
        const tp::InputBinding& b = bindings[i];
        // rfind from position 0 is a prefix test, so "<Keyboard>/q" matches. The result counts all
        // bindings: with a gamepad binding first and the keyboard one second it is 1.
        if (!b.isComposite && !b.isPartOfComposite && b.path.rfind("<Keyboard>", 0) == 0) return int(i);
    }
    return -1;
}

std::vector<std::string> ChairControl::defaultRemapping() {
    // Read from the document once: the identifiers and default keys are the
    // keyboard bindings it holds.
    static const std::vector<std::string> texts = [] {
        // A private instance is used, so overrides set on other instances cannot leak into the
        // defaults.
        ChairControl controls;
        std::vector<std::string> out;
        for (int k = 0; k < kKeyCount; ++k) {
            const tp::InputBinding& b = controls.keys_[size_t(k)]->bindings()[size_t(controls.keyboardBinding(k))];
            // The ordered type keeps fields as inserted; the plain one would sort them and put
            // interactions before path.
            nlohmann::ordered_json entry;
            entry["action"] = std::string("Chair/") + keyActionNames()[size_t(k)];
            entry["id"] = b.id;
            entry["path"] = b.path;
            entry["interactions"] = "";
            entry["processors"] = "";
            nlohmann::ordered_json doc;
            doc["bindings"] = nlohmann::ordered_json::array({entry});
            out.push_back(doc.dump());
        }
        return out;
    }();
    // Returns a copy, so a caller may edit its list without changing the cached defaults.
    return texts;
}

std::string ChairControl::defaultRemapping(int key) {
    // An unknown key gives an empty string.
    if (key < 0 || key >= kKeyCount) return {};
    return defaultRemapping()[size_t(key)];
}

}  // namespace tetrapod
