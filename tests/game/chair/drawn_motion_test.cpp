// A walking chair is drawn moving every frame (60 Hz frames over 50 Hz
// physics), and the camera that follows its seat moves every frame with it.
#include <gtest/gtest.h>

#include "chair_fixture.h"
#include "engine/camera/orbit_camera_rig.h"
#include "engine/core/game_object.h"
#include "game/content/chairs/ChairBuilder.h"

namespace {

TEST(DrawnMotion, TheDrawnSeatAndItsCameraAdvanceEveryFrameWhileTheChairWalks) {
    chairtest::ChairWorld w;
    tp::installCamera(w.world);
    tp::GameObject* chair = w.spawn(0);
    tp::GameObject* seat = tetrapod::chairSeat(*chair);
    ASSERT_NE(seat, nullptr);
    tetrapod::MC_Control* mc = tetrapod::chairController(*chair);
    ASSERT_NE(mc, nullptr);
    auto* rig = w.world.createObject("Camera")->addComponent<tp::OrbitCameraRig>();
    rig->axisSource = [](const std::string&) { return 0.0f; };
    rig->follow = seat;
    rig->lookAt = seat;
    w.frames(30);  // settle on the ground

    // Alternate diagonal leg pairs forward, as a trot does.
    int pair = 0;
    auto trot = [&] {
        if (pair == 0) { mc->LBF(); mc->RFF(); mc->LFN0(); mc->RBN0(); }
        else { mc->LFF(); mc->RBF(); mc->LBN0(); mc->RFN0(); }
        pair ^= 1;
    };
    tp::Vec3 lastSeat = w.world.poses().drawnPose(seat->transform()).position;
    tp::Vec3 lastCam = rig->transform().position();
    int stillSeat = 0, stillCam = 0;
    for (int i = 0; i < 120; ++i) {
        if (i % 20 == 0) trot();
        w.frames(1);
        tp::Vec3 s = w.world.poses().drawnPose(seat->transform()).position;
        tp::Vec3 c = rig->transform().position();
        if (tp::distance(s, lastSeat) < 1e-6f) ++stillSeat;
        if (tp::distance(c, lastCam) < 1e-6f) ++stillCam;
        lastSeat = s;
        lastCam = c;
    }
    EXPECT_EQ(stillSeat, 0);
    EXPECT_EQ(stillCam, 0);
}

}  // namespace
