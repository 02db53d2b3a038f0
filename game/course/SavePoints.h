#pragma once
// A save point of a course level, declared with only what the level calls.
// The course's chair-body work completes it.

#include "engine/core/component.h"

namespace tetrapod {

class SavePoints : public tp::Component {
public:
    // Unlights the point (every level set-up).
    virtual void resetsavepoint() {}
};

}  // namespace tetrapod
