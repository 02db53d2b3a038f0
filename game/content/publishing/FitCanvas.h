#pragma once
// Keeps a canvas's whole reference area on screen in either orientation: it
// matches the screen's width when the screen is narrower than the reference
// (a phone held upright), its height otherwise, so a panel laid out for
// landscape still fits a portrait screen.

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace tetrapod {

class FitCanvas : public tp::Component {
public:
    void start() override { fit(); }
    void lateUpdate() override { fit(); }
    static void reflect(tp::TypeBuilder<FitCanvas>&) {}

private:
    void fit();
};

}  // namespace tetrapod
