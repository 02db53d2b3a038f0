/*
 * Adds the demo, showcase and network demo scenes to one world, each through its own register
 * function.
 */
#include "samples/samples.h"

#include "samples/demo_scene.h"
#include "samples/netdemo_scene.h"
#include "samples/showcase_scene.h"

namespace tp {

void registerSamples(World& world) {
    registerDemoScene(world);
    registerShowcaseScene(world);
    registerNetDemoScene(world);
}

}  // namespace tp
