/*
 * Builds the stage with one visible chair, a title and a panel of language buttons, then wires
 * them to the layout and selection components. A click runs the button's lambda, which passes the
 * language id to the single LanguageSelection created at the start of build. Only those components
 * keep pointers to the objects once build returns.
 */
#include "game/content/menu/LanguageScreen.h"

#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/content/menu/MenuStage.h"
#include "game/content/menu/MenuWidgets.h"
#include "game/content/menu/PersistentObjects.h"
#include "game/menu/LanguageSelection.h"
#include "game/menu/MenuLayout.h"
#include "game/menu/MenuSelection.h"
#include "game/menu/Translation.h"
#include "game/menu/TranslationData.h"

namespace tetrapod {

void LanguageScreen::build(tp::World& world) {
    // First, so that it loads the record before anything else reads it.
    auto* selection = world.createObject("LanguageSelection")->addComponent<LanguageSelection>();
    PersistentObjects::ensure(world);
    MenuStage stage = buildMenuStage(world, true);
    // Every chair comes back from buildMenuStage hidden, so without this call the stand would look
    // empty.
    if (!stage.chairs.empty()) stage.chairs[0]->show();  // the starter chair

    tp::GameObject* root = world.createObject(kCanvasName);
    auto* canvas = root->addComponent<tp::Canvas>();
    tp::rectOf(*root);
    root->addComponent<MenuSelection>();
    tp::GameObject& title = menuui::gameTitle(*root, {{0, 0}, {90, 60}, {760, 130}});

    // Each button names its language in that language, whatever the table's.
    const TranslationData table;
    tp::GameObject& panel = menuui::panel(*root, "Panel", {{0, 0.5f}, {90, 60}, {620, 260}});
    struct Choice {
        const char* name;
        int id;
    } choices[] = {{"English", Translation::kEnglish}, {"Chinese", Translation::kSimplifiedChinese}};
    float y = 30;
    tp::GameObject* first = nullptr;
    for (const Choice& c : choices) {
        LanguageSelection* s = selection;
        // The lambda runs after build has returned, when choices no longer exists, so it captures
        // copies and never c itself.
        const int id = c.id;
        tp::Button& b = menuui::button(panel, c.name, "", {{0.5f, 0}, {0, y}, {540, 90}}, 44, [s, id] { s->setLanguage(id); });
        if (tp::Text* t = menuui::buttonLabel(b)) t->setText(table.languages[size_t(id)]);
        if (!first) first = &b.gameObject();
        // Buttons are 90 high, so they sit at 30 and 140 with 20 between them, and the second ends
        // at 230 in a panel of 260. A third would start at 250 and need a taller panel.
        y += 110;
    }
    // There may be no current event system; MenuSelection gets the same button either way.
    if (tp::EventSystem* es = tp::EventSystem::current()) es->setSelectedGameObject(first);
    root->getComponent<MenuSelection>()->theselected = first;

    auto* layout = root->addComponent<MenuLayout>();
    layout->canvas = canvas;
    layout->title = &title;
    layout->panels = &panel;
    layout->camera = stage.camera;
    layout->landscape = {{1920, 1080}, 0.5f, {{0, 0}, {90, 50}}, {{0, 0.5f}, {90, 60}},
                         MenuStage::kLandscapeEye, MenuStage::kLandscapeTarget};
    layout->portrait = {{900, 1950}, 0, {{0.5f, 0}, {0, 90}}, {{0.5f, 1}, {0, -160}},
                        MenuStage::kPortraitEye, MenuStage::kPortraitTarget};
}

void LanguageScreen::install(tp::World& world, tp::Console&) {
    world.registerScene(kSceneName, [](tp::World& w) { build(w); });
}

}  // namespace tetrapod
