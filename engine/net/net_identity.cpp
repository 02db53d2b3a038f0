/*
 * Links a replicated object's components to its identity and relays their changes and the object's
 * end to the manager. Collecting numbers the components in tree order, and those numbers address
 * them on the wire.
 */
#include "engine/net/net_identity.h"

#include "engine/core/game_object.h"
#include "engine/net/net_behaviour.h"
#include "engine/net/net_manager.h"

namespace tp::net {

bool NetworkIdentity::hasAuthority() const {
    return client_ && owner_ != kNoConnection && owner_ == localConnection_;
}

NetworkManager* NetworkIdentity::manager() const { return manager_.get(); }

void NetworkIdentity::collectBehaviours() {
    behaviours_ = gameObject().getComponentsInChildren<NetworkBehaviour>(true);
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        behaviours_[i]->identity_ = this;
        behaviours_[i]->index_ = uint32_t(i);
    }
}

void NetworkIdentity::markDirty() {
    // One queue entry per object until the manager flushes it, however many components change.
    if (dirtyQueued_ || !spawned()) return;
    if (NetworkManager* m = manager()) {
        dirtyQueued_ = true;
        m->identityDirty(*this);
    }
}

void NetworkIdentity::onDestroy() {
    if (NetworkManager* m = manager()) m->identityGone(*this);
    for (NetworkBehaviour* b : behaviours_)
        if (b) b->identity_ = nullptr;
    behaviours_.clear();
}

}  // namespace tp::net
