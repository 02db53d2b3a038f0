#pragma once
// One course level object: puts the level's loose objects back where they
// first stood and unlights its save points whenever the level is set up.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"

namespace tetrapod {

class Levels : public tp::Component {
public:
    std::vector<tp::Ref<tp::GameObject>> GO;  // scene: the level's loose objects, each with a rigid body
    std::vector<tp::Vec3> gopos;              // their first world positions
    bool inited = false;

    // Takes the positions once.
    void setup();
    // Every loose object back to its position, upright and at rest; then
    // every save point unlit.
    void resetpos();
    void resetallsavepoint();

    static void reflect(tp::TypeBuilder<Levels>& t);
};

}  // namespace tetrapod
