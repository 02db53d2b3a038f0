/*
 * Turns anchors, pivot, offset and size into a rectangle inside the parent. The two helpers only
 * fill in those fields; localRect does the arithmetic from them and the parent's size.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/game_object.h"

namespace tp {

void RectTransform::place(UiVec2 anchor, UiVec2 position, UiVec2 size) {
    anchorMin = anchorMax = pivot = anchor;
    anchoredPosition = position;
    sizeDelta = size;
}

void RectTransform::stretch(float left, float top, float right, float bottom) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    // Insets of 10 left and 30 right in a parent 100 wide give a size of -40 and an offset of -10,
    // which localRect turns into x 10, width 60.
    sizeDelta = {-(left + right), -(top + bottom)};
    anchoredPosition = {(left - right) * 0.5f, (top - bottom) * 0.5f};
}

UiRect RectTransform::localRect(UiVec2 parent) const {
    float ax0 = anchorMin.x * parent.x, ax1 = anchorMax.x * parent.x;
    float ay0 = anchorMin.y * parent.y, ay1 = anchorMax.y * parent.y;
    float w = ax1 - ax0 + sizeDelta.x, h = ay1 - ay0 + sizeDelta.y;
    // The pivot point is found first and the rectangle hung around it. Placed at anchor x 1,
    // offset -10 and width 50 in a parent 200 wide, it spans 140 to 190.
    float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
    float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
    return {px - w * pivot.x, py - h * pivot.y, w, h};
}

namespace {
float getX(const UiVec2& v) { return v.x; }
float getY(const UiVec2& v) { return v.y; }
}  // namespace

void RectTransform::reflect(TypeBuilder<RectTransform>& t) {
    // Vectors go through the console as x,y,0.
    auto vec = [&](const char* name, UiVec2 RectTransform::*m) {
        t.property<Vec3>(name, [m](const RectTransform& r) { return Vec3{getX(r.*m), getY(r.*m), 0}; },
                         [m](RectTransform& r, Vec3 v) { r.*m = {v.x, v.y}; });
    };
    vec("anchorMin", &RectTransform::anchorMin);
    vec("anchorMax", &RectTransform::anchorMax);
    vec("pivot", &RectTransform::pivot);
    vec("anchoredPosition", &RectTransform::anchoredPosition);
    vec("sizeDelta", &RectTransform::sizeDelta);
    // Read-only; the three slots carry x, y and width, without the height.
    t.property<Vec3>("screenRect", [](const RectTransform& r) { return Vec3{r.screenRect_.x, r.screenRect_.y, r.screenRect_.w}; },
                     nullptr);
}

RectTransform& rectOf(GameObject& obj) {
    if (auto* r = obj.getComponent<RectTransform>()) return *r;
    return *obj.addComponent<RectTransform>();
}

}  // namespace tp
