/*
 * Runs a small networked playground in which the host decides all movement. The owner's keys or
 * the console go through drive, which sends a command; the host turns it into a heading, moves the
 * pusher in its fixed step and publishes the position in `place`, which clients copy to their
 * transforms. The manager makes one coloured pusher per joining player. Boxes and balls take
 * another route, as a list of bodies handed to the snapshot component, so their order has to agree
 * on all peers.
 */
#include "samples/netdemo_scene.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/net/snapshot_replication.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"

namespace tp {

namespace {

// Handed to the snapshot settings below. Sideways it reaches 3 units past the 9 that pushers are
// held to, which leaves room for props shoved beyond that edge.
constexpr Vec3 kArenaMin{-12, -2, -12};
constexpr Vec3 kArenaMax{12, 10, 12};

// Six entries, matching the `n % 6` in onServerAddPlayer; change the two together.
const net::NetColor kColours[] = {{0.95f, 0.45f, 0.35f, 1}, {0.35f, 0.6f, 0.95f, 1}, {0.4f, 0.8f, 0.4f, 1},
                                  {0.95f, 0.8f, 0.3f, 1},   {0.7f, 0.45f, 0.9f, 1},  {0.3f, 0.85f, 0.85f, 1}};

// Builds one movable prop. The size goes on the "Look" child as scale, while the collider and the
// body sit on the unscaled parent and get their measures directly. A sphere uses size.x as its
// diameter, so 0.8 gives a radius of 0.4.
GameObject* body(World& w, GameObject* parent, const std::string& name, Primitive p, Vec3 pos, Vec3 size, Color c) {
    GameObject* o = w.createObject(name, parent);
    o->transform().setLocalPosition(pos);
    GameObject* look = w.createObject("Look", o);
    look->transform().setLocalScale(size);
    look->addComponent<MeshRenderer>(p, c);
    if (p == Primitive::Sphere)
        o->addComponent<SphereCollider>()->setRadius(size.x * 0.5f);
    else
        o->addComponent<BoxCollider>()->setSize(size);
    o->addComponent<RigidBody>()->setMass(p == Primitive::Sphere ? 2.0f : 5.0f);
    return o;
}

// Template builder: fills a root it is given rather than creating one. The body is kinematic
// because the script sets its position, so props cannot push it back. The child has to be called
// "Look", since onStartClient finds it by that name to colour it.
void buildPusher(GameObject& root) {
    World& w = root.world();
    GameObject* look = w.createObject("Look", &root);
    look->transform().setLocalScale({0.8f, 0.8f, 0.8f});
    look->addComponent<MeshRenderer>(Primitive::Sphere, Color::hex(0xf0f0f0));
    // Half of the 0.8 look above, and the same 0.4 that fixedUpdate uses as height, so the ball
    // just touches the floor.
    root.addComponent<SphereCollider>()->setRadius(0.4f);
    root.addComponent<RigidBody>()->setKinematic(true);
    root.addComponent<NetDemoPusher>();
}

}  // namespace

// --- the pusher ---

void NetDemoPusher::drive(float x, float z) {
    Vec3 d{std::clamp(x, -1.0f, 1.0f), 0, std::clamp(z, -1.0f, 1.0f)};
    // Goes no further without authority or for an unchanged direction, so a held key costs one
    // command and not one per frame.
    if (!hasAuthority() || d == wanted_) return;
    wanted_ = d;
    sendCommand(kDrive, d);
}

void NetDemoPusher::CmdDrive(Vec3 direction) {
    // From the wire: only a direction, at most full speed.
    direction.y = 0;
    // Caps the length at 1 but keeps shorter vectors, so half a push means half speed. The
    // diagonal (1, 0, 1) has length 1.41 and becomes about (0.71, 0, 0.71). A zero vector is never
    // normalised, and it stops the pusher.
    heading_ = direction.length() > 1 ? direction.normalized() : direction;
}

// Seeds the replicated position from the transform, so it holds a real place before the first
// fixed step.
void NetDemoPusher::onStartServer() { place = transform().position(); }

void NetDemoPusher::onStartClient() {
    // On a host this object is server and client at once, and its transform is the source of
    // `place`, so it is not written back.
    if (!isServer()) transform().setPosition(place);
    if (auto* look = gameObject().find("Look"))
        if (auto* r = look->getComponent<MeshRenderer>()) {
            net::NetColor c = colour;
            r->setColor(Color{c.r, c.g, c.b, c.a});
        }
}

void NetDemoPusher::update() {
    if (isLocalPlayer()) {
        // The keys steer when they change, so a direction from the console holds until then.
        Vec3 keys{Input::getAxis("Horizontal"), 0, Input::getAxis("Vertical")};
        if (!(keys == keys_)) {
            keys_ = keys;
            drive(keys.x, keys.z);
        }
    }
    if (!isServer()) transform().setPosition(place);  // the host's word
}

void NetDemoPusher::fixedUpdate() {
    if (!isServer()) return;
    // The heading stays in force until the next command replaces it. At 3 units per second a 0.02
    // s step covers 0.06 units.
    Vec3 p = transform().position() + heading_ * (kSpeed * Time::fixedDeltaTime());
    p.x = std::clamp(p.x, -kHalfFloor, kHalfFloor);
    p.z = std::clamp(p.z, -kHalfFloor, kHalfFloor);
    p.y = 0.4f;
    transform().setPosition(p);
    // Published after the clamping, so clients receive the position the host really uses.
    place = p;
}

// The console gets drive and not CmdDrive, so a call from there passes the same authority check
// and command as the keys.
void NetDemoPusher::reflect(TypeBuilder<NetDemoPusher>& t) { t.method("drive", &NetDemoPusher::drive); }

// --- the manager ---

NetDemoManager::NetDemoManager() { registerTemplate(kPusherTemplate, "Pusher", buildPusher); }

// Position and colour are set before the pusher is handed to the connection, so it does not start
// out at a default place or in a default colour.
void NetDemoManager::onServerAddPlayer(net::ConnectionId c) {
    GameObject* g = instantiate(kPusherTemplate);
    if (!g) return;
    // Goes up with each pusher made and is not lowered here, so a leaving player frees no slot.
    // Players 0 to 3 start at x = -3, -1, 1 and 3; player 4 starts at -3 again, with the fifth
    // colour.
    int n = players_++;
    g->transform().setPosition({float(n % 4) * 2.0f - 3.0f, 0.4f, -6.0f});
    g->getComponent<NetDemoPusher>()->colour = kColours[n % 6];
    addPlayerForConnection(c, g);
}

void NetDemoManager::reflect(TypeBuilder<NetDemoManager>&) {}

void registerNetDemoScene(World& world) {
    world.registerScene("NetDemo", [](World& w) {
        GameObject* sun = w.createObject("Sun");
        sun->transform().setRotation(Quat::euler(50, -30, 0));
        sun->addComponent<Light>();
        GameObject* cam = w.createObject("Main Camera");
        cam->setTag("MainCamera");
        cam->addComponent<Camera>();
        cam->transform().setPosition({0, 14, -16});
        // The direction is the origin minus the camera position, so the view is centred on the
        // middle of the floor.
        cam->transform().setRotation(Quat::lookRotation(Vec3{0, -14, 16}.normalized()));

        GameObject* floor = w.createObject("Floor");
        floor->addComponent<PlaneCollider>();
        GameObject* floorLook = w.createObject("Look", floor);
        floorLook->transform().setLocalScale({2, 1, 2});
        floorLook->addComponent<MeshRenderer>(Primitive::Plane, Color::hex(0xb9b2a4));

        GameObject* props = w.createObject("Props");
        // Two rows of three: the remainder picks the column and the integer division the row. Box
        // 4 lands at x = 0, z = 2.5. The height 0.5 is half a box, so the boxes start resting on
        // the floor.
        for (int i = 0; i < 6; ++i)
            body(w, props, "Box" + std::to_string(i), Primitive::Box, {float(i % 3) * 2.5f - 2.5f, 0.5f, float(i / 3) * 2.5f},
                 {1, 1, 1}, Color::hex(0xd9553b));
        // The same grid starting at z = 5, so ball 5 lands at x = 2.5, z = 6.5. With a radius of
        // 0.4 at height 0.5 the balls start 0.1 above the floor.
        for (int i = 0; i < 6; ++i)
            body(w, props, "Ball" + std::to_string(i), Primitive::Sphere,
                 {float(i % 3) * 2.5f - 2.5f, 0.5f, 5.0f + float(i / 3) * 1.5f}, {0.8f, 0.8f, 0.8f}, Color::hex(0x3b7dd9));

        GameObject* network = w.createObject("Network");
        network->addComponent<NetDemoManager>();
        auto* snapshots = network->addComponent<SnapshotReplication>();
        snapshots->settings.arenaMin = kArenaMin;
        snapshots->settings.arenaMax = kArenaMax;
        // The props, in the order the scene built them: the same on every peer.
        // Pushers travel as a field; their bodies are kinematic everywhere.
        snapshots->bodies = [props](net::NetworkManager&) {
            std::vector<RigidBody*> list;
            // Children without a body are skipped, so adding a prop that has one changes the list
            // and must happen alike on all peers.
            for (size_t i = 0; i < props->childCount(); ++i)
                if (auto* rb = props->child(i)->getComponent<RigidBody>()) list.push_back(rb);
            return list;
        };
    });
}

}  // namespace tp
