#pragma once
// Synchronised fields: members of a replicated component that the server
// writes and every client copies. Each takes the next bit of its component's
// 64-bit change mask in declaration order; an assignment that changes the
// value sets the bit. Full state carries every field in order, a delta the
// mask and the changed fields in order. Assignments on a client change only
// that client's copy.

#include <cstdint>
#include <string>
#include <utility>

#include "engine/net/wire_values.h"

namespace tp {
class GameObject;
}

namespace tp::net {

class NetworkBehaviour;
using NetId = uint32_t;

class SyncFieldBase {
public:
    explicit SyncFieldBase(NetworkBehaviour* owner);
    virtual ~SyncFieldBase() = default;
    SyncFieldBase(const SyncFieldBase&) = delete;
    SyncFieldBase& operator=(const SyncFieldBase&) = delete;

    virtual void write(WireWriter& w) const = 0;
    virtual void read(WireReader& r) = 0;
    int bit() const { return bit_; }

protected:
    void changed();
    static void refuseOverLimit();
    NetworkBehaviour* owner_;
    int bit_;
};

template <class T>
class SyncVar final : public SyncFieldBase {
public:
    explicit SyncVar(NetworkBehaviour* owner, T initial = T{}) : SyncFieldBase(owner), value_(std::move(initial)) {}
    SyncVar& operator=(const T& v) {
        if (!withinLimits(v)) {
            refuseOverLimit();
            return *this;
        }
        if (!(value_ == v)) {
            value_ = v;
            changed();
        }
        return *this;
    }
    operator const T&() const { return value_; }
    const T& get() const { return value_; }
    void write(WireWriter& w) const override { writeValue(w, value_); }
    void read(WireReader& r) override {
        T v{};
        readValue(r, v);
        if (r.ok()) value_ = std::move(v);
    }

private:
    T value_;
};

// A text with a length limit of its own: a longer assignment is refused with
// a log line and the field keeps its value; the reader refuses it too.
class SyncText final : public SyncFieldBase {
public:
    SyncText(NetworkBehaviour* owner, size_t maxBytes, std::string initial = {});
    SyncText& operator=(const std::string& v);
    operator const std::string&() const { return value_; }
    const std::string& get() const { return value_; }
    size_t maxBytes() const { return max_; }
    void write(WireWriter& w) const override { w.text(value_); }
    void read(WireReader& r) override;

private:
    size_t max_;
    std::string value_;
};

// A reference to a replicated object, carried as its network id. get() is
// the local copy of that object, or null while it is unknown here (not yet
// spawned, destroyed, or never replicated), so a late joiner's references
// resolve as soon as their targets arrive.
class SyncRef final : public SyncFieldBase {
public:
    explicit SyncRef(NetworkBehaviour* owner) : SyncFieldBase(owner) {}
    // Server: refers to `obj` (an object without a network id counts as none).
    SyncRef& operator=(GameObject* obj);
    SyncRef& operator=(std::nullptr_t) { return setId(0); }
    SyncRef& setId(NetId id);
    GameObject* get() const;
    explicit operator bool() const { return get() != nullptr; }
    NetId id() const { return id_; }
    void write(WireWriter& w) const override { w.varint(id_); }
    void read(WireReader& r) override {
        NetId v = r.varint32();
        if (r.ok()) id_ = v;
    }

private:
    NetId id_ = 0;
};

}  // namespace tp::net
