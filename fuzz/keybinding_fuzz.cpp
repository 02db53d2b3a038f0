// Key-binding texts and action documents from untrusted bytes: the stored
// record's entries (keybind), binding overrides loaded into the real action
// set, and the document reader. None may crash; a refused text changes nothing;
// what is accepted survives a write and a re-read unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/input/input_action_asset.h"
#include "game/chair/ChairControl.h"
#include "game/chair/KeyRebinding.h"

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (tp::Log::setPrintToStderr(false), true);
    (void)quiet;
    static tetrapod::ChairControl controls;
    std::string text(reinterpret_cast<const char*>(data), size);

    if (auto kb = tetrapod::keybind::fromJson(text)) {
        check(!kb->bindings.empty());
        std::string written = kb->toJson();
        auto again = tetrapod::keybind::fromJson(written);
        check(again && again->toJson() == written);
    }

    tp::InputAction& action = controls.Chair.LFF();
    std::string before = action.saveBindingOverridesAsJson();
    std::string error;
    if (action.loadBindingOverridesFromJson(text, true, &error)) {
        std::string exported = action.saveBindingOverridesAsJson();
        check(action.loadBindingOverridesFromJson(exported, true, &error));
        check(action.saveBindingOverridesAsJson() == exported);
        action.removeAllBindingOverrides();
    } else {
        check(!error.empty());
        check(action.saveBindingOverridesAsJson() == before);
    }

    try {
        auto asset = tp::InputActionAsset::fromJson(text);
        check(asset != nullptr);
    } catch (const tp::InputError&) {
    }
    return 0;
}
