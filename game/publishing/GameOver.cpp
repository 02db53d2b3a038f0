/*
 * Asks again at every show; without a facade only the log line is written.
 */
#include "game/publishing/GameOver.h"

#include "engine/core/log.h"
#include "game/publishing/AdEmpty.h"

namespace tetrapod {

void GameOver::onEnable() {
    tp::Log::info("游戏结束");
    if (AdEmpty* ad = AdEmpty::Instance) ad->ADShowChaPing();
}

}  // namespace tetrapod
