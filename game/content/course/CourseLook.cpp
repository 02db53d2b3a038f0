/*
 * Polls the level controller on each update and, when its level differs from the one last applied,
 * copies that row's look into the render settings and its first light into the shared sun.
 */
#include "game/content/course/CourseLook.h"

#include "engine/core/game_object.h"
#include "game/content/levels/LevelBuilder.h"
#include "game/content/levels/LevelTable.h"
#include "game/course/LevelControl.h"

namespace tetrapod {

void CourseLook::update() {
    const LevelControl* lc = LevelControl::Instance.get();
    if (!lc || lc->level == shown_ || lc->level < 0 || lc->level >= static_cast<int>(rows.size())) return;
    // Recorded before the sun is touched, so a row without lights keeps the previous sun and is
    // not applied again on every update.
    shown_ = lc->level;
    const LevelRow& row = *rows[size_t(shown_)];
    applyLevelLook(gameObject().world(), row);
    tp::Light* light = sun.get();
    if (!light || row.lights.empty()) return;
    const LevelLight& l = row.lights.front();
    light->gameObject().transform().setRotation(l.rotation == tp::Vec3::zero() ? tp::Quat::identity()
                                                                               : tp::Quat::euler(l.rotation));
    light->color = l.color;
    light->intensity = l.intensity;
    light->shadows = l.shadows;
}

}  // namespace tetrapod
