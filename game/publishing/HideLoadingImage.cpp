/*
 * Sets the colour once, from the platform known when start() runs; a later change does not
 * recolour the image.
 */
#include "game/publishing/HideLoadingImage.h"

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "game/publishing/AdEmpty.h"

namespace tetrapod {

void HideLoadingImage::start() {
    if (auto* image = gameObject().getComponent<tp::Image>())
        image->color = AdEmpty::platform == AdEmpty::ORLU ? hideColor : showColor;
}

}  // namespace tetrapod
