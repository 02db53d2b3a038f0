#pragma once
// What the Sandbox's help tells a player about the chair in use: how it gets
// back on its feet and how it gets up the step, each the move its proofs
// play. Keys are written as the chair actions' names in braces ("{LBB}"),
// which the help replaces with the keys they answer to now.

namespace tetrapod {

struct ChairTip {
    const char* getUp;
    const char* step;
};

// The tip of a chair type (0-7); any other id gets chair type 0's.
const ChairTip& chairTip(int chairId);

}  // namespace tetrapod
