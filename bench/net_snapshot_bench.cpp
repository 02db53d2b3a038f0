// Physics snapshots for the network: 10 chairs (a seat and 8 leg segments
// each) and 20 balls, recorded from the real simulation (the chairs trot
// their gaits with random extra presses, the balls are kicked about), sent
// at 30 Hz.
//
//  - sizes: full and delta snapshots (acknowledged one tick later, as on a
//    LAN, and four ticks later, as over a 100 ms round trip), bytes down per
//    client per second moving and idle; the baseline is the same bodies as
//    plain floats (position and quaternion, 28 bytes a body);
//  - host encoding for 9 clients per tick against copying those floats for 9;
//  - client decoding and interpolation per 60 Hz frame against interpolating
//    the plain floats;
//  - a conditioned link (100 ms round trip, ±20 ms jitter, 5 % loss each
//    way, seeded, simulated time): underruns per minute and the displayed
//    bodies' error against the host's at the shown time (99th percentile).
// Every case counts heap allocations per iteration (allocs): zero in steady state.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "engine/core/world.h"
#include "engine/net/interpolation_buffer.h"
#include "engine/net/snapshot_physics.h"
#include "engine/net/snapshot_receiver.h"
#include "engine/net/snapshot_sender.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "game/chair/MC_Control.h"
#include "game/content/PhysicsLayers.h"
#include "game/content/chairs/ChairBuilder.h"

namespace {
std::atomic<long> gAllocations{0};
}

// The counting allocator below hands out malloc's memory and frees it with
// free; GCC cannot see that the replaced new and delete pair up and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

constexpr float kStep = 0.02f;
constexpr double kTick = 1.0 / 30;
constexpr int kChairs = 10, kBalls = 20;
constexpr int kRecordedSteps = 1500;  // 30 s of play
// A walled 24 m x 24 m arena; the snapshot volume has some room above and around it.
constexpr float kArenaHalf = 12;
const tp::Vec3 kArenaMin{-16, -4, -16}, kArenaMax{16, 12, 16};

// Every physics step's poses of the snapshot bodies, and the layout.
struct Recording {
    std::unique_ptr<tp::SnapshotBodySet> set;
    std::vector<std::vector<tp::BodyPose>> steps;

    // The host's poses at time t (seconds), between the two steps around it.
    void posesAt(double t, tp::BodyPose* out) const {
        const double s = std::clamp(t / kStep, 0.0, double(steps.size() - 1));
        const size_t a = size_t(s), b = std::min(a + 1, steps.size() - 1);
        const float f = float(s - double(a));
        for (size_t i = 0; i < steps[a].size(); ++i) {
            const tp::BodyPose &pa = steps[a][i], &pb = steps[b][i];
            out[i].position = tp::lerp(pa.position, pb.position, f);
            out[i].rotation = tp::Quat::slerp(pa.rotation, pb.rotation, f);
        }
    }
    double seconds() const { return double(steps.size() - 1) * kStep; }
    size_t bodies() const { return set->size(); }
};

const Recording& recording() {
    static const Recording rec = [] {
        Recording r;
        tp::World world;
        tp::PhysicsWorld& physics = tetrapod::PhysicsLayers::install(world);
        tp::GameObject* ground = world.createObject("Ground");
        ground->setLayer(tetrapod::PhysicsLayers::Ground);
        ground->addComponent<tp::PlaneCollider>()->setFriction(0.8f);
        for (int side = 0; side < 4; ++side) {
            tp::GameObject* wall = world.createObject("Wall");
            const float at = side % 2 ? kArenaHalf : -kArenaHalf;
            wall->transform().setPosition(side < 2 ? tp::Vec3{at, 1, 0} : tp::Vec3{0, 1, at});
            wall->addComponent<tp::BoxCollider>()->setSize(side < 2 ? tp::Vec3{0.5f, 2, 2 * kArenaHalf} : tp::Vec3{2 * kArenaHalf, 2, 0.5f});
        }
        // Chair types with four legs and nothing else that moves (3 and 7 carry extra parts).
        constexpr int kTypes[] = {0, 1, 2, 4, 5, 6};
        std::vector<tetrapod::MC_Control*> controllers;
        std::vector<tp::RigidBody*> bodies;
        for (int c = 0; c < kChairs; ++c) {
            tp::GameObject* chair = tetrapod::spawnChair(world, kTypes[c % 6], {float(c % 5) * 3 - 6, 0, float(c / 5) * 6 - 3},
                                                         float(c) * 36);
            tetrapod::MC_Control* ctl = tetrapod::chairController(*chair);
            controllers.push_back(ctl);
            bodies.push_back(tetrapod::chairSeat(*chair)->getComponent<tp::RigidBody>());
            for (int j = 0; j < 8; ++j) bodies.push_back(ctl->legs[size_t(j)]->gameObject().getComponent<tp::RigidBody>());
        }
        std::vector<tp::RigidBody*> balls;
        for (int b = 0; b < kBalls; ++b) {
            tp::GameObject* o = world.createObject("Ball");
            o->transform().setPosition({float(b % 5) * 2 - 4, 0.3f + float(b / 5) * 0.5f, 8 + float(b / 5)});
            o->addComponent<tp::SphereCollider>()->setRadius(0.25f);
            auto* rb = o->addComponent<tp::RigidBody>();
            rb->setMass(2);
            balls.push_back(rb);
            bodies.push_back(rb);
        }
        physics.sync();
        r.set = std::make_unique<tp::SnapshotBodySet>(bodies, kArenaMin, kArenaMax);

        std::mt19937 rng(42);
        std::array<std::array<bool, 10>, kChairs> held{};
        auto press = [&](int c, int b) {
            bool& h = held[size_t(c)][size_t(b)];
            if (h) controllers[size_t(c)]->MobileButtonRelease(b);
            else controllers[size_t(c)]->MobileButtonPerformed(b);
            h = !h;
        };
        std::vector<tp::BodyPose> poses(bodies.size());
        for (int s = 0; s < kRecordedSteps + 50; ++s) {
            // A trot: diagonal pairs swap every 0.4 s; now and then a stray press.
            if (s % 20 == 0) {
                const int phase = (s / 20) % 2;
                for (int c = 0; c < kChairs; ++c)
                    for (int b : phase ? std::array<int, 4>{1, 3, 4, 6} : std::array<int, 4>{5, 7, 0, 2}) press(c, b);
            }
            if (rng() % 8 == 0) press(int(rng() % kChairs), int(rng() % 10));
            if (s % 25 == 0) {  // a kick at a ball
                tp::RigidBody* b = balls[rng() % balls.size()];
                std::uniform_real_distribution<float> v(-4, 4);
                b->setVelocity({v(rng), std::fabs(v(rng)), v(rng)});
            }
            world.runFrame(kStep);
            if (s >= 50) {
                r.set->readPoses(poses.data());
                r.steps.push_back(poses);
            }
        }
        return r;
    }();
    return rec;
}

// The snapshots a host sends at 30 Hz, captured once.
std::vector<tp::SnapshotFrame> tickFrames(const Recording& rec) {
    std::vector<tp::SnapshotFrame> frames;
    tp::SnapshotCapture capture;
    std::vector<tp::BodyPose> poses(rec.bodies());
    tp::SnapshotFrame f;
    for (double t = 0; t <= rec.seconds(); t += kTick) {
        rec.posesAt(t, poses.data());
        capture.capture(rec.set->layout(), poses.data(), f);
        frames.push_back(f);
    }
    return frames;
}

const std::vector<tp::SnapshotFrame>& frames() {
    static const std::vector<tp::SnapshotFrame> f = tickFrames(recording());
    return f;
}

using Packet = std::array<uint8_t, tp::SnapshotSettings::kLargestPacket>;

// One client acknowledging every snapshot `ackDelay` ticks after it was sent.
struct Client {
    tp::SnapshotReceiver receiver;
    std::vector<std::array<uint8_t, tp::kSnapshotAckBytes>> acks;  // in flight, by tick
    explicit Client(const tp::SnapshotLayout& layout, size_t delay) : receiver(layout), acks(delay + 1) {}
};

// The host's senders as the settings make them: deltas within their budget.
tp::SnapshotSender budgetedSender(const tp::SnapshotLayout& layout) {
    const tp::SnapshotSettings s;
    return tp::SnapshotSender(layout, s.maxPacketBytes, 0, s.deltaBudgetBytes);
}

// Sizes of full and delta snapshots over the recording; the benchmark times
// one delta write. Arguments: the acknowledgement delay in ticks, and 1 for
// the settings' delta budget (0: deltas as large as they come, the baseline);
// deferred_pct is the share of deltas that left a changed body for later,
// deferred_max the most bodies one left.
void snapshotSizes(benchmark::State& state) {
    const Recording& rec = recording();
    const auto& fr = frames();
    const size_t ackDelay = size_t(state.range(0));
    tp::SnapshotSender sender = state.range(1) ? budgetedSender(rec.set->layout()) : tp::SnapshotSender(rec.set->layout());
    long deferredDeltas = 0;
    double deferredMax = 0;
    Client client(rec.set->layout(), ackDelay);
    Packet packet;
    size_t tick = 0;
    double deltaBytes = 0, deltaMax = 0, fullBytes = 0, fullMax = 0;
    long deltas = 0, fulls = 0;
    long allocs = 0, iterations = 0;
    std::vector<uint8_t> carry;
    tp::SnapshotFrame scratch;
    scratch.bodies.reserve(rec.bodies());
    // Full snapshots of every frame, off the clock.
    for (const tp::SnapshotFrame& f : fr) {
        const size_t n = tp::writeSnapshot(rec.set->layout(), {0, 0, rec.set->layout().hash()}, f, nullptr, nullptr,
                                           packet.data(), packet.size(), nullptr);
        fullBytes += double(n);
        fullMax = std::max(fullMax, double(n));
        ++fulls;
    }
    for (auto _ : state) {
        const long before = gAllocations.load();
        const tp::SnapshotFrame& f = fr[tick % fr.size()];
        const size_t n = sender.write(f, packet.data());
        benchmark::DoNotOptimize(packet.data());
        if (tick > 0 && tick % fr.size() == 0) {
            // The recording starts over: a jump, not play; leave it out of the figures.
        } else if (sender.lastBaseDistance() > 0) {
            deltaBytes += double(n);
            deltaMax = std::max(deltaMax, double(n));
            ++deltas;
            if (sender.lastDeferred() > 0) ++deferredDeltas;
            deferredMax = std::max(deferredMax, double(sender.lastDeferred()));
        }
        client.receiver.receive(packet.data(), n);
        auto& slot = client.acks[tick % client.acks.size()];
        client.receiver.writeAck(slot.data());
        const auto& due = client.acks[(tick + 1) % client.acks.size()];
        if (tick >= ackDelay) sender.receiveAck(due.data(), due.size());
        ++tick;
        if (tick > fr.size()) allocs += gAllocations.load() - before, ++iterations;
    }
    state.counters["full_bytes"] = fullBytes / double(fulls);
    state.counters["full_max"] = fullMax;
    state.counters["delta_bytes"] = deltas ? deltaBytes / double(deltas) : 0;
    state.counters["delta_max"] = deltaMax;
    state.counters["down_KBps"] = (deltas ? deltaBytes / double(deltas) : 0) * 30 / 1000;
    state.counters["deferred_pct"] = deltas ? 100.0 * double(deferredDeltas) / double(deltas) : 0;
    state.counters["deferred_max"] = deferredMax;
    state.counters["allocs"] = iterations ? double(allocs) / double(iterations) : 0;
}

// Nothing moves: the cost of a world at rest.
void snapshotIdle(benchmark::State& state) {
    const Recording& rec = recording();
    const tp::SnapshotFrame& f = frames().front();
    tp::SnapshotSender sender(rec.set->layout());
    tp::SnapshotReceiver receiver(rec.set->layout());
    Packet packet;
    size_t n = 0;
    long allocs = 0, iterations = 0;
    for (int i = 0; i < 3; ++i) {  // warm up: full, then acknowledged
        n = sender.write(f, packet.data());
        receiver.receive(packet.data(), n);
        uint8_t ack[tp::kSnapshotAckBytes];
        sender.receiveAck(ack, receiver.writeAck(ack));
    }
    for (auto _ : state) {
        const long before = gAllocations.load();
        n = sender.write(f, packet.data());
        receiver.receive(packet.data(), n);
        uint8_t ack[tp::kSnapshotAckBytes];
        sender.receiveAck(ack, receiver.writeAck(ack));
        allocs += gAllocations.load() - before, ++iterations;
    }
    state.counters["idle_bytes"] = double(n);
    state.counters["down_KBps"] = double(n) * 30 / 1000;
    state.counters["allocs"] = double(allocs) / double(iterations);
}

// Baseline for the sizes and the host's work: the same poses as plain floats.
struct PlainBody {
    float p[3], q[4];
};
static_assert(sizeof(PlainBody) == 28);

void plainFloats9Clients(benchmark::State& state) {
    const Recording& rec = recording();
    std::vector<tp::BodyPose> poses(rec.bodies());
    std::vector<std::vector<PlainBody>> out(9, std::vector<PlainBody>(rec.bodies()));
    double t = 0;
    for (auto _ : state) {
        rec.posesAt(t, poses.data());
        for (auto& client : out)
            for (size_t i = 0; i < poses.size(); ++i) {
                const tp::BodyPose& p = poses[i];
                client[i] = {{p.position.x, p.position.y, p.position.z}, {p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w}};
            }
        benchmark::DoNotOptimize(out.data());
        t = std::fmod(t + kTick, rec.seconds());
    }
    state.counters["bytes"] = double(rec.bodies() * sizeof(PlainBody));
}

// The host's tick: capture the world once, write a snapshot for each of 9
// clients (acknowledging four ticks late) and read their acknowledgements.
void hostEncode9Clients(benchmark::State& state) {
    const Recording& rec = recording();
    const tp::SnapshotLayout& layout = rec.set->layout();
    constexpr size_t kClients = 9, kAckDelay = 4;
    std::vector<tp::SnapshotSender> senders(kClients, budgetedSender(layout));
    std::vector<std::unique_ptr<Client>> clients;
    for (size_t c = 0; c < kClients; ++c) clients.push_back(std::make_unique<Client>(layout, kAckDelay));
    tp::SnapshotCapture capture;
    tp::SnapshotFrame frame;
    std::vector<tp::BodyPose> poses(rec.bodies());
    Packet packet;
    double t = 0;
    size_t tick = 0;
    long allocs = 0, iterations = 0;
    for (auto _ : state) {
        const long before = gAllocations.load();
        rec.posesAt(t, poses.data());
        capture.capture(layout, poses.data(), frame);
        for (size_t c = 0; c < kClients; ++c) {
            const size_t n = senders[c].write(frame, packet.data());
            // The client's side is off the host's clock but keeps the acknowledgements real.
            state.PauseTiming();
            Client& cl = *clients[c];
            cl.receiver.receive(packet.data(), n);
            cl.receiver.writeAck(cl.acks[tick % cl.acks.size()].data());
            state.ResumeTiming();
            const auto& due = cl.acks[(tick + 1) % cl.acks.size()];
            if (tick >= kAckDelay) senders[c].receiveAck(due.data(), due.size());
        }
        t = std::fmod(t + kTick, rec.seconds());
        ++tick;
        if (tick > 70) allocs += gAllocations.load() - before, ++iterations;
    }
    state.counters["allocs"] = iterations ? double(allocs) / double(iterations) : 0;
}

// The client's frame at 60 Hz: every other frame a snapshot arrives and is
// decoded into poses for the buffer; every frame the buffer is sampled.
void clientDecodeAndInterpolate(benchmark::State& state) {
    const Recording& rec = recording();
    const auto& fr = frames();
    const tp::SnapshotLayout& layout = rec.set->layout();
    // The packets a client receives, acknowledged one tick late, made off the clock.
    std::vector<std::vector<uint8_t>> packets;
    {
        tp::SnapshotSender sender(layout);
        tp::SnapshotReceiver receiver(layout);
        Packet packet;
        for (const tp::SnapshotFrame& f : fr) {
            const size_t n = sender.write(f, packet.data());
            packets.emplace_back(packet.begin(), packet.begin() + long(n));
            receiver.receive(packet.data(), n);
            uint8_t ack[tp::kSnapshotAckBytes];
            sender.receiveAck(ack, receiver.writeAck(ack));
        }
    }
    auto receiver = std::make_unique<tp::SnapshotReceiver>(layout);
    auto buffer = std::make_unique<tp::InterpolationBuffer>(rec.bodies(), tp::InterpolationSettings{kTick});
    std::vector<tp::BodyPose> decoded(rec.bodies()), shown(rec.bodies());
    std::vector<uint8_t> visible(rec.bodies()), showing(rec.bodies());
    size_t frameNo = 0, next = 0;
    long allocs = 0, iterations = 0;
    for (auto _ : state) {
        const long before = gAllocations.load();
        const double now = double(frameNo) / 60;
        if (frameNo % 2 == 0) {
            if (next == packets.size()) {  // start the stream over, off the clock
                state.PauseTiming();
                receiver = std::make_unique<tp::SnapshotReceiver>(layout);
                buffer = std::make_unique<tp::InterpolationBuffer>(rec.bodies(), tp::InterpolationSettings{kTick});
                next = 0;
                frameNo = 0;
                state.ResumeTiming();
            }
            const std::vector<uint8_t>& p = packets[next++];
            if (receiver->receive(p.data(), p.size())) {
                tp::framePoses(layout, receiver->frame(), decoded.data(), visible.data());
                buffer->push(receiver->tick(), decoded.data(), visible.data(), double(frameNo) / 60 + 0.05);
            }
        }
        buffer->sample(now + 0.05, shown.data(), showing.data());
        benchmark::DoNotOptimize(shown.data());
        ++frameNo;
        if (next > 4) allocs += gAllocations.load() - before, ++iterations;
    }
    state.counters["allocs"] = iterations ? double(allocs) / double(iterations) : 0;
}

// Baseline for the client: blending two frames of plain floats per frame.
void plainInterpolate(benchmark::State& state) {
    const Recording& rec = recording();
    const size_t n = rec.bodies();
    std::vector<tp::BodyPose> a(n), b(n), out(n);
    rec.posesAt(1.0, a.data());
    rec.posesAt(1.0 + kTick, b.data());
    float f = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i) {
            out[i].position = tp::lerp(a[i].position, b[i].position, f);
            tp::Quat q = b[i].rotation;
            if (a[i].rotation.dot(q) < 0) q = {-q.x, -q.y, -q.z, -q.w};
            out[i].rotation = tp::Quat{a[i].rotation.x + (q.x - a[i].rotation.x) * f, a[i].rotation.y + (q.y - a[i].rotation.y) * f,
                                       a[i].rotation.z + (q.z - a[i].rotation.z) * f, a[i].rotation.w + (q.w - a[i].rotation.w) * f}
                                  .normalized();
        }
        benchmark::DoNotOptimize(out.data());
        f = f > 0.9f ? 0 : f + 0.1f;
    }
}

// 100 ms round trip, ±20 ms jitter, 5 % loss each way, seeded; the
// recording's host at 30 Hz and a client drawing at 60 Hz, in simulated time.
// Argument 1: the settings' delta budget (0: none, the baseline).
void conditionedLink(benchmark::State& state) {
    const Recording& rec = recording();
    const tp::SnapshotLayout& layout = rec.set->layout();
    const size_t bodies = rec.bodies();
    double underrunsPerMinute = 0, p99 = 0, p50 = 0, maxErr = 0, delay = 0;
    for (auto _ : state) {
        std::mt19937 rng(1234);
        std::uniform_real_distribution<double> jitter(-0.02, 0.02);
        std::bernoulli_distribution lost(0.05);
        tp::SnapshotSender sender = state.range(0) ? budgetedSender(layout) : tp::SnapshotSender(layout);
        tp::SnapshotReceiver receiver(layout);
        tp::InterpolationBuffer buffer(bodies, {kTick});
        tp::SnapshotCapture capture;
        tp::SnapshotFrame frame;
        std::vector<tp::BodyPose> poses(bodies), decoded(bodies), shown(bodies), truth(bodies);
        std::vector<uint8_t> visible(bodies), showing(bodies);
        struct InFlight {
            double at;
            std::vector<uint8_t> bytes;
        };
        std::vector<InFlight> down, up;
        std::vector<float> errors;
        Packet packet;
        const double seconds = rec.seconds();
        double nextTick = 0;
        long tick = 0;
        uint64_t underrunsAtStart = 0;
        for (long f = 0; double(f) / 60 < seconds; ++f) {
            const double now = double(f) / 60;
            for (; nextTick <= now; nextTick = double(++tick) * kTick) {
                rec.posesAt(nextTick, poses.data());
                capture.capture(layout, poses.data(), frame);
                const size_t n = sender.write(frame, packet.data());
                if (!lost(rng)) down.push_back({nextTick + 0.05 + jitter(rng), {packet.begin(), packet.begin() + long(n)}});
            }
            auto deliver = [&](std::vector<InFlight>& q, auto&& handle) {
                std::stable_sort(q.begin(), q.end(), [](const InFlight& a, const InFlight& b) { return a.at < b.at; });
                size_t k = 0;
                for (; k < q.size() && q[k].at <= now; ++k) handle(q[k]);
                q.erase(q.begin(), q.begin() + long(k));
            };
            deliver(down, [&](const InFlight& p) {
                if (receiver.receive(p.bytes.data(), p.bytes.size())) {
                    tp::framePoses(layout, receiver.frame(), decoded.data(), visible.data());
                    buffer.push(receiver.tick(), decoded.data(), visible.data(), p.at);
                }
                uint8_t ack[tp::kSnapshotAckBytes];
                const size_t n = receiver.writeAck(ack);
                if (!lost(rng)) up.push_back({p.at + 0.05 + jitter(rng), {ack, ack + n}});
            });
            deliver(up, [&](const InFlight& a) { sender.receiveAck(a.bytes.data(), a.bytes.size()); });
            if (!buffer.sample(now, shown.data(), showing.data())) continue;
            if (now < 2) {
                underrunsAtStart = buffer.underruns();
                continue;
            }
            rec.posesAt(buffer.playbackTime(), truth.data());
            for (size_t i = 0; i < bodies; ++i)
                if (showing[i]) errors.push_back(tp::distance(shown[i].position, truth[i].position));
        }
        std::sort(errors.begin(), errors.end());
        p99 = errors[size_t(double(errors.size()) * 0.99)];
        p50 = errors[errors.size() / 2];
        maxErr = errors.back();
        underrunsPerMinute = double(buffer.underruns() - underrunsAtStart) / ((seconds - 2) / 60);
        delay = buffer.delay();
    }
    state.counters["underruns_per_min"] = underrunsPerMinute;
    state.counters["err_p50_mm"] = p50 * 1000;
    state.counters["err_p99_mm"] = p99 * 1000;
    state.counters["err_max_mm"] = maxErr * 1000;
    state.counters["delay_ms"] = delay * 1000;
}

}  // namespace

BENCHMARK(snapshotSizes)->ArgsProduct({{1, 4}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(snapshotIdle)->Unit(benchmark::kMicrosecond);
BENCHMARK(plainFloats9Clients)->Unit(benchmark::kMicrosecond);
BENCHMARK(hostEncode9Clients)->Unit(benchmark::kMicrosecond);
BENCHMARK(plainInterpolate)->Unit(benchmark::kMicrosecond);
BENCHMARK(clientDecodeAndInterpolate)->Unit(benchmark::kMicrosecond);
BENCHMARK(conditionedLink)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
