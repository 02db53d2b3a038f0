#pragma once
// The privacy information panel's object, made once with the ad facade:
// `ExtraInfoPanel` (the three lists, the host's privacy-policy page, close)
// and `ShowInfoPanel` (the reader: a masked text with a scroll bar, back),
// both hidden until a privacy button opens the list menu.

namespace tp {
class GameObject;
class World;
}

namespace tetrapod {

struct ExtraInfoTemplate {
    static tp::GameObject* create(tp::World& world);
};

}  // namespace tetrapod
