#pragma once
// What each chair type looks like: one row of plain data per type, read by the
// one look builder (ChairLookBuilder.h). A row names styles, proportions and
// materials only; every size comes from the chair's rig when the chair is
// built, so a retuned rig keeps its look.

#include "engine/render/material.h"

namespace tetrapod {

// The seat and what belongs to it; each style a silhouette of its own.
enum class SeatStyle {
    Board,        // a plain board over an apron of rails
    Shell,        // one moulded shell curving from the seat up into the back, on a tube frame
    Upholstered,  // a padded seat in a wooden frame over an apron
    Slats,        // boards along the seat's length with gaps between, on two bearers
    Sofa,         // a base under seat cushions, a cushioned back, low arms
    Sling,        // canvas hung from the front rail and up the back posts of a light frame
    Rounded,      // a thick seat with soft edges all round
    Office,       // a padded seat on a shell, armrests, a padded back on a curved support
};

// A backrest standing on the seat; the shell, sofa, sling and office seats
// make their own.
enum class BackStyle {
    None,
    Slats,    // two posts, top and bottom rails, upright slats between
    Panel,    // an upholstered panel in a tall wooden frame
    LowRail,  // two rails on short posts
    Rounded,  // a soft panel on two stubs
};

enum class LegStyle {
    Square,  // square wooden legs with softened edges
    Tube,    // thin steel tubes with plastic glides
    Turned,  // round, beaded and tapering to a small foot
    Bar,     // flat cast-iron bars on feet
    Stout,   // thick tapering feet
    Dowel,   // light round dowels
    Chunky,  // thick rounded plastic with ball feet
    Stem,    // thin chrome stems down to caster forks
};

// Materials by the part they dress.
struct ChairFinish {
    tp::Material frame;  // the structure: wood, steel, plastic, a sofa's body
    tp::Material cover;  // what is sat on: a plastic shell, cushions, canvas, slats
    tp::Material legs;
    tp::Material trim;   // glides, caster wheels, the gas-lift sleeve, a child chair's back
};

struct ChairLook {
    SeatStyle seat;
    BackStyle back;
    LegStyle legs;
    int pieces;          // slats, cushions or back slats, where the style has them
    float backLean;      // degrees the back leans back from upright
    float lowBack;       // height of a back on a rig without one, in seat depths (0: none)
    float legThickness;  // drawn leg width over the leg collider's
    ChairFinish finish;
};

// The look of chair type `chairId`, 0 to 7; out-of-range types give chair type 0's.
const ChairLook& chairLook(int chairId);

}  // namespace tetrapod
