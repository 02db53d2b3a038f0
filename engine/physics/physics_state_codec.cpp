// Snapshots as bytes.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/physics/physics_state.h"

namespace tp {

namespace {

constexpr char kMagic[4] = {'T', 'P', 'P', 'S'};
// decodePhysicsState accepts this number alone, so any change to the order or size of the encoded
// fields needs a new one.
constexpr uint32_t kVersion = 1;

// FNV-1a over little-endian 64-bit words (the tail byte by byte): a byte-wise
// pass is bound by one multiply per byte.
uint64_t checksum(const uint8_t* p, size_t n) {
    uint64_t h = 1469598103934665603ull;
    size_t i = 0;
    // Stops once fewer than eight bytes remain: 20 bytes make two words and leave four for the
    // tail loop.
    for (; i + 8 <= n; i += 8) {
        uint64_t w = 0;
        // Building the word by shifts, rather than copying memory, gives the same sum on machines
        // of either byte order.
        for (int k = 0; k < 8; ++k) w |= uint64_t(p[i + size_t(k)]) << (8 * k);
        h = (h ^ w) * 1099511628211ull;
    }
    for (; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Appends to one growing buffer. Larger values are all broken down into the integer writers, so
// byte order is decided there and nowhere else. Reader mirrors each method and must stay in step
// with it.
class Writer {
public:
    std::vector<uint8_t> out;
    void u8(uint8_t v) { out.push_back(v); }
    void u32(uint32_t v) {
        // The low byte goes first: 0x01020304 is stored as 04 03 02 01.
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    }
    void u64(uint64_t v) {
        for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
    }
    void f32(float v) {
        uint32_t bits;
        // Copies the bit pattern, so negative zero and NaN bits survive the round trip.
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    template <size_t N>
    void floats(const std::array<float, N>& a) {
        for (float v : a) f32(v);
    }
    void vec(Vec3 v) { floats(std::array<float, 3>{v.x, v.y, v.z}); }
    void quat(Quat q) { floats(std::array<float, 4>{q.x, q.y, q.z, q.w}); }
    // A byte count and then the characters, with no terminator: "ab" takes six bytes, 2 0 0 0 and
    // the two letters.
    void text(const std::string& s) {
        u32(uint32_t(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    void limit(const SoftJointLimit& l) { floats(std::array<float, 3>{l.limit, l.bounciness, l.contactDistance}); }
    void drive(const JointDrive& d) { floats(std::array<float, 3>{d.positionSpring, d.positionDamper, d.maximumForce}); }
};

// Carries a decoding failure from any depth of Reader up to the catch in decodePhysicsState, which
// turns it into the error text.
struct Bad : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A cursor over bytes it doesn't own, so the buffer must outlive it. Each read asks need() for
// room before it touches the data, and a short buffer ends in a Bad.
class Reader {
public:
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    // at_ moves only after need() has passed, so it can't exceed n_ and the subtraction can't
    // wrap.
    size_t left() const { return n_ - at_; }
    void need(size_t k, const char* what) {
        // Compares with the bytes left instead of adding to at_, which a huge k could overflow.
        // The offset in the message counts from this Reader's start; in decodePhysicsState that is
        // just after the magic.
        if (left() < k) throw Bad(std::string("truncated at byte ") + std::to_string(at_) + " (" + what + ")");
    }
    uint8_t u8(const char* what) {
        need(1, what);
        return p_[at_++];
    }
    uint32_t u32(const char* what) {
        need(4, what);
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(p_[at_++]) << (8 * i);
        return v;
    }
    uint64_t u64(const char* what) {
        need(8, what);
        uint64_t v = 0;
        // Each byte is widened before the shift, since a plain int can't be shifted by up to 56
        // bits.
        for (int i = 0; i < 8; ++i) v |= uint64_t(p_[at_++]) << (8 * i);
        return v;
    }
    float f32(const char* what) {
        uint32_t bits = u32(what);
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    template <size_t N>
    void floats(std::array<float, N>& a, const char* what) {
        for (float& v : a) v = f32(what);
    }
    Vec3 vec(const char* what) {
        std::array<float, 3> a;
        floats(a, what);
        return {a[0], a[1], a[2]};
    }
    Quat quat(const char* what) {
        std::array<float, 4> a;
        floats(a, what);
        return {a[0], a[1], a[2], a[3]};
    }
    std::string text(const char* what) {
        uint32_t k = u32(what);
        // Checked before the string is built, so a damaged length of four billion throws instead
        // of allocating.
        need(k, what);
        std::string s(reinterpret_cast<const char*>(p_ + at_), k);
        at_ += k;
        return s;
    }
    // A count of records at least `minBytes` each: more than the bytes left could hold is damage.
    size_t count(size_t minBytes, const char* what) {
        uint32_t k = u32(what);
        // The product is taken in 64 bits so that it can't wrap. Five shapes need at least 5 * 13
        // = 65 bytes, so with 60 left the count is refused before the caller resizes anything.
        if (uint64_t(k) * minBytes > left())
            throw Bad(std::string(what) + ": " + std::to_string(k) + " records cannot fit in the " +
                      std::to_string(left()) + " bytes left");
        return k;
    }
    SoftJointLimit limit(const char* what) {
        SoftJointLimit l;
        l.limit = f32(what);
        l.bounciness = f32(what);
        l.contactDistance = f32(what);
        return l;
    }
    JointDrive drive(const char* what) {
        JointDrive d;
        d.positionSpring = f32(what);
        d.positionDamper = f32(what);
        d.maximumForce = f32(what);
        return d;
    }

private:
    const uint8_t* p_;
    size_t n_, at_ = 0;
};

// Smallest encoded sizes, for the count checks.
constexpr size_t kMinBody = 4 + 12 * 4 * 2 + 3 * 4 * 4 + 6 * 4 + 1 + 3 * 4 + 4 * 4;
// 243 bytes: an empty path's length, the flag, frames, motions, limits, target rotation, three
// target vectors, drives and speed cap. Keep it in step with the encoder: too large a value would
// refuse good snapshots, too small a one loosens the count check.
constexpr size_t kMinJoint = 4 + 1 + 14 * 4 + 6 + 5 * 12 + 4 * 4 + 3 * 12 + 5 * 12 + 4;
constexpr size_t kMinShape = 1 + 12;

}  // namespace

// The order of writes here is the format; decodePhysicsState must read the same fields in the same
// order.
std::vector<uint8_t> encodePhysicsState(const PhysicsState& s) {
    Writer w;
    // Only an estimate to avoid regrowth: each body gets its minimum, 96 bytes for two glide poses
    // and 64 for its path. Longer paths just make the buffer grow.
    w.out.reserve(64 + s.bodies.size() * (kMinBody + 96 + 64) + s.joints.size() * (kMinJoint + 64) +
                  s.colliders.size() * kMinShape + s.touching.size() * 8);
    for (char c : kMagic) w.u8(uint8_t(c));
    w.u32(kVersion);
    w.u64(s.steps);
    w.u32(uint32_t(s.bodies.size()));
    for (const auto& b : s.bodies) {
        w.text(b.path);
        w.floats(b.pose);
        w.floats(b.interpolationPose);
        w.floats(b.linear);
        w.floats(b.angular);
        w.floats(b.interpolationLinear);
        w.floats(b.interpolationAngular);
        w.vec(b.force);
        w.vec(b.torque);
        w.u8(b.gliding ? 1 : 0);
        // Two poses of 48 bytes each, present only when the flag just written is 1; the decoder
        // branches on that same flag.
        if (b.gliding) {
            w.floats(b.glideFrom);
            w.floats(b.glideTo);
        }
        w.vec(b.localPosition);
        w.quat(b.localRotation);
    }
    w.u32(uint32_t(s.joints.size()));
    for (const auto& j : s.joints) {
        w.text(j.path);
        w.u8(j.simulated ? 1 : 0);
        // Written even for a joint that isn't simulated, so a joint record varies in length only
        // with its path.
        w.floats(j.frames);
        for (JointMotion m : j.motions) w.u8(uint8_t(m));
        for (const SoftJointLimit* l : {&j.linearLimit, &j.lowAngularXLimit, &j.highAngularXLimit, &j.angularYLimit,
                                        &j.angularZLimit})
            w.limit(*l);
        w.quat(j.targetRotation);
        w.vec(j.targetAngularVelocity);
        w.vec(j.targetPosition);
        w.vec(j.targetVelocity);
        for (const JointDrive& d : j.drives) w.drive(d);
        w.f32(j.maxDriveSpeed);
    }
    w.u32(uint32_t(s.colliders.size()));
    for (const auto& c : s.colliders) {
        w.u8(uint8_t(c.kind));
        w.vec(c.size);
    }
    w.u32(uint32_t(s.touching.size()));
    for (const auto& [a, b] : s.touching) {
        w.u32(a);
        w.u32(b);
    }
    // The sum is computed before u64 appends it, so it covers everything from the magic on but not
    // itself.
    w.u64(checksum(w.out.data(), w.out.size()));
    // out is a member, so without the move the return would copy the whole buffer.
    return std::move(w.out);
}

bool decodePhysicsState(const uint8_t* data, size_t size, PhysicsState& out, std::string& error) {
    try {
        // Magic, version and checksum take 4 + 4 + 8 bytes. With fewer, size - 8 or size - 12
        // below could wrap around.
        if (size < 16) throw Bad("too short for a physics snapshot (" + std::to_string(size) + " bytes)");
        if (std::memcmp(data, kMagic, 4) != 0) throw Bad("not a physics snapshot");
        // Tested before any field is parsed; the later checks deal with bytes whose sum matches
        // but whose values are out of range.
        if (checksum(data, size - 8) != Reader(data + size - 8, 8).u64("checksum"))
            throw Bad("checksum mismatch: the snapshot is damaged or cut short");
        // Skips the 4 magic bytes and leaves off the 8 of the checksum: a 100-byte snapshot gives
        // 88 bytes starting at byte 4.
        Reader r(data + 4, size - 12);
        uint32_t version = r.u32("version");
        if (version != kVersion)
            throw Bad("snapshot version " + std::to_string(version) + ", this build reads " + std::to_string(kVersion));
        PhysicsState s;
        s.steps = r.u64("step count");
        s.bodies.resize(r.count(kMinBody, "bodies"));
        for (auto& b : s.bodies) {
            b.path = r.text("body path");
            r.floats(b.pose, "body pose");
            r.floats(b.interpolationPose, "body pose");
            r.floats(b.linear, "body velocity");
            r.floats(b.angular, "body velocity");
            r.floats(b.interpolationLinear, "body velocity");
            r.floats(b.interpolationAngular, "body velocity");
            b.force = r.vec("body force");
            b.torque = r.vec("body torque");
            uint8_t gliding = r.u8("kinematic glide");
            if (gliding > 1) throw Bad("body '" + b.path + "': bad glide flag");
            b.gliding = gliding == 1;
            if (b.gliding) {
                r.floats(b.glideFrom, "kinematic glide");
                r.floats(b.glideTo, "kinematic glide");
            }
            b.localPosition = r.vec("object pose");
            b.localRotation = r.quat("object pose");
        }
        s.joints.resize(r.count(kMinJoint, "joints"));
        for (auto& j : s.joints) {
            j.path = r.text("joint path");
            uint8_t simulated = r.u8("joint flag");
            if (simulated > 1) throw Bad("joint '" + j.path + "': bad simulated flag");
            j.simulated = simulated == 1;
            r.floats(j.frames, "joint frames");
            for (JointMotion& m : j.motions) {
                uint8_t v = r.u8("joint motion");
                // Free is taken as the highest motion, so an enumerator added after it would be
                // refused until this test changes. The collider kind test below depends on Mesh in
                // the same way.
                if (v > uint8_t(JointMotion::Free)) throw Bad("joint '" + j.path + "': bad motion " + std::to_string(v));
                m = JointMotion(v);
            }
            for (SoftJointLimit* l : {&j.linearLimit, &j.lowAngularXLimit, &j.highAngularXLimit, &j.angularYLimit,
                                      &j.angularZLimit})
                *l = r.limit("joint limit");
            j.targetRotation = r.quat("joint target");
            j.targetAngularVelocity = r.vec("joint target");
            j.targetPosition = r.vec("joint target");
            j.targetVelocity = r.vec("joint target");
            for (JointDrive& d : j.drives) d = r.drive("joint drive");
            j.maxDriveSpeed = r.f32("joint speed cap");
        }
        s.colliders.resize(r.count(kMinShape, "colliders"));
        for (auto& c : s.colliders) {
            uint8_t kind = r.u8("collider kind");
            if (kind > uint8_t(Collider::Kind::Mesh)) throw Bad("bad collider kind " + std::to_string(kind));
            c.kind = Collider::Kind(kind);
            c.size = r.vec("collider size");
        }
        s.touching.resize(r.count(8, "touching pairs"));
        for (auto& [a, b] : s.touching) {
            a = r.u32("touching pair");
            b = r.u32("touching pair");
            // Needs the collider list already read, which is why the pairs come last in the
            // format. With three colliders, index 2 passes and 3 is refused.
            if (a >= s.colliders.size() || b >= s.colliders.size())
                throw Bad("touching pair names collider " + std::to_string(std::max(a, b)) + " of " +
                          std::to_string(s.colliders.size()));
        }
        // A matching checksum doesn't rule out surplus bytes in front of it, so the fields must
        // use up everything.
        if (r.left() != 0) throw Bad(std::to_string(r.left()) + " bytes after the snapshot");
        // The fields were gathered in a local, so a throw at any point above never reaches out.
        out = std::move(s);
        return true;
    } catch (const Bad& e) {
        error = e.what();
        return false;
    }
}

}  // namespace tp
