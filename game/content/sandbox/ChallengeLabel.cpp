/*
 * Moves a text over a target in screen space after the frame's updates, blanking it when the
 * target can't be shown. Key names in the label are filled in through withKeys() and kept until
 * the stored remapping changes.
 */
#include "game/content/sandbox/ChallengeLabel.h"

#include <algorithm>

#include "engine/core/application.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/chair/ChairControl.h"
#include "game/chair/KeyRebinding.h"
#include "game/menu/PlayerDataControl.h"

namespace tetrapod {

void ChallengeLabel::awake() { text_ = gameObject().getComponent<tp::Text>(); }

void ChallengeLabel::lateUpdate() {
    tp::Text* text = text_.get();
    if (!text) return;
    tp::Camera* cam = tp::Camera::main(world());
    tp::GameObject* piece = target.get();
    const tp::Canvas* c = canvas.get();
    // At least 1, so a zero-sized screen reaches neither the projection nor the canvas scale.
    const int w = std::max(1, tp::Screen::width()), h = std::max(1, tp::Screen::height());
    bool shown = false;
    if (cam && piece && c && piece->activeInHierarchy()) {
        const tp::Vec3 at = piece->transform().position() + tp::Vec3{0, lift, 0};
        const tp::Vec3 screen = cam->worldToScreenPoint(at, w, h);
        shown = screen.z > nearest && screen.z < range;
        if (shown) {
            const float scale = c->scaleFor(w, h);
            // From pixels to canvas units: at scale 1.5, pixel 960 becomes 640.
            tp::rectOf(gameObject()).anchoredPosition = {screen.x / scale, screen.y / scale};
        }
    }
    if (!shown) {
        if (!text->text().empty()) text->setText({});
        return;
    }
    if (label.find('{') == std::string::npos) {
        if (text->text() != label) text->setText(label);
        return;
    }
    const auto& keys = PlayerDataControl::playerdata.remapping;
    // The flag forces the first fill, whatever the stored remapping holds.
    if (!keysMade_ || keys != keysFrom_) {
        withKeys_ = withKeys(label);
        keysFrom_ = keys;
        keysMade_ = true;
    }
    if (text->text() != withKeys_) text->setText(withKeys_);
}

std::string ChallengeLabel::withKeys(const std::string& text) {
    return withKeys(text, [](int key) { return KeyRebinding::currentKeyLabel(key); });
}

std::string ChallengeLabel::withKeys(const std::string& text, const std::function<std::string(int)>& keyLabel) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        // Without an opening brace, close is npos too, so one test ends the loop for both a
        // missing and an unclosed brace.
        const size_t open = text.find('{', at), close = open == std::string::npos ? open : text.find('}', open);
        if (close == std::string::npos) break;
        out.append(text, at, open - at);
        const std::string name = text.substr(open + 1, close - open - 1);
        const auto& names = ChairControl::keyActionNames();
        const auto it = std::find(names.begin(), names.end(), name);
        // The name's place in the list is the key number: "{LBB}" asks keyLabel for 4. An unknown
        // name is copied with its braces.
        out += it == names.end() ? text.substr(open, close - open + 1)
                                 : keyLabel(int(it - names.begin()));
        at = close + 1;
    }
    // The rest after the last pair, including an unclosed brace, is copied as it stands.
    out.append(text, std::min(at, text.size()), std::string::npos);
    return out;
}

}  // namespace tetrapod
