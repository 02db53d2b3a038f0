/*
 * Connects synchronised fields to the component that owns them. Construction registers the field
 * and stores the bit it was given; an assignment that alters the value reports that bit to the
 * owner through changed(). read() stores what came over the wire without reporting it, so received
 * state does not mark the field as changed.
 */
#include "engine/net/sync_field.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/net/net_behaviour.h"
#include "engine/net/net_identity.h"
#include "engine/net/net_manager.h"

namespace tp::net {

SyncFieldBase::SyncFieldBase(NetworkBehaviour* owner) : owner_(owner), bit_(owner->addField(this)) {}

void SyncFieldBase::changed() {
    if (bit_ >= 0) owner_->fieldChanged(bit_);
}

void SyncFieldBase::refuseOverLimit() {
    Log::error("net: a value over the wire's text or list limits; the field keeps its value");
}

SyncText::SyncText(NetworkBehaviour* owner, size_t maxBytes, std::string initial)
    : SyncFieldBase(owner), max_(maxBytes), value_(std::move(initial)) {
    // Unlike an assignment, a long initial text is cut to the limit, not refused.
    if (value_.size() > max_) value_.resize(max_);
}

SyncText& SyncText::operator=(const std::string& v) {
    if (v.size() > max_) {
        Log::error("net: a text of " + std::to_string(v.size()) + " bytes is over its field's limit of " +
                   std::to_string(max_) + "; the field keeps its value");
        return *this;
    }
    if (v != value_) {
        value_ = v;
        changed();
    }
    return *this;
}

void SyncText::read(WireReader& r) {
    // Read into a temporary first, so a failed read leaves the old text in place.
    std::string v = r.text(max_);
    if (r.ok()) value_ = std::move(v);
}

SyncRef& SyncRef::operator=(GameObject* obj) {
    NetworkIdentity* id = obj ? obj->getComponent<NetworkIdentity>() : nullptr;
    return setId(id ? id->netId() : 0);
}

SyncRef& SyncRef::setId(NetId id) {
    if (id != id_) {
        id_ = id;
        changed();
    }
    return *this;
}

GameObject* SyncRef::get() const {
    if (id_ == 0) return nullptr;
    // Looked up anew on each call, so no pointer is kept that could outlive the object.
    NetworkManager* m = owner_->manager();
    NetworkIdentity* target = m ? m->find(id_) : nullptr;
    return target ? &target->gameObject() : nullptr;
}

}  // namespace tp::net
