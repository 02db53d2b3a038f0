/*
 * Matches three fixed paths by exact comparison; the table holds functions rather than texts, so a
 * text is fetched only once its own path has been asked for.
 */
#include "game/publishing/TextResources.h"

#include "game/publishing/PrivacyTexts.h"

namespace tetrapod {

std::optional<std::string_view> TextResources::load(std::string_view path) {
    static const struct {
        std::string_view path;
        std::string_view (*text)();
    } resources[] = {
        {"隐私政策清单文本/权限清单", &PrivacyPermissionsText},
        {"隐私政策清单文本/个人信息收集", &PrivacyPersonalInfoText},
        {"隐私政策清单文本/第三方共享个人信息清单", &PrivacySharedInfoText},
    };
    for (auto& r : resources)
        if (r.path == path) return r.text();
    return std::nullopt;
}

}  // namespace tetrapod
