#pragma once
// A solid or textured rectangle, optionally filled only in part (bars, timers).

#include <memory>

#include "engine/core/reflection.h"
#include "engine/core/ui_draw_list.h"
#include "engine/ui/graphic.h"

namespace tp {

enum class ImageType { Simple, Filled };
// Horizontal fills from the left (origin 0) or right (1); Vertical from the
// bottom (0) or top (1); Radial360 sweeps clockwise from the top.
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
public:
    std::shared_ptr<UiTexture> texture;  // null: solid colour
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float f);  // clamped to 0..1

    void populate(UiDrawBuilder& out, const UiRect& screen, UiColor mul, float pixelsPerUnit) override;
    static void reflect(TypeBuilder<Image>& t);

private:
    float fillAmount_ = 1;
};

}  // namespace tp
