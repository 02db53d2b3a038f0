#pragma once
// Keeps a copy of the split marker on a live object that survives scene
// loads. Its first frame publishes the marker (a fresh process replaces the
// file an earlier run left with -1), and every frame it publishes a marker that
// was written without AutosplitData::set.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace tetrapod {

class AutoSplit : public tp::Component {
public:
    int32_t splitIndex = -1;

    void awake() override;
    void update() override;
    static void reflect(tp::TypeBuilder<AutoSplit>& t);
};

}  // namespace tetrapod
