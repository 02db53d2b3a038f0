#pragma once
// A challenge's name on screen, held over its piece: each frame the label is
// placed where the piece (raised by `lift`) appears in the main camera, and
// left blank while the piece is hidden, behind the camera, nearer than `nearest` (the
// chair is passing it and the name would sit on the chair) or farther than `range`.
// A rebindable action's name in braces ("{LBF}") shows as the key it answers
// to now, so a label that names keys follows the player's rebinding.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/reflection.h"

namespace tp {
class Canvas;
class GameObject;
class Text;
}  // namespace tp

namespace tetrapod {

class ChallengeLabel : public tp::Component {
public:
    tp::Ref<tp::GameObject> target;
    tp::Ref<tp::Canvas> canvas;  // the canvas the label lies on (its units)
    std::string label;
    float lift = 0.6f;           // metres above the piece's centre
    float nearest = 4;           // metres from the camera
    float range = 40;

    void awake() override;
    void lateUpdate() override;

    static void reflect(tp::TypeBuilder<ChallengeLabel>& t) { t.name("ChallengeLabel"); }
    // `text` with every "{ACTION}" of a rebindable chair action replaced by its
    // current key; other braces stay as they are.
    static std::string withKeys(const std::string& text);
    // The same with the keys named by `keyLabel(key number)`.
    static std::string withKeys(const std::string& text, const std::function<std::string(int)>& keyLabel);

private:
    tp::Ref<tp::Text> text_;
    // The label with its keys filled in, and the stored key overrides it was
    // made from: made anew only when the player rebinds.
    std::string withKeys_;
    std::optional<std::vector<std::string>> keysFrom_;
    bool keysMade_ = false;
};

}  // namespace tetrapod
