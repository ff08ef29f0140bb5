// The penguin's looks: team ring, hat, weapon with its glow and ghosts, and the frozen shell.
#include <gtest/gtest.h>

#include "engine/anim/AnimSequence.h"
#include "engine/anim/AnimationUpdate.h"
#include "engine/anim/SkeletalMeshComponent.h"
#include "engine/world/Material.h"
#include "engine/world/StaticMeshComponent.h"
#include "engine/world/World.h"
#include "game/arena/JICatalogs.h"
#include "game/arena/JIGameState.h"
#include "game/characters/JIPenguin.h"
#include "game/characters/JIPenguinAnim.h"

namespace {

// Null or a missing "Color" parameter is reported as a test failure, yet the helper still returns
// a default colour, so the caller goes on to its own comparison. EXPECT is needed here because a
// gtest ASSERT cannot be used in a function that returns a value.
FLinearColor ColorOf(const UMaterialInstanceDynamic* MID) {
    FLinearColor C;
    EXPECT_TRUE(MID && MID->GetVectorParameterValue("Color", C));
    return C;
}

// The world spawns the game state and the penguin, and the tests hold them through plain pointers.
// The tests set fields directly and then call the matching OnRep handler by hand, which stands in
// for the arrival of a replicated value.
class PenguinLooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        World.SetRendering(true);
        GS = World.SpawnActor<AJIGameState>(FTransform());
        World.SetGameState(GS);
        World.BeginPlay();
        // Spawned last, so the penguin comes up in a world that has already begun play and has a
        // game state to ask for the map.
        P = World.SpawnActor<AJIPenguin>(FTransform());
    }
    UWorld World;
    AJIGameState* GS = nullptr;
    AJIPenguin* P = nullptr;
};

TEST_F(PenguinLooksTest, FirstLookBuildsTheWeaponAndGlowOnlyRecolours) {
    // No OnRep_Look call comes before these checks, so the first look must already have been
    // applied during the spawn.
    EXPECT_EQ(P->AppliedHat, -1);
    EXPECT_EQ(P->AppliedWeapon, 1);
    ASSERT_FALSE(P->WeaponParts.IsEmpty()) << "weapon 1 has a model";
    ASSERT_EQ(P->GhostPivots.Num(), 5);
    EXPECT_EQ(P->WeaponParts[0]->GetOverlayMaterial(), nullptr);
    EXPECT_EQ(ColorOf(P->GhostMIDs[0]), FLinearColor(0.75f, 0.92f, 1.f, 1.f));

    // Kept to compare identity: a rebuilt weapon would put another component in this slot.
    UStaticMeshComponent* Part = P->WeaponParts[0];
    P->GlowIndex = 2;
    P->OnRep_Look();
    EXPECT_EQ(P->WeaponParts[0], Part) << "a glow change does not rebuild the weapon";
    EXPECT_EQ(Part->GetOverlayMaterial(), P->GlowMID);
    EXPECT_EQ(ColorOf(P->GhostMIDs[4]), GetGlowCatalog()[2].Color);
    // Glow 0 means no glow, so the overlay has to be taken off again and the ghosts return to
    // their pale default.
    P->GlowIndex = 0;
    P->OnRep_Look();
    EXPECT_EQ(Part->GetOverlayMaterial(), nullptr);
    EXPECT_EQ(ColorOf(P->GhostMIDs[4]), FLinearColor(0.75f, 0.92f, 1.f, 1.f));
}

TEST_F(PenguinLooksTest, RingShowsTheTeam) {
    P->Team = EJITeam::Blue;
    P->OnRep_Look();
    EXPECT_EQ(ColorOf(P->RingMID), FLinearColor(0.15f, 0.55f, 1.f, 1.f));
    float Glow = 0.f;
    ASSERT_TRUE(P->RingMID->GetScalarParameterValue("Glow", Glow));
    EXPECT_FLOAT_EQ(Glow, 4.f);
}

TEST_F(PenguinLooksTest, FrozenShowsIceOrOnSnowballFortASnowman) {
    P->bFrozen = true;
    P->OnRep_Frozen();
    EXPECT_TRUE(P->Ice->IsVisible());
    EXPECT_EQ(P->SnowmanShell, nullptr);

    // The snowman needs both this map and a running match. The penguin is still frozen, so the
    // second handler call must swap the ice for the shell without a thaw in between.
    GS->MapIndex = 4;
    P->bInMatch = true;
    P->OnRep_Frozen();
    EXPECT_FALSE(P->Ice->IsVisible());
    ASSERT_NE(P->SnowmanShell, nullptr);
    EXPECT_TRUE(P->SnowmanShell->IsVisible());
    EXPECT_DOUBLE_EQ(P->SnowmanShell->GetRelativeRotation().Yaw, 45.0);
    EXPECT_FALSE(P->Body->IsVisible());

    USceneComponent* Shell = P->SnowmanShell;
    P->bFrozen = false;
    P->OnRep_Frozen();
    EXPECT_EQ(P->SnowmanShell, Shell) << "kept for the next freeze";
    EXPECT_FALSE(Shell->IsVisible());
    EXPECT_TRUE(P->Body->IsVisible());
    EXPECT_FALSE(P->Ice->IsVisible());
}

// While frozen, the mesh pauses its animation, which must hold both the clip time and the bone
// transforms. The thaw then resumes from the held time instead of restarting the clip.
TEST_F(PenguinLooksTest, FrozenPenguinHoldsItsClipAndPoseUntilTheThaw) {
    UJIPenguinAnim* Anim = P->GetPenguinAnim();
    ASSERT_NE(Anim, nullptr);
    auto Frames = [&](int32 N) {
        for (int32 I = 0; I < N; ++I) {
            // World and animation advance by the same 1/60 s, so N frames equal N/60 s on both
            // clocks.
            World.Tick(1.0 / 60.0);
            FAnimationUpdate::UpdateWorld(&World, 1.f / 60.f);
        }
    };
    Frames(20);
    P->bFrozen = true;
    P->OnRep_Frozen();
    EXPECT_TRUE(P->Mesh->bPauseAnims);
    const float HeldAt = Anim->Time;
    // A copy, not a reference, so that later frames cannot change what the pose is compared with.
    const TArray<FTransform> Pose = P->Mesh->GetComponentSpaceTransforms();
    Frames(30);
    EXPECT_EQ(Anim->Time, HeldAt);
    ASSERT_EQ(P->Mesh->GetComponentSpaceTransforms().Num(), Pose.Num());
    for (int32 B = 0; B < Pose.Num(); ++B)
        EXPECT_EQ(P->Mesh->GetComponentSpaceTransforms()[B].GetLocation(), Pose[B].GetLocation()) << B;

    P->bFrozen = false;
    P->OnRep_Frozen();
    EXPECT_FALSE(P->Mesh->bPauseAnims);
    Frames(6);
    // Six frames add 0.1 s, and fmod covers the loop: a 1 s clip held at 0.95 would read 0.05
    // here.
    EXPECT_NEAR(Anim->Time, std::fmod(HeldAt + 0.1f, P->AnimIdle->GetPlayLength()), 1e-4)
        << "the idle clip moves on from where it stood";
}

TEST_F(PenguinLooksTest, SwingTrailShowsInTheStrikeAndHidesAfterItAndAfterTheThaw) {
    ASSERT_EQ(P->GhostPivots.Num(), 5);
    auto Frames = [&](int32 N) {
        for (int32 I = 0; I < N; ++I) {
            World.Tick(1.0 / 60.0);
            FAnimationUpdate::UpdateWorld(&World, 1.f / 60.f);
        }
    };
    auto ShownGhosts = [&] {
        int32 N = 0;
        for (USceneComponent* Ghost : P->GhostPivots) N += Ghost->IsVisible() ? 1 : 0;
        return N;
    };
    Frames(10);
    EXPECT_EQ(ShownGhosts(), 0);
    // Writing the start time alone is enough, since the trail follows from the time passed since
    // then. By the second check 24 frames, or 0.4 s, have gone by, still short of the full 0.42 s.
    P->SwingStartedAt = static_cast<float>(World.GetTimeSeconds());
    Frames(12);  // 0.2 s into the 0.42 s swing
    EXPECT_EQ(ShownGhosts(), 5);
    Frames(12);
    EXPECT_EQ(ShownGhosts(), 0) << "the trail ends before the swing";

    // Showing the body again after a freeze shows everything below it, the ghosts too.
    P->bFrozen = true;
    P->OnRep_Frozen();
    P->bFrozen = false;
    P->OnRep_Frozen();
    EXPECT_EQ(ShownGhosts(), 5);
    // One frame must put the ghosts away again. An update that acted only when a trail starts or
    // ends would leave them showing, as no swing is running now.
    Frames(1);
    EXPECT_EQ(ShownGhosts(), 0);
}

}  // namespace
