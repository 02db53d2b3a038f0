#pragma once
// "Showcase": a small scene that exercises the renderer: a lit floor, a few
// primitives casting shadows, the main camera on an orbit rig circling a
// slowly spinning centrepiece. Engine-only, no game code.

namespace tp {

class World;

void registerShowcaseScene(World& world);

}  // namespace tp
