/*
 * Changes the keyboard key of a chair action and keeps the choice in the player record as JSON
 * text, one entry per key number. keyrebind looks up the action and RemapButtonClicked starts an
 * interactive operation, whose completion calls Saverebind to edit the record, save it and load
 * the entries back into the controller's actions. The label functions read the same static record,
 * so they need no controller. All of it relies on entry index, key number and action staying
 * matched.
 */
#include "game/chair/KeyRebinding.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/input/control_paths.h"
#include "game/menu/PlayerDataControl.h"

namespace tetrapod {

namespace {

// The record's array, made whole: absent or short arrays get the default texts
// for the missing keys (what the first-run screen would have written).
std::vector<std::string>& remapping() {
    PlayerDataControl::ensureLoaded();  // edit the stored record, not a blank one
    auto& r = PlayerDataControl::playerdata.remapping;
    if (!r) r.emplace();
    // Only grows the array: with three entries present, keys 3 to 9 are appended, so callers may
    // index any key from 0 to 9.
    for (size_t k = r->size(); k < size_t(ChairControl::kKeyCount); ++k) r->push_back(ChairControl::defaultRemapping(int(k)));
    return *r;
}

// Empty, damaged and pathless entries all give "", so callers need a single test before falling
// back to a default.
std::string firstPath(const std::string& entry) {
    if (entry.empty()) return {};
    auto kb = keybind::fromJson(entry);
    return kb ? kb->bindings.front().path : std::string();
}

// Raw text is compared only when neither path has a canonical form; if just one has, the paths
// differ.
bool samePath(const std::string& a, const std::string& b) {
    std::string ca = tp::ControlPaths::canonical(a), cb = tp::ControlPaths::canonical(b);
    return !ca.empty() || !cb.empty() ? ca == cb : a == b;
}

}  // namespace

std::unique_ptr<keybind> keybind::fromJson(const std::string& text) {
    // The false argument turns off parse exceptions, so malformed text comes back as a discarded
    // value.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return nullptr;
    auto list = doc.find("bindings");
    // Refusing an empty list is what lets callers use bindings.front() on any non-null result.
    if (list == doc.end() || !list->is_array() || list->empty()) return nullptr;
    auto out = std::make_unique<keybind>();
    for (const auto& b : *list) {
        if (!b.is_object()) return nullptr;
        tetrapod::bindings rec;
        for (auto [key, dst] : {std::pair{"action", &rec.action}, {"id", &rec.id}, {"path", &rec.path},
                                {"interactions", &rec.interactions}, {"processors", &rec.processors}}) {
            auto f = b.find(key);
            // A missing or null member leaves its field empty, while one of another type rejects
            // the whole record.
            if (f == b.end() || f->is_null()) continue;
            if (!f->is_string()) return nullptr;
            *dst = f->get<std::string>();
        }
        out->bindings.push_back(std::move(rec));
    }
    return out;
}

std::string keybind::toJson() const {
    // The ordered type keeps insertion order; plain nlohmann::json sorts its keys and would put
    // "interactions" before "path".
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& b : bindings) {
        nlohmann::ordered_json e;
        e["action"] = b.action;
        e["id"] = b.id;
        e["path"] = b.path;
        e["interactions"] = b.interactions;
        e["processors"] = b.processors;
        list.push_back(std::move(e));
    }
    nlohmann::ordered_json doc;
    doc["bindings"] = std::move(list);
    return doc.dump();
}

// The completion handler captures this, and the operation is shared, so it is disposed here rather
// than merely released.
KeyRebinding::~KeyRebinding() {
    if (rebindOperation) rebindOperation->dispose();
}

void KeyRebinding::loadStoredOverrides(ChairControl& controls) {
    const auto& r = PlayerDataControl::playerdata.remapping;
    if (!r) return;
    for (int k = 0; k < ChairControl::kKeyCount && size_t(k) < r->size(); ++k) {
        const std::string& entry = (*r)[size_t(k)];
        // An empty entry leaves the action's present overrides as they are.
        if (entry.empty()) continue;
        std::string error;
        if (!controls.rebindableAction(k)->loadBindingOverridesFromJson(entry, true, &error))
            tp::Log::warning("stored key binding " + std::to_string(k) + " ignored: " + error);
    }
}

void KeyRebinding::keyrebind(int key) {
    tp::InputAction* action = controls_.rebindableAction(key);
    if (!action) {
        tp::Log::error("keyrebind: no rebindable key " + std::to_string(key));
        return;
    }
    RemapButtonClicked(*action, key);
}

void KeyRebinding::RemapButtonClicked(tp::InputAction& actionToRebind, int key) {
    if (key < 0 || key >= ChairControl::kKeyCount) {
        tp::Log::error("RemapButtonClicked: no rebindable key " + std::to_string(key));
        return;
    }
    // The stored entry of a key is re-applied to that key's action, so another
    // action's choice would land on the wrong one.
    if (&actionToRebind != controls_.rebindableAction(key)) {
        tp::Log::error("RemapButtonClicked: " + actionToRebind.qualifiedName() + " is not the action of key " +
                       std::to_string(key));
        return;
    }
    const int binding = controls_.keyboardBinding(key);
    if (rebindOperation) rebindOperation->dispose();  // an unfinished rebinding is abandoned

    // An empty or damaged entry hands over the action's default keyboard key.
    const auto& r = PlayerDataControl::playerdata.remapping;
    // Copied before the operation starts, because a swap later hands this path to the other
    // action.
    std::string origin = r && size_t(key) < r->size() ? firstPath((*r)[size_t(key)]) : std::string();
    if (origin.empty()) origin = actionToRebind.bindings()[size_t(binding)].path;

    tp::InputAction* action = &actionToRebind;
    auto op = tp::RebindingOperation::create(actionToRebind, binding);
    op->withControlsExcluding("<Mouse>")
        .onMatchWaitForAnother(0.1f)
        .onComplete([this, action, key, origin](tp::RebindingOperation& done) {
            Saverebind(*action, key, origin);
            done.dispose();
        });
    // Kept before start() so that a later click or the destructor can dispose an operation still
    // waiting for input.
    rebindOperation = op;
    op->start();
}

void KeyRebinding::Saverebind(tp::InputAction& actionToRebind, int key, const std::string& origin) {
    if (key < 0 || key >= ChairControl::kKeyCount) return;
    std::string exported = actionToRebind.saveBindingOverridesAsJson();
    auto chosen = keybind::fromJson(exported);
    std::string path = chosen ? chosen->bindings.front().path : std::string();
    // Ten entries are guaranteed from here on, which the indexing below needs.
    auto& entries = remapping();

    // Gamepad controls and an export without a path are not stored.
    if (chosen && !path.empty() && path.rfind("<Gamepad>", 0) != 0) {
        // If key 0 had <Keyboard>/q and picks <Keyboard>/w, held by key 1, entry 0 gets w and
        // entry 1 gets q. Only the path of the other entry changes, so its id still names its own
        // binding. The search ends at the first match.
        bool swapped = false;
        for (int i = 0; i < ChairControl::kKeyCount && !swapped; ++i) {
            // The key's own entry is passed over, so picking the same key again is not taken for a
            // swap.
            if (i == key || entries[size_t(i)].empty()) continue;
            auto other = keybind::fromJson(entries[size_t(i)]);
            if (!other || !samePath(other->bindings.front().path, path)) continue;
            // The other action takes over the key this one had.
            other->bindings.front().path = origin;
            entries[size_t(key)] = chosen->toJson();
            entries[size_t(i)] = other->toJson();
            swapped = true;
        }
        // Without a swap the export is stored verbatim, not re-encoded through keybind.
        if (!swapped) entries[size_t(key)] = exported;
    }

    try {
        PlayerDataControl::Save();
    } catch (const std::exception& e) {
        // The choice stays in the record in memory and still takes effect.
        tp::Log::error(std::string("key rebinding: saving the player record failed: ") + e.what());
    }
    // Runs even when nothing was stored, so a non-empty valid entry replaces the override of a
    // refused gamepad choice. The labels are refreshed last, from the updated record.
    loadStoredOverrides(controls_);
    if (showkey) showkey();
}

namespace {
// "<Keyboard>/q" shown as "Q"; "" for anything shorter than the prefix.
std::string shownKey(const std::string& path) {
    // The prefix "<Keyboard>/" has 11 characters, so "<Keyboard>/q" with 12 leaves "q", and a path
    // of exactly 11 has no key name to show.
    if (path.size() <= 11) return {};
    std::string label = path.substr(11);
    // The cast matters because toupper is undefined for negative values other than EOF, which a
    // plain char can hold.
    for (auto& c : label) c = char(std::toupper(static_cast<unsigned char>(c)));
    return label;
}
}  // namespace

std::string KeyRebinding::keyLabel(int key) {
    const auto& r = PlayerDataControl::playerdata.remapping;
    if (!r || key < 0 || size_t(key) >= r->size()) return {};
    return shownKey(firstPath((*r)[size_t(key)]));
}

std::string KeyRebinding::currentKeyLabel(int key) {
    if (key < 0 || key >= ChairControl::kKeyCount) return {};
    std::string stored = keyLabel(key);
    // The default text takes the same route through firstPath and shownKey, so both labels look
    // alike.
    return stored.empty() ? shownKey(firstPath(ChairControl::defaultRemapping(key))) : stored;
}

}  // namespace tetrapod
