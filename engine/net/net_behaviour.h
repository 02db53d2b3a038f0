#pragma once
// Base of replicated components: the server/client/authority tests, the
// synchronised fields (see sync_field.h), remote calls and the start/stop
// notifications. A component of a replicated object's tree derives from it;
// its place among the tree's replicated components (depth first) names it
// on the wire, so a template must build the same tree on every peer.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/net/net_calls.h"
#include "engine/net/net_identity.h"
#include "engine/net/sync_field.h"
#include "engine/net/transport.h"

namespace tp::net {

class NetworkManager;

class NetworkBehaviour : public Component {
public:
    ~NetworkBehaviour() override;
    // Where this copy runs: on the server (the host's too), on a client (the host's own included).
    bool isServer() const;
    bool isClient() const;
    // This peer's connection owns the object.
    bool hasAuthority() const;
    // The object is this peer's own player object.
    bool isLocalPlayer() const;
    NetId netId() const;
    NetworkIdentity* identity() const { return identity_.get(); }
    NetworkManager* manager() const;
    uint32_t componentIndex() const { return index_; }

    // Notifications, each once per change: the server spawned the object; it
    // reached this client (after the whole initial world, for a late joiner);
    // it is gone from this client; this peer gained or lost authority; it
    // became this peer's player object.
    virtual void onStartServer() {}
    virtual void onStartClient() {}
    virtual void onStopClient() {}
    virtual void onStartAuthority() {}
    virtual void onStopAuthority() {}
    virtual void onStartLocalPlayer() {}
    // A client received new values of the fields `mask` names.
    virtual void onFieldsChanged(uint64_t /*mask*/) {}

    // Client to server, reliable and ordered; the server runs it only when
    // the sender owns the object. On the host it runs at once.
    template <class... A>
    void sendCommand(CallId call, const A&... args) {
        Bytes& b = argsBuffer();
        WireWriter w(b);
        NetCalls::writeArgs(w, args...);
        sendCall(CallKind::Command, call, b);
    }
    // Server to every client (the host's own client included, at once).
    template <class... A>
    void sendToClients(CallId call, const A&... args) {
        Bytes& b = argsBuffer();
        WireWriter w(b);
        NetCalls::writeArgs(w, args...);
        sendCall(CallKind::ClientCall, call, b);
    }

    // Change mask and encodings, used by the manager.
    uint64_t dirtyMask() const { return dirty_; }
    void clearDirty() { dirty_ = 0; }
    size_t fieldCount() const { return fields_.size(); }
    void writeFields(WireWriter& w, uint64_t mask) const;
    // Reads the fields `mask` names; false (the reader failed) on bad input.
    bool readFields(WireReader& r, uint64_t mask);
    uint64_t allFieldsMask() const {
        return fields_.size() >= 64 ? ~uint64_t(0) : (uint64_t(1) << fields_.size()) - 1;
    }

private:
    friend class SyncFieldBase;
    friend class NetworkIdentity;
    int addField(SyncFieldBase* f);
    void fieldChanged(int bit);
    Bytes& argsBuffer();
    void sendCall(CallKind kind, CallId call, const Bytes& args);

    std::vector<SyncFieldBase*> fields_;
    uint64_t dirty_ = 0;
    // A handle, not a pointer: either side may be destroyed first.
    Ref<NetworkIdentity> identity_;
    uint32_t index_ = 0;
};

}  // namespace tp::net
