/*
 * Ties a locked widget to a stored preference through a reward offer. awake() settles the key and
 * hooks the button, a tap passes AdEmpty an action that writes 1 under that key, and update()
 * notices the value and hides the overlay. The overlay and the reward share nothing but the key,
 * so the order in which they end does not matter.
 */
#include "game/publishing/ADButton.h"

#include <cstdio>
#include <random>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/selectable.h"
#include "game/publishing/AdEmpty.h"

namespace tetrapod {

std::string ADButton::newGuid() {
    // Not the world's seeded source: a seeded run must still get a fresh key.
    static std::random_device device;
    std::uniform_int_distribution<unsigned> byte(0, 255);
    unsigned char b[16];
    for (auto& x : b) x = static_cast<unsigned char>(byte(device));
    // Keeps the low four bits and sets the high four to 4: 0xB7 becomes 0x47.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    // Forces the top two bits to 10, the standard variant, so 0xFF becomes 0xBF and this group
    // starts with 8, 9, a or b.
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    // 32 hex digits, 4 hyphens and the closing zero make 37.
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

void ADButton::awake() {
    if (auto* button = gameObject().getComponent<tp::Button>()) {
        // The listener holds a Ref rather than a bare pointer, so a tap after this component is
        // gone does nothing.
        tp::Ref<ADButton> self(this);
        button->onClick.addListener([self] {
            if (ADButton* b = self.get()) b->UnlockRewardAD();
        });
    }
    switch (adKeyType) {
        case AdKeyType::Guid: key = newGuid(); break;
        case AdKeyType::ParentName:
            if (tp::GameObject* parent = gameObject().parent()) key = parent->name();
            break;
        case AdKeyType::Input: break;
    }
}

namespace {

// The widget the overlay covers: a selectable on its parent.
tp::Selectable* covered(tp::GameObject& overlay) {
    tp::GameObject* parent = overlay.parent();
    return parent ? parent->getComponent<tp::Selectable>() : nullptr;
}

}  // namespace

void ADButton::onEnable() {
    if (tp::Selectable* s = covered(gameObject())) s->setInteractable(false);
}

void ADButton::onDisable() {
    if (tp::Selectable* s = covered(gameObject())) s->setInteractable(true);
}

// Polls the store, so overlays with the same key all open after one reward. An empty key never
// counts as unlocked.
void ADButton::update() {
    if (!key.empty() && tp::Prefs::getInt(key) == 1) gameObject().hide();
}

void ADButton::UnlockRewardAD() {
    AdEmpty* ad = AdEmpty::Instance;
    if (!ad) return;
    // The reward may come after this overlay is gone: it keeps only the key.
    std::string unlocked = key;
    // The action can run before this call returns, when AdEmpty has no ads to play.
    ad->ShowRewardPanel(kOfferText, [unlocked] {
        tp::Log::info("解锁");
        if (!unlocked.empty()) tp::Prefs::setInt(unlocked, 1);
    });
}

void ADButton::reflect(tp::TypeBuilder<ADButton>& t) {
    t.field("key", &ADButton::key).field("adKeyType", &ADButton::adKeyType).method("UnlockRewardAD", &ADButton::UnlockRewardAD);
}

}  // namespace tetrapod
