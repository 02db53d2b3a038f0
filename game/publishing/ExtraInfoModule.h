#pragma once
// The privacy information panel: a menu of the three lists app stores ask
// for ("ExtraInfoPanel": permissions, personal information collected,
// personal information shared) and a reader that shows one of them
// ("ShowInfoPanel"). One module lives for the whole run; later copies remove
// themselves.

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"

namespace tp {
class Button;
class GameObject;
class Scrollbar;
class Text;
}

namespace tetrapod {

class ExtraInfoModule : public tp::Component {
public:
    static constexpr const char* kNotFound = "未找到文本";

    static ExtraInfoModule* Instance() { return instance; }

    // Found by name below the module's object when it is created.
    tp::Ref<tp::GameObject> extraInfoPanel, showInfoPanel;
    // Scene values.
    tp::Ref<tp::Button> btnCloseExtraInfoPanel, btnCloseShowInfoPanel;
    tp::Ref<tp::Text> txtContent;
    tp::Ref<tp::Scrollbar> sbContentScrollbar;

    ~ExtraInfoModule() override;
    void awake() override;

    // Shows the Instance's list menu (from any scene's privacy button).
    void ShowExtraInfoPanel();
    void CloseExtraInfoPanel();
    void OpenShowInfoPanel(const std::string& buttonName);
    void CloseShowInfoPanel();
    void SetContentString(const std::string& content);

    // The text resource a list button opens; empty for any other name.
    static std::string resourcePathFor(const std::string& buttonName);

    static void reflect(tp::TypeBuilder<ExtraInfoModule>& t);

private:
    static inline ExtraInfoModule* instance = nullptr;
    void bindListButton(const char* name);
};

}  // namespace tetrapod
