#include <gtest/gtest.h>

#include "engine/render/SceneView.h"

namespace {
FSceneViewInfo LookAlongX(float OffsetY = 0) {
    FSceneViewInfo View;
    View.Location = FVector(0, 0, 0);
    View.Rotation = FRotator(0, 0, 0);
    View.FOV = 90;
    View.Width = 1600;
    View.Height = 1000;
    View.OffCenterProjectionOffset = FVector2D(0, OffsetY);
    return View;
}
}  // namespace

TEST(SceneView, ProjectsWorldPointsToCanvasPixels) {
    const FSceneViewInfo View = LookAlongX();
    struct FCase {
        FVector World;
        double X, Y, Depth;
    };
    // Horizontal FOV 90: a point as far right as it is ahead lands on the right edge.
    const FCase Cases[] = {
        {{1000, 0, 0}, 800, 500, 1000},
        {{1000, 1000, 0}, 1600, 500, 1000},
        {{1000, -500, 0}, 400, 500, 1000},
        {{1000, 0, 625}, 800, 0, 1000},  // aspect 1.6: the top edge is at 1000 / 1.6 up
        {{2000, 0, -625}, 800, 750, 2000},
    };
    for (const FCase& C : Cases) {
        const FVector P = View.Project(C.World);
        EXPECT_NEAR(P.X, C.X, 1e-3) << C.World.Y;
        EXPECT_NEAR(P.Y, C.Y, 1e-3) << C.World.Z;
        EXPECT_NEAR(P.Z, C.Depth, 1e-6);
    }
    EXPECT_LT(View.Project({-100, 0, 0}).Z, 0) << "behind the camera";
}

TEST(SceneView, OffCentreOffsetCentresThePictureAboveTheBottomPanel) {
    // A bottom panel of a quarter of the screen: the HUD stores 0.25 and the camera applies -0.25.
    const FSceneViewInfo View = LookAlongX(-0.25f);
    const FVector Ahead = View.Project({1000, 0, 0});
    EXPECT_NEAR(Ahead.X, 800, 1e-3);
    EXPECT_NEAR(Ahead.Y, 375, 1e-3) << "the middle of the 750 pixels above the panel";
    // Everything moves by the same amount, and pixels map back to the same directions.
    EXPECT_NEAR(View.Project({1000, 0, 625}).Y, -125, 1e-3);
    const FVector Dir = View.Deproject(FVector2D(800, 375));
    EXPECT_NEAR(Dir.X, 1, 1e-6);
    EXPECT_NEAR(Dir.Z, 0, 1e-6);
    const FVector P = View.Project(View.Location + View.Deproject(FVector2D(123, 456)) * 500);
    EXPECT_NEAR(P.X, 123, 1e-3);
    EXPECT_NEAR(P.Y, 456, 1e-3);
}

TEST(SceneView, FollowsTheCameraRotation) {
    FSceneViewInfo View = LookAlongX();
    View.Location = FVector(100, 100, 500);
    View.Rotation = FRotator(-90, 0, 0);  // looking straight down, screen up is +X
    const FVector Below = View.Project({100, 100, 0});
    EXPECT_NEAR(Below.X, 800, 1e-3);
    EXPECT_NEAR(Below.Y, 500, 1e-3);
    EXPECT_NEAR(Below.Z, 500, 1e-6);
    EXPECT_LT(View.Project({200, 100, 0}).Y, 500);
    EXPECT_GT(View.Project({100, 200, 0}).X, 800);
}
