/*
 * Start hides the object through the reference awake stored, so awake has to run first; on TANVEY
 * it returns before hiding or logging.
 */
#include "game/publishing/plat.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/publishing/AdEmpty.h"

namespace tetrapod {

void plat::awake() { self = &gameObject(); }

void plat::start() {
    if (AdEmpty::platform == AdEmpty::TANVEY) return;
    if (tp::GameObject* o = self.get()) o->hide();
    tp::Log::info("成功设置");
}

}  // namespace tetrapod
