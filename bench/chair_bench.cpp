// Cost of one fixed step plus one frame of game work with chairs on flat
// ground, driven through the chair controller's button entry points:
//  - walking: every chair trots (or rolls) with the gait of its type, feet on
//    the ground, as the committed gait scripts do;
//  - pushing: pairs of chairs facing each other walk into each other;
//  - random buttons: presses and releases at random, which keeps the chairs
//    mostly off the ground (a thrashing load, not a walking one).
// Counters: touching pairs per step (chair on ground, chair on chair) and the
// distance the seats covered, so a run shows it measured the scene it claims.
//
// The *VsBare cases step a bare-Bullet copy of the same scene beside the
// world, from the world's state before each step: layer_us is the world's
// physics step, bare_us Bullet's for the same work, ratio the two (the
// iteration time there is the sum of both and the frame).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "game/chair/MC_Control.h"
#include "game/content/PhysicsLayers.h"
#include "game/content/chairs/ChairBuilder.h"
#include "tests/support/physics/bare_twin.h"

namespace {

constexpr float kStep = 0.02f;  // one frame per fixed step
constexpr int kGroundLayer = tetrapod::PhysicsLayers::Ground;
// Scenes are built afresh (off the clock) after this many measured steps, so
// every measured step is within the scene's first seconds: walking chairs stay
// in their lanes and pushing pairs stay face to face.
constexpr long kStepsPerScene = 250;

struct Tally {
    long ground = 0;  // pairs of a chair part and a static part
    long bodies = 0;  // pairs of two bodies, seen from both sides
};

// Counts the contact reports its object receives.
struct ContactTally : tp::Component {
    Tally* tally = nullptr;
    void count(const tp::Contact& c) { ++(c.otherBody ? tally->bodies : tally->ground); }
    void onContactBegin(const tp::Contact& c) override { count(c); }
    void onContactStay(const tp::Contact& c) override { count(c); }
};

// The gait scripts' input as button presses: the diagonal pairs' forward keys
// in turn (legs 0 and 2, then 1 and 3) with the pose length of the chair type,
// or all four wheels forwards for the office chair.
// The scripts count poses in 60 Hz frames; here they are timed in seconds.
class GaitPlayer {
public:
    GaitPlayer(tetrapod::MC_Control& c, int type) : c_(c), type_(type) {}
    // Before each frame.
    void tick(float dt) {
        if (type_ == 7) {
            if (t_ == 0)
                for (int b = 0; b < 4; ++b) c_.MobileButtonPerformed(b);
        } else if (t_ >= next_) {
            static constexpr std::array<std::array<int, 2>, 2> kPose = {{{0, 2}, {1, 3}}};
            for (int b : kPose[size_t(phase_)]) c_.MobileButtonPerformed(b);
            if (next_ > 0)
                for (int b : kPose[size_t(phase_ ^ 1)]) c_.MobileButtonRelease(b);
            phase_ ^= 1;
            next_ += poseSeconds();
        }
        t_ += dt;
    }

private:
    float poseSeconds() const {
        static constexpr int kFramesPerPose[7] = {15, 15, 15, 12, 12, 12, 12};
        return float(kFramesPerPose[type_]) / 60.0f;
    }
    tetrapod::MC_Control& c_;
    int type_;
    float t_ = 0, next_ = 0;
    int phase_ = 0;
};

struct ChairScene {
    tp::World world;
    tp::PhysicsWorld& physics = tetrapod::PhysicsLayers::install(world);
    std::vector<tp::GameObject*> chairs;
    std::vector<int> types;
    std::function<void()> input;  // before every frame
    Tally tally;

    ChairScene() {
        physics.setGravity({0, -9.81f, 0});
        tp::GameObject* ground = world.createObject("Ground");
        ground->setLayer(kGroundLayer);
        ground->addComponent<tp::PlaneCollider>()->setFriction(0.8f);
    }
    void add(int type, tp::Vec3 at, float facing = 0) {
        tp::GameObject* c = tetrapod::spawnChair(world, type, at, facing);
        for (tp::RigidBody* b : c->getComponentsInChildren<tp::RigidBody>())
            b->gameObject().addComponent<ContactTally>()->tally = &tally;
        chairs.push_back(c);
        types.push_back(type);
    }
    tetrapod::MC_Control& controller(size_t i) const { return *tetrapod::chairController(*chairs[i]); }
    tp::Vec3 seat(size_t i) const { return tetrapod::chairSeat(*chairs[i])->transform().position(); }
    void frame() {
        if (input) input();
        world.runFrame(kStep);
    }
};

using SceneMaker = std::function<std::unique_ptr<ChairScene>()>;

// Settles the chairs, then walks them for `lead` steps, so measuring starts
// mid-stride (or, for pushing pairs, as they meet).
std::unique_ptr<ChairScene> walking(std::unique_ptr<ChairScene> s, int lead) {
    for (int i = 0; i < 25; ++i) s->frame();
    auto players = std::make_shared<std::vector<GaitPlayer>>();
    for (size_t i = 0; i < s->chairs.size(); ++i) players->emplace_back(s->controller(i), s->types[i]);
    s->input = [players] {
        for (auto& p : *players) p.tick(kStep);
    };
    for (int i = 0; i < lead; ++i) s->frame();
    return s;
}

// Chairs of every type side by side, 2.5 m apart, walking ahead (+z).
std::unique_ptr<ChairScene> walkingRow(int count) {
    auto s = std::make_unique<ChairScene>();
    for (int i = 0; i < count; ++i) s->add(i % 8, {float(i) * 2.5f, 0, 0});
    return walking(std::move(s), 50);
}

// Pairs of chairs of one legged type, a short step apart and facing each
// other, walking into each other.
std::unique_ptr<ChairScene> pushingPairs(int count) {
    auto s = std::make_unique<ChairScene>();
    for (int i = 0; i < count / 2; ++i) {
        const int type = i % 7;
        s->add(type, {float(i) * 2.5f, 0, -0.4f}, 0);
        s->add(type, {float(i) * 2.5f, 0, 0.4f}, 180);
    }
    return walking(std::move(s), 10);
}

// Random presses and releases, one change per chair per frame.
std::unique_ptr<ChairScene> randomButtons(int count) {
    auto s = std::make_unique<ChairScene>();
    for (int i = 0; i < count; ++i) s->add(i % 7, {float(i % 5) * 1.5f, 0, float(i / 5) * 1.5f});
    s->frame();
    auto rng = std::make_shared<std::mt19937>(7);
    auto held = std::make_shared<std::vector<std::array<bool, 10>>>(size_t(count), std::array<bool, 10>{});
    ChairScene* scene = s.get();
    s->input = [scene, rng, held] {
        for (size_t i = 0; i < scene->chairs.size(); ++i) {
            int b = int((*rng)() % 10);
            bool& h = (*held)[i][size_t(b)];
            if (h) scene->controller(i).MobileButtonRelease(b);
            else scene->controller(i).MobileButtonPerformed(b);
            h = !h;
        }
    };
    return s;
}

// Measures frames of scenes from `make`, a fresh one every kStepsPerScene
// steps; with `beside` a bare twin steps the same work after every frame.
void measure(benchmark::State& state, const SceneMaker& make, bool beside) {
    std::unique_ptr<ChairScene> s;
    std::unique_ptr<tp::BareBulletTwin> twin;
    std::vector<tp::Vec3> last;
    Tally tally;
    double walked = 0, layerUs = 0, bareUs = 0;
    long steps = 0, sceneSteps = kStepsPerScene, twinPairs = 0;
    auto travel = [&] {  // seat distance since the last sample, summed over chairs
        for (size_t i = 0; i < last.size(); ++i) {
            tp::Vec3 p = s->seat(i), d = p - last[i];
            walked += std::sqrt(d.x * d.x + d.z * d.z);
            last[i] = p;
        }
    };
    auto close = [&] {
        if (!s) return;
        travel();
        tally.ground += s->tally.ground;
        tally.bodies += s->tally.bodies;
    };
    for (auto _ : state) {
        if (sceneSteps == kStepsPerScene) {
            state.PauseTiming();
            close();
            twin.reset();
            s = make();
            s->tally = {};
            last.clear();
            for (size_t i = 0; i < s->chairs.size(); ++i) last.push_back(s->seat(i));
            if (beside) twin = std::make_unique<tp::BareBulletTwin>(s->physics);
            sceneSteps = 0;
            state.ResumeTiming();
        }
        if (twin) twin->mirror();
        s->frame();
        if (twin) {
            auto t0 = std::chrono::steady_clock::now();
            twin->step(kStep);
            bareUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            layerUs += s->physics.lastStepMicros();
            twinPairs += twin->touchingPairs();
        }
        if (++sceneSteps % 25 == 0) travel();  // half-second samples: a turning chair's path, not its chord
        ++steps;
    }
    close();
    const double n = double(std::max(1L, steps));
    const double chairs = s ? double(s->chairs.size()) : 1;
    state.counters["chairs"] = chairs;
    state.counters["ground_pairs"] = double(tally.ground) / n;
    state.counters["chair_pairs"] = double(tally.bodies) / 2 / n;
    state.counters["speed_mps"] = walked / chairs / (n * kStep);
    if (beside) {
        state.counters["layer_us"] = layerUs / n;
        state.counters["bare_us"] = bareUs / n;
        state.counters["ratio"] = bareUs > 0 ? layerUs / bareUs : 0;
        state.counters["bare_pairs"] = double(twinPairs) / n;
    }
}

void BM_ChairsWalking(benchmark::State& state) {
    const int n = int(state.range(0));
    measure(state, [n] { return walkingRow(n); }, false);
}
BENCHMARK(BM_ChairsWalking)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_ChairsPushing(benchmark::State& state) {
    const int n = int(state.range(0));
    measure(state, [n] { return pushingPairs(n); }, false);
}
BENCHMARK(BM_ChairsPushing)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_ChairsRandomButtons(benchmark::State& state) {
    const int n = int(state.range(0));
    measure(state, [n] { return randomButtons(n); }, false);
}
BENCHMARK(BM_ChairsRandomButtons)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_ChairsWalkingVsBare(benchmark::State& state) {
    const int n = int(state.range(0));
    measure(state, [n] { return walkingRow(n); }, true);
}
BENCHMARK(BM_ChairsWalkingVsBare)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_ChairsPushingVsBare(benchmark::State& state) {
    const int n = int(state.range(0));
    measure(state, [n] { return pushingPairs(n); }, true);
}
BENCHMARK(BM_ChairsPushingVsBare)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
