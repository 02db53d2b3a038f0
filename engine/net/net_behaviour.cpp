/*
 * Implements the component side of replication. The role tests ask the identity, and without one
 * they answer false, zero or null. A changed field sets its bit in the dirty mask, and on the
 * server the first bit set queues the object through the identity; the manager later writes the
 * masked fields and clears the mask. A remote call is encoded into a shared buffer and handed to
 * the manager.
 */
#include "engine/net/net_behaviour.h"

#include "engine/core/log.h"
#include "engine/net/net_identity.h"
#include "engine/net/net_manager.h"

namespace tp::net {

NetworkBehaviour::~NetworkBehaviour() {
    // A component destroyed before its object's identity leaves a gap, not a dangling entry.
    if (NetworkIdentity* id = identity_.get())
        if (index_ < id->behaviours_.size() && id->behaviours_[index_] == this) id->behaviours_[index_] = nullptr;
}

bool NetworkBehaviour::isServer() const { return identity_ && identity_->isServer(); }
bool NetworkBehaviour::isClient() const { return identity_ && identity_->isClient(); }
bool NetworkBehaviour::hasAuthority() const { return identity_ && identity_->hasAuthority(); }
bool NetworkBehaviour::isLocalPlayer() const { return identity_ && identity_->isLocalPlayer(); }
NetId NetworkBehaviour::netId() const { return identity_ ? identity_->netId() : 0; }
NetworkManager* NetworkBehaviour::manager() const { return identity_ ? identity_->manager() : nullptr; }

// The index returned is the field's bit in the change masks, so fields must register in the same
// order on both peers.
int NetworkBehaviour::addField(SyncFieldBase* f) {
    if (fields_.size() >= 64) {
        Log::error("net: a replicated component has more than 64 synchronised fields; the rest are not replicated");
        return -1;
    }
    fields_.push_back(f);
    return int(fields_.size() - 1);
}

void NetworkBehaviour::fieldChanged(int bit) {
    bool was = dirty_ != 0;
    dirty_ |= uint64_t(1) << bit;
    if (!was && identity_ && identity_->isServer()) identity_->markDirty();
}

void NetworkBehaviour::writeFields(WireWriter& w, uint64_t mask) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (mask & (uint64_t(1) << i)) fields_[i]->write(w);
}

bool NetworkBehaviour::readFields(WireReader& r, uint64_t mask) {
    // With three fields allFieldsMask() is 7, so a mask of 9 leaves bit 3 over and is refused
    // before any field is read.
    if (mask & ~allFieldsMask()) {
        r.fail("change mask names fields the component does not have");
        return false;
    }
    for (size_t i = 0; i < fields_.size() && r.ok(); ++i)
        if (mask & (uint64_t(1) << i)) fields_[i]->read(r);
    return r.ok();
}

Bytes& NetworkBehaviour::argsBuffer() {
    NetworkManager* m = manager();
    static thread_local Bytes detached;  // a component not spawned: the send below refuses
    Bytes& b = m ? m->argsScratch() : detached;
    // The manager's components share this buffer, so an encoded call must be sent before the next
    // is begun.
    b.clear();
    return b;
}

void NetworkBehaviour::sendCall(CallKind kind, CallId call, const Bytes& args) {
    NetworkManager* m = manager();
    if (!m || !identity_->spawned()) {
        Log::error("net: a call from a component whose object is not spawned is not sent");
        return;
    }
    m->sendCall(*this, kind, call, args);
}

}  // namespace tp::net
