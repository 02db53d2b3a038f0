#pragma once
// Hangs its object under the current arena map's root ("TheMapisHere"), so
// the object goes when the map is replaced, then removes itself.

#include "engine/core/component.h"

namespace tetrapod {

class MovetoThere : public tp::Component {
public:
    static constexpr const char* kMapRoot = "TheMapisHere";

    void start() override;
};

}  // namespace tetrapod
