#pragma once
// The chair chooser as scene data: the overlay (title, the chair's name
// between two arrows, where it stands in the list, confirm and cancel) and,
// in the 3-D scene in front of the main camera, a turning display stand
// carrying one display chair per chair type the course offers.

#include <array>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace tetrapod {

// The chairs the course's chooser offers, by chair ID, with the text key of
// each one's name. Chair type 7 (the office chair) has no name in the text
// table, so the course offers types 0 to 6, as the networked game does.
struct ChooserEntry {
    int chairId;
    const char* nameKey;
};
inline constexpr std::array<ChooserEntry, 7> kChooserChairs = {{{0, "starterchair"},
                                                                 {1, "schoolchair"},
                                                                 {2, "diningchair"},
                                                                 {3, "bench"},
                                                                 {4, "sofa"},
                                                                 {5, "leisurechair"},
                                                                 {6, "childchair"}}};

// The level controller's chooser template: builds the overlay under
// `parent` (the course's canvas) and the stand under the main camera (or at
// the scene's root when there is none). Returns the overlay's root, which
// carries the ChangeChairControl.
tp::GameObject* buildChairChooser(tp::World& world, tp::GameObject* parent);

// A chair of type `chairId` to look at: the chair's own look without its
// physics, feet on y = 0 of `parent`.
tp::GameObject* buildDisplayChair(tp::World& world, int chairId, tp::GameObject& parent);

}  // namespace tetrapod
