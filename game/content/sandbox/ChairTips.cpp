/*
 * Picks a pair of hint texts from a constant table by chair type. A row's place in the table is
 * its type, so moving a row gives its advice to another chair. The texts keep their brace names
 * here; filling in keys is left to the caller.
 */
#include "game/content/sandbox/ChairTips.h"

#include <array>
#include <cstddef>

namespace tetrapod {

namespace {

// One row per chair type: the get-up and step patterns of tests/scripts/gait
// and the get-up proof, in a player's words.
const std::array<ChairTip, 8> kTips = {{
    {"{LBB}+{LFB}+{RFB}+{RBB} 1.5 s, then {Ability1}+{Ability2}, again",
     "back up to it, {LBB}+{RBB} 1 s, let go, twice"},
    {"{Ability1}+{Ability2} 2 s, let go, again",
     "back up to it, {Ability1}+{Ability2} 1.5 s, then tap {LBB}+{RFB}, twice"},
    {"{LBB}+{LFB}+{RFB}+{RBB} 1.5 s, then {Ability1}+{Ability2}, again",
     "back up to it, {LBB}+{RBB} 1 s, then {LFF}+{RFF}, twice"},
    {"{LBB}+{LFB}+{RFB}+{RBB} 1.5 s, let go, again",
     "front feet at its face, {LBB}+{LFB}+{RFB}+{RBB}+{Ability1} together, then {Ability2}"},
    {"{Ability1}+{Ability2} 1.5 s, let go, again",
     "with the step on its left, {Ability1}+{Ability2} 3/4 s, let go, three hops"},
    {"{Ability2} 1.5 s, let go, again",
     "{Ability1} a moment, then {Ability2} 1.5 s, five or six hops (press each before letting go)"},
    {"{Ability1} and {Ability2} in turn, half a second each",
     "too small to step up: only a lucky tumble at its face rolls it on"},
    {"{LBB}+{LFB}+{RFB}+{RBB} 1.5 s (its base kicks), let go, again",
     "roll at it on {LBF}+{LFF}+{RFF}+{RBF}"},
}};

}  // namespace

const ChairTip& chairTip(int chairId) {
    // The range is checked before the cast, which would turn -1 into a huge index: 7 gives the
    // last row, 8 and -1 give row 0.
    return kTips[chairId >= 0 && chairId < int(kTips.size()) ? std::size_t(chairId) : 0];
}

}  // namespace tetrapod
