/*
 * Records where a level's loose objects stand on the first setup() and reuses that record for each
 * later reset. setup() has to come before resetpos(): while gopos is empty the loop moves nothing
 * and only the save points are reset.
 */
#include "game/course/Levels.h"

#include "engine/physics/rigid_body.h"
#include "game/course/SavePoints.h"

namespace tetrapod {

void Levels::setup() {
    if (inited) return;
    inited = true;
    gopos.clear();
    // A missing object still takes a slot, so gopos[i] keeps matching GO[i].
    for (const auto& go : GO) gopos.push_back(go ? go->transform().position() : tp::Vec3{});
}

void Levels::resetpos() {
    for (size_t i = 0; i < GO.size() && i < gopos.size(); ++i) {
        tp::GameObject* go = GO[i].get();
        if (!go) continue;  // destroyed since (a piece that broke off)
        go->transform().setPositionAndRotation(gopos[i], tp::Quat::identity());
        if (auto* body = go->getComponent<tp::RigidBody>()) {
            body->setVelocity(tp::Vec3{});
            body->setAngularVelocity(tp::Vec3{});
        }
    }
    resetallsavepoint();
}

void Levels::resetallsavepoint() {
    tp::GameObject& level = gameObject();
    for (size_t i = 0; i < level.childCount(); ++i)
        if (auto* point = level.child(i)->getComponent<SavePoints>()) point->resetsavepoint();
}

void Levels::reflect(tp::TypeBuilder<Levels>& t) {
    t.name("Levels").field("inited", &Levels::inited);
}

}  // namespace tetrapod
