#pragma once
// "Showcase": a small scene that exercises the renderer: a lit floor, a few
// primitives casting shadows, the main camera on an orbit rig, and an
// interface over it: a label in English and one in Simplified Chinese, a menu
// of four buttons (keyboard and gamepad navigation, a sound on every selection
// change), a name box and a filling bar. Engine-only, no game code.

namespace tp {

class World;

void registerShowcaseScene(World& world);

}  // namespace tp
