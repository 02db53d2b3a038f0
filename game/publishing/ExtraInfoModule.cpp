/*
 * Runs the privacy menu and its reader, of which one replaces the other on screen. awake() finds
 * both panels and binds the buttons; a list button passes its own name to OpenShowInfoPanel(),
 * which maps it to a text resource and swaps the panels. CloseShowInfoPanel() clears the reader
 * and returns to the menu. Missing objects are skipped throughout, so a partly built panel still
 * works as far as it goes.
 */
#include "game/publishing/ExtraInfoModule.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "game/publishing/PublishingObjects.h"
#include "game/publishing/TextResources.h"

namespace tetrapod {

ExtraInfoModule::~ExtraInfoModule() {
    // A removed copy must not clear the pointer to the module that stays.
    if (instance == this) instance = nullptr;
}

std::string ExtraInfoModule::resourcePathFor(const std::string& buttonName) {
    // These names must match both the list in awake() and the objects below the menu panel.
    if (buttonName == "btnPermissionList") return "隐私政策清单文本/权限清单";
    if (buttonName == "btnPersonalInfo") return "隐私政策清单文本/个人信息收集";
    if (buttonName == "btnInfoList") return "隐私政策清单文本/第三方共享个人信息清单";
    return "";
}

void ExtraInfoModule::awake() {
    if (instance && instance != this) {
        world().destroy(&gameObject());
        // Leaving here keeps a copy from binding any buttons.
        return;
    }
    instance = this;
    world().dontDestroyOnLoad(&gameObject());
    // Must come before bindListButton(), which searches below this panel.
    extraInfoPanel = findNamedBelow(gameObject(), "ExtraInfoPanel");
    showInfoPanel = findNamedBelow(gameObject(), "ShowInfoPanel");
    for (const char* name : {"btnPermissionList", "btnPersonalInfo", "btnInfoList"}) bindListButton(name);
    tp::Ref<ExtraInfoModule> self(this);
    if (tp::Button* b = btnCloseExtraInfoPanel.get())
        b->onClick.addListener([self] {
            if (ExtraInfoModule* m = self.get()) m->CloseExtraInfoPanel();
        });
    if (tp::Button* b = btnCloseShowInfoPanel.get())
        b->onClick.addListener([self] {
            if (ExtraInfoModule* m = self.get()) m->CloseShowInfoPanel();
        });
}

void ExtraInfoModule::bindListButton(const char* name) {
    tp::GameObject* panel = extraInfoPanel.get();
    tp::GameObject* obj = panel ? findNamedBelow(*panel, name) : nullptr;
    tp::Button* button = obj ? obj->getComponent<tp::Button>() : nullptr;
    if (!button) return;
    tp::Ref<ExtraInfoModule> self(this);
    // The listener keeps its own copy of the name, which later selects the text.
    std::string own = name;
    button->onClick.addListener([self, own] {
        if (ExtraInfoModule* m = self.get()) m->OpenShowInfoPanel(own);
    });
}

void ExtraInfoModule::ShowExtraInfoPanel() {
    // Called on a copy in another scene, this still opens the menu of the module that lives on.
    ExtraInfoModule* m = instance ? instance : this;
    if (tp::GameObject* p = m->extraInfoPanel.get()) p->show();
}

void ExtraInfoModule::CloseExtraInfoPanel() {
    if (tp::GameObject* p = extraInfoPanel.get()) p->hide();
}

void ExtraInfoModule::OpenShowInfoPanel(const std::string& buttonName) {
    const std::string path = resourcePathFor(buttonName);
    std::optional<std::string_view> text;
    // An unknown button name skips the load and ends in the same error as a missing resource. The
    // reader opens in either case, with its text unchanged.
    if (!path.empty()) text = TextResources::load(path);
    if (text) SetContentString(std::string(*text));
    else tp::Log::error(kNotFound);
    if (tp::GameObject* p = extraInfoPanel.get()) p->hide();
    if (tp::GameObject* p = showInfoPanel.get()) p->show();
}

void ExtraInfoModule::CloseShowInfoPanel() {
    if (tp::Scrollbar* bar = sbContentScrollbar.get()) {
        // Scrollbar and text are reset here so the next list does not start from where the last
        // one was left.
        bar->setValue(1);
        bar->setSize(1);
    }
    SetContentString("");
    if (tp::GameObject* p = extraInfoPanel.get()) p->show();
    if (tp::GameObject* p = showInfoPanel.get()) p->hide();
}

void ExtraInfoModule::SetContentString(const std::string& content) {
    if (tp::Text* t = txtContent.get()) t->setText(content);
}

void ExtraInfoModule::reflect(tp::TypeBuilder<ExtraInfoModule>& t) {
    using M = ExtraInfoModule;
    t.method("ShowExtraInfoPanel", &M::ShowExtraInfoPanel)
        .method("CloseExtraInfoPanel", &M::CloseExtraInfoPanel)
        .method("OpenShowInfoPanel", &M::OpenShowInfoPanel)
        .method("CloseShowInfoPanel", &M::CloseShowInfoPanel)
        .method("SetContentString", &M::SetContentString);
}

}  // namespace tetrapod
