#pragma once
// The action-set document "ChairControl": the maps Chair and Menu with their
// actions and bindings, as JSON text parsed by every ChairControl instance.
// The identifiers of the ten rebindable keyboard bindings are part of the
// stored override format and must never change; the others are fixed too.

#include <string_view>

namespace tetrapod {

std::string_view ChairControlDocument();
// The same document read from chair_actions.json, built into the binary.
std::string_view embeddedChairControlDocument();

}  // namespace tetrapod
