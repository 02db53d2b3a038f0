// A key pressed in the frame a chair spawns reaches the controller before its
// first frame. The chair must come out of it exactly as healthy as from the
// same press a frame later: default drives as built, every joint back on
// them, standing at its rest height.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/console/console.h"
#include "engine/core/world.h"
#include "engine/platform/runtime.h"
#include "game/chair/MC_Control.h"
#include "game/content/chairs/ChairBuilder.h"
#include "game/content/chairs/ChairRigs.h"
#include "game/content/sandbox/Sandbox.h"
#include "game/game_setup.h"

namespace {

struct Outcome {
    tp::JointDrive defaultX, defaultYZ;
    std::vector<tp::JointDrive> drives;  // X then YZ of every leg joint
    float seatHeight = 0;
};

// Spawns `type` in the Sandbox, holds `key` for half a second (pressed before
// the controller's start or one frame after it), lets go and lets it settle.
Outcome pressAndSettle(int type, const std::string& key, bool beforeStart) {
    tp::RuntimeOptions o;
    o.headless = true;
    o.quietLog = true;
    tp::Runtime rt(o);
    tetrapod::registerGame(rt);
    tp::Console& c = rt.console();
    EXPECT_TRUE(c.execute("load Sandbox"));
    EXPECT_TRUE(c.execute("frames 10"));
    EXPECT_TRUE(c.execute("chair " + std::to_string(type)));
    if (!beforeStart) {
        EXPECT_TRUE(c.execute("frames 1"));
    }
    EXPECT_TRUE(c.execute("press <Keyboard>/" + key));
    EXPECT_TRUE(c.execute("frames 30"));
    EXPECT_TRUE(c.execute("release <Keyboard>/" + key));
    EXPECT_TRUE(c.execute("frames 150"));

    Outcome out;
    tp::GameObject* chair = rt.world().findRoot(tetrapod::Sandbox::kChairName);
    if (!chair) {
        ADD_FAILURE() << "no chair";
        return out;
    }
    tetrapod::MC_Control& ctl = *tetrapod::chairController(*chair);
    out.defaultX = ctl.XDriveD;
    out.defaultYZ = ctl.YZDriveD;
    for (auto& j : ctl.legs) {
        out.drives.push_back(j->angularXDrive);
        out.drives.push_back(j->angularYZDrive);
    }
    out.seatHeight = tetrapod::chairSeat(*chair)->transform().position().y;
    return out;
}

}  // namespace

TEST(EarlyPress, LeavesTheChairAsHealthyAsALaterPress) {
    // q is the left-back leg's forward key: joint 0's drives are the ones the
    // controller keeps as its defaults; w is another leg's; g an ability.
    struct Case {
        int type;
        const char* key;
    };
    for (const Case& k : {Case{0, "q"}, Case{0, "w"}, Case{1, "a"}, Case{4, "g"}, Case{7, "q"}}) {
        SCOPED_TRACE("chair type " + std::to_string(k.type) + " key " + k.key);
        const tp::JointDrive built = tetrapod::chairRig(k.type).legDrive;
        Outcome early = pressAndSettle(k.type, k.key, true);
        Outcome later = pressAndSettle(k.type, k.key, false);
        EXPECT_EQ(early.defaultX, built);
        EXPECT_EQ(early.defaultYZ, built);
        EXPECT_EQ(later.defaultX, built);
        ASSERT_EQ(early.drives.size(), later.drives.size());
        for (size_t i = 0; i < early.drives.size(); ++i) {
            EXPECT_EQ(early.drives[i], built) << "drive " << i;
            EXPECT_EQ(later.drives[i], built) << "drive " << i;
        }
        EXPECT_NEAR(early.seatHeight, later.seatHeight, 0.03f) << "standing, not in the splits";
    }
}
