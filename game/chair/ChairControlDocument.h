#pragma once
// The action-set document "ChairControl": the maps Chair and Menu with their
// actions and bindings, parsed by every ChairControl instance. The text is
// game/content/chairs/chair_actions.json, built into the binary (the
// definition is generated from the file). The identifiers of the ten
// rebindable keyboard bindings are part of the stored override format and must
// never change; the others are fixed too.

#include <string_view>

namespace tetrapod {

std::string_view ChairControlDocument();

}  // namespace tetrapod
