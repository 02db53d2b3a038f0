#pragma once
// The standard encodings of the value types fields, calls and messages carry.
// A type of the game's own joins by declaring writeValue/readValue overloads
// in its namespace (found by argument-dependent lookup).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/net/wire.h"

namespace tp::net {

// Longest text a field, call or message carries unless it names its own limit.
constexpr size_t kMaxText = 1024;
// Most entries in a list of texts.
constexpr size_t kMaxListEntries = 1024;

struct NetColor {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const NetColor&) const = default;
};

inline void writeValue(WireWriter& w, int32_t v) { w.svarint(v); }
inline void readValue(WireReader& r, int32_t& v) { v = r.svarint32(); }
inline void writeValue(WireWriter& w, uint32_t v) { w.varint(v); }
inline void readValue(WireReader& r, uint32_t& v) { v = r.varint32(); }
inline void writeValue(WireWriter& w, uint64_t v) { w.u64(v); }
inline void readValue(WireReader& r, uint64_t& v) { v = r.u64(); }
inline void writeValue(WireWriter& w, float v) { w.f32(v); }
inline void readValue(WireReader& r, float& v) { v = r.f32(); }
inline void writeValue(WireWriter& w, bool v) { w.flag(v); }
inline void readValue(WireReader& r, bool& v) { v = r.flag(); }
inline void writeValue(WireWriter& w, const std::string& v) { w.text(v); }
inline void readValue(WireReader& r, std::string& v) { v = r.text(kMaxText); }
inline void writeValue(WireWriter& w, const Vec3& v) {
    w.f32(v.x);
    w.f32(v.y);
    w.f32(v.z);
}
inline void readValue(WireReader& r, Vec3& v) {
    v.x = r.f32();
    v.y = r.f32();
    v.z = r.f32();
}
inline void writeValue(WireWriter& w, const Quat& q) {
    w.f32(q.x);
    w.f32(q.y);
    w.f32(q.z);
    w.f32(q.w);
}
inline void readValue(WireReader& r, Quat& q) {
    q.x = r.f32();
    q.y = r.f32();
    q.z = r.f32();
    q.w = r.f32();
}
inline void writeValue(WireWriter& w, const NetColor& c) {
    w.f32(c.r);
    w.f32(c.g);
    w.f32(c.b);
    w.f32(c.a);
}
inline void readValue(WireReader& r, NetColor& c) {
    c.r = r.f32();
    c.g = r.f32();
    c.b = r.f32();
    c.a = r.f32();
}
inline void writeValue(WireWriter& w, const std::vector<std::string>& list) {
    w.varint(list.size());
    for (const auto& s : list) w.text(s);
}
inline void readValue(WireReader& r, std::vector<std::string>& list) {
    list.clear();
    size_t n = r.count(kMaxListEntries);
    for (size_t i = 0; i < n && r.ok(); ++i) list.push_back(r.text(kMaxText));
}

// Whether every reader will take the value: texts and lists within their
// limits (a writer that sent more would have the whole message refused).
template <class T>
bool withinLimits(const T&) {
    return true;
}
inline bool withinLimits(const std::string& s) { return s.size() <= kMaxText; }
inline bool withinLimits(const std::vector<std::string>& list) {
    if (list.size() > kMaxListEntries) return false;
    for (const auto& s : list)
        if (s.size() > kMaxText) return false;
    return true;
}

// The encoded bytes of a value, for signatures and tests.
template <class T>
Bytes encodeValue(const T& v) {
    Bytes out;
    WireWriter w(out);
    writeValue(w, v);
    return out;
}

}  // namespace tp::net
