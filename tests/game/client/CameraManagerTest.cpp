/*
 * Checks that the player's camera manager turns the controller's ViewOffsetY into a vertical
 * off-centre projection offset of opposite sign, while the camera location still comes from the
 * view target.
 */
#include "engine/world/CameraActor.h"
#include "game/client/JICameraManager.h"
#include "tests/game/client/PlayerControllerTestFixture.h"

using CameraManager = FClientFixture;

TEST_F(CameraManager, ControllerUsesItAndItShiftsTheViewUpByTheOffset) {
    AJICameraManager* Cam = Cast<AJICameraManager>(PC->PlayerCameraManager);
    ASSERT_NE(Cam, nullptr);
    ACameraActor* Target = World->SpawnActor<ACameraActor>(FVector(100, 200, 300), FRotator(-30, 45, 0));
    FTViewTarget VT;
    VT.Target = Target;

    PC->ViewOffsetY = 0.265f;
    Cam->UpdateViewTarget(VT, 0.016f);
    EXPECT_FLOAT_EQ(static_cast<float>(VT.POV.OffCenterProjectionOffset.X), 0.f);
    EXPECT_FLOAT_EQ(static_cast<float>(VT.POV.OffCenterProjectionOffset.Y), -0.265f);
    // The base view is still the target's.
    EXPECT_NEAR(VT.POV.Location.X, 100.0, 1e-3);
    EXPECT_NEAR(VT.POV.Location.Z, 300.0, 1e-3);

    // VT is reused on purpose: an offset left over from the first update would still read -0.265
    // here, so zero must be written like any other value.
    PC->ViewOffsetY = 0.f;
    Cam->UpdateViewTarget(VT, 0.016f);
    EXPECT_FLOAT_EQ(static_cast<float>(VT.POV.OffCenterProjectionOffset.Y), 0.f);
}
