/*
 * Builds a live set of maps, actions and bindings from JSON text and forwards lookups, enabling
 * and overrides to them. fromJson() reads each map's actions before its bindings, because bindings
 * refer to actions by name, and checks composites once all bindings are attached. Construction
 * registers the asset with Input and destruction removes it, so a load that throws leaves nothing
 * registered. The asset owns its maps and they own their actions; the pointers back up are plain
 * ones.
 */
#include "engine/input/input_action_asset.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/input/input.h"

namespace tp {

namespace {

using nlohmann::json;

// Used for map names as well as keywords, so maps called "Player" and "player" count as
// duplicates.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A null counts as missing. `required` rejects a missing member but lets an empty string through,
// which is why callers that need a real name test for empty themselves.
std::string text(const json& obj, const char* key, const std::string& where, bool required = false) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) {
        if (required) throw InputError(where + ": missing \"" + key + "\"");
        return {};
    }
    if (!it->is_string()) throw InputError(where + ": \"" + key + "\" is not a text");
    return it->get<std::string>();
}

// Missing or null reads as false; a number or a string such as "true" is refused.
bool flag(const json& obj, const char* key, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return false;
    if (!it->is_boolean()) throw InputError(where + ": \"" + key + "\" is not true or false");
    return it->get<bool>();
}

// Returns a reference into obj, so obj must outlive its use. The static empty array gives missing
// and null members something lasting to refer to.
const json& array(const json& obj, const char* key, const std::string& where) {
    static const json empty = json::array();
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return empty;
    if (!it->is_array()) throw InputError(where + ": \"" + key + "\" is not an array");
    return *it;
}

// Interactions and processors change what an action reports; none is
// implemented, so a document that asks for one is refused rather than misread.
void refuseModifiers(const json& obj, const std::string& where) {
    // Members that are present but empty ask for nothing and pass.
    for (const char* key : {"interactions", "processors"}) {
        std::string v = text(obj, key, where);
        if (!v.empty()) throw InputError(where + ": unsupported " + std::string(key) + " '" + v + "'");
    }
}

}  // namespace

InputActionAsset::InputActionAsset() { Input::registerAsset(this); }

InputActionAsset::~InputActionAsset() { Input::unregisterAsset(this); }

// Throws on the first problem found, so the caller gets either a complete asset or none.
std::unique_ptr<InputActionAsset> InputActionAsset::fromJson(std::string_view jsonText) {
    json doc = json::parse(jsonText, nullptr, false);
    if (doc.is_discarded()) throw InputError("action document is not valid JSON");
    if (!doc.is_object()) throw InputError("action document is not a JSON object");

    // The constructor is private, so make_unique cannot call it. From here the unique_ptr
    // destroys, and thereby unregisters, the asset if a later check throws.
    std::unique_ptr<InputActionAsset> asset(new InputActionAsset());
    asset->name_ = text(doc, "name", "action document");
    for (const auto& s : array(doc, "controlSchemes", "action document")) {
        if (!s.is_object()) throw InputError("action document: a control scheme is not an object");
        asset->controlSchemes_.push_back(text(s, "name", "control scheme"));
    }

    const json& maps = array(doc, "maps", "action document");
    for (const auto& m : maps) {
        if (!m.is_object()) throw InputError("action document: a map is not an object");
        auto map = std::make_unique<InputActionMap>();
        map->asset_ = asset.get();
        map->name_ = text(m, "name", "action map", true);
        std::string where = "action map '" + map->name_ + "'";
        if (map->name_.empty()) throw InputError("action document: a map has an empty name");
        // The new map joins maps_ only at the end of its turn, so this search sees just the
        // earlier ones.
        if (asset->findActionMap(map->name_)) throw InputError(where + " appears twice");
        map->id_ = text(m, "id", where);

        for (const auto& a : array(m, "actions", where)) {
            if (!a.is_object()) throw InputError(where + ": an action is not an object");
            auto action = std::make_unique<InputAction>();
            // Maps and actions are held by unique_ptr, so this address stays valid when the
            // pointers are moved into their vectors.
            action->map_ = map.get();
            action->name_ = text(a, "name", where + " action", true);
            std::string aw = "action '" + map->name_ + "/" + action->name_ + "'";
            if (action->name_.empty()) throw InputError(where + ": an action has an empty name");
            if (map->findAction(action->name_)) throw InputError(aw + " appears twice");
            action->id_ = text(a, "id", aw);
            std::string type = text(a, "type", aw);
            // A document that gives no type gets Value, although the member's own default is
            // Button.
            if (type.empty() || sameName(type, "Value")) action->type_ = InputActionType::Value;
            else if (sameName(type, "Button")) action->type_ = InputActionType::Button;
            else if (sameName(type, "PassThrough")) action->type_ = InputActionType::PassThrough;
            else throw InputError(aw + ": unknown type '" + type + "'");
            action->expectedControlType_ = text(a, "expectedControlType", aw);
            refuseModifiers(a, aw);
            action->initialStateCheck_ = flag(a, "initialStateCheck", aw);
            map->actions_.push_back(std::move(action));
        }

        // The action whose composite is still open for parts. Any binding that is not a part
        // closes it, so parts must follow their composite directly in the document.
        InputAction* compositeOwner = nullptr;
        for (const auto& b : array(m, "bindings", where)) {
            if (!b.is_object()) throw InputError(where + ": a binding is not an object");
            InputBinding binding;
            binding.name = text(b, "name", where + " binding");
            binding.id = text(b, "id", where + " binding");
            // Messages name the binding by its id, or by its name when it has none.
            std::string bw = where + " binding " + (binding.id.empty() ? binding.name : binding.id);
            binding.path = text(b, "path", bw);
            binding.groups = text(b, "groups", bw);
            binding.action = text(b, "action", bw);
            binding.isComposite = flag(b, "isComposite", bw);
            binding.isPartOfComposite = flag(b, "isPartOfComposite", bw);
            refuseModifiers(b, bw);
            if (binding.isComposite && binding.isPartOfComposite)
                throw InputError(bw + ": both a composite and a part of one");

            InputAction* owner = nullptr;
            if (binding.isPartOfComposite) {
                if (!compositeOwner) throw InputError(bw + ": a composite part without its composite");
                // A part may leave out its action, but if it names one it must be the composite's.
                if (!binding.action.empty() && !sameName(binding.action, compositeOwner->name()))
                    throw InputError(bw + ": a composite part of another action");
                if (!sameName(binding.name, "Modifier") && !sameName(binding.name, "Button"))
                    throw InputError(bw + ": unknown composite part '" + binding.name + "'");
                // Stores the owner's spelling, which also fills in an action the part left out.
                binding.action = compositeOwner->name();
                owner = compositeOwner;
            } else {
                owner = map->findAction(binding.action);
                if (!owner) throw InputError(bw + ": names no action of the map ('" + binding.action + "')");
                compositeOwner = nullptr;
                if (binding.isComposite) {
                    // For a composite, the path holds its kind. This is the only kind accepted,
                    // and handleControl() relies on its Button and Modifier parts.
                    if (!sameName(binding.path, "ButtonWithOneModifier"))
                        throw InputError(bw + ": unknown composite '" + binding.path + "'");
                    compositeOwner = owner;
                }
            }
            // An unknown path is only logged: the binding stays without a control, and an override
            // can still give it one. An empty path is accepted silently.
            if (!binding.isComposite && !binding.path.empty() && ControlPaths::find(binding.path) == kNoControl)
                Log::warning("input: " + bw + " has an unknown control path '" + binding.path + "'");
            owner->bindings_.push_back(std::move(binding));
        }
        // Each composite needs exactly one button and one modifier.
        for (auto& a : map->actions_) {
            const auto& bs = a->bindings_;
            for (size_t i = 0; i < bs.size(); ++i) {
                if (!bs[i].isComposite) continue;
                int buttons = 0, modifiers = 0;
                // Part names were checked above, so whatever is not a Button is a Modifier. Two
                // Buttons, for example, count as 2 and 0 and are refused.
                for (size_t j = i + 1; j < bs.size() && bs[j].isPartOfComposite; ++j)
                    (sameName(bs[j].name, "Button") ? buttons : modifiers)++;
                if (buttons != 1 || modifiers != 1)
                    throw InputError("action '" + a->qualifiedName() + "': composite '" + bs[i].name +
                                     "' needs one Button and one Modifier");
            }
            // Runs once the action's list is complete, so resolved_ gets one entry for each
            // binding.
            a->resolve();
        }
        asset->maps_.push_back(std::move(map));
    }
    return asset;
}

// Name and id are tested map by map, so an earlier map's id wins over a later map's equal name.
// Maps without an id match by name only.
InputActionMap* InputActionAsset::findActionMap(const std::string& nameOrId, bool throwIfNotFound) const {
    for (auto& m : maps_)
        if (sameName(m->name(), nameOrId) || (!m->id().empty() && sameName(m->id(), nameOrId))) return m.get();
    if (throwIfNotFound) throw InputError("no action map '" + nameOrId + "' in '" + name_ + "'");
    return nullptr;
}

// The text is split at the first slash: "Player/Fire" looks for "Fire" in the map "Player" alone.
// If that fails, the other maps are not tried.
InputAction* InputActionAsset::findAction(const std::string& nameOrId, bool throwIfNotFound) const {
    auto slash = nameOrId.find('/');
    if (slash != std::string::npos) {
        if (auto* m = findActionMap(nameOrId.substr(0, slash)))
            if (auto* a = m->findAction(nameOrId.substr(slash + 1))) return a;
    } else {
        for (auto& m : maps_)
            if (auto* a = m->findAction(nameOrId)) return a;
    }
    if (throwIfNotFound) throw InputError("no action '" + nameOrId + "' in '" + name_ + "'");
    return nullptr;
}

// Returns the first match in document order. On failure it returns null and sets the index to -1,
// as it also does for an empty id.
InputAction* InputActionAsset::findBinding(const std::string& bindingId, int& index) const {
    for (auto& m : maps_)
        for (auto& a : m->actions())
            if (int i = a->bindingIndexById(bindingId); i >= 0) {
                index = i;
                return a.get();
            }
    index = -1;
    return nullptr;
}

void InputActionAsset::Enable() {
    for (auto& m : maps_) m->Enable();
}

void InputActionAsset::Disable() {
    for (auto& m : maps_) m->Disable();
}

// False for an asset without maps.
bool InputActionAsset::enabled() const {
    return std::any_of(maps_.begin(), maps_.end(), [](auto& m) { return m->enabled(); });
}

std::string InputActionAsset::saveBindingOverridesAsJson() const {
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    for (auto& m : maps_)
        for (auto& a : m->actions()) {
            // Reuses each action's own output and joins the entries into one flat list, so the
            // layout is defined in one place. Two actions with one override each give two entries.
            auto one = nlohmann::ordered_json::parse(a->saveBindingOverridesAsJson());
            for (auto& e : one["bindings"]) all.push_back(e);
        }
    nlohmann::ordered_json doc;
    doc["bindings"] = std::move(all);
    return doc.dump();
}

bool InputActionAsset::loadBindingOverridesFromJson(const std::string& json, bool removeExisting, std::string* error) {
    // Every action reads the same text and takes the entries of its own
    // bindings; a bad text fails at the first action, before anything changed.
    std::string why;
    // Checks the syntax once up front; the shape of the document and its control paths are checked
    // by the actions as they load it.
    if (nlohmann::json::parse(json, nullptr, false).is_discarded()) {
        if (error) *error = "binding overrides are not valid JSON";
        return false;
    }
    // removeExisting reaches every action, including those the text does not mention. A held
    // action is cancelled during its own turn, so its handlers run while later actions still have
    // their old overrides.
    for (auto& m : maps_)
        for (auto& a : m->actions())
            if (!a->loadBindingOverridesFromJson(json, removeExisting, &why)) {
                if (error) *error = why;
                return false;
            }
    return true;
}

}  // namespace tp
