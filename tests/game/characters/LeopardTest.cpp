// The leopard's server moves and respawn, and where it is drawn during a move.
#include <gtest/gtest.h>

#include "engine/anim/AnimSequence.h"
#include "engine/anim/AnimationUpdate.h"
#include "engine/anim/SkeletalMeshComponent.h"
#include "engine/world/World.h"
#include "game/characters/JILeopard.h"

namespace {

class LeopardTest : public ::testing::Test {
protected:
    // The clock is set before the leopard is spawned, so times it takes from the world start at 50
    // and can't be mistaken for a field left at zero.
    void SetUp() override {
        World.BeginPlay();
        World.TimeSeconds = 50.0;
        L = World.SpawnActor<AJILeopard>(FTransform());
    }
    // Narrowed to float so that it compares with the leopard's times at the same precision.
    float Now() const { return static_cast<float>(World.GetTimeSeconds()); }

    UWorld World;
    AJILeopard* L = nullptr;
};

TEST_F(LeopardTest, MovesTurnsAndTeleports) {
    L->SetMove(FIntPoint(2, 2), FIntPoint(3, 2), EJIMoveKind::Walk, EJIDir::Right, 0.27f);
    // The tile changes as soon as the move is set, before any tick; only the drawn position takes
    // the 0.27 s.
    EXPECT_EQ(L->Tile, FIntPoint(3, 2));
    EXPECT_FLOAT_EQ(L->MoveEndAt, Now() + 0.27f);
    // A turn ignores the tiles passed in: (9, 9) must not replace (3, 2). It still counts as a
    // move, so Seq goes from 1 to 2.
    L->SetMove(FIntPoint(9, 9), FIntPoint(9, 9), EJIMoveKind::Turn, EJIDir::Up, 0.f);
    EXPECT_EQ(L->Tile, FIntPoint(3, 2));
    EXPECT_EQ(L->Move.To, FIntPoint(3, 2));
    EXPECT_EQ(L->Move.Facing, EJIDir::Up);
    EXPECT_EQ(L->Move.Seq, 2);
    L->SetMove(FIntPoint(8, 8), FIntPoint(8, 8), EJIMoveKind::Teleport, EJIDir::Down, 0.f);
    EXPECT_EQ(L->GetActorLocation(), FVector(800.0, 800.0, 0.0)) << "a teleport is placed at once";
}

TEST_F(LeopardTest, RespawnRevivesAndKeepsTheCounters) {
    // Each field is moved off its respawn value first, so that a reset which doesn't happen shows
    // up below.
    L->bDead = true;
    L->HP = 0;
    L->StarUntil = 99.f;
    L->SpeedLevel = 2;
    L->BombMax = 3;
    L->CatchCount = 5;
    L->HurtCount = 7;
    L->CatchAt = 3.f;
    L->SeenBombIds.Add(4);
    L->Respawn(FIntPoint(6, 1));
    EXPECT_FALSE(L->bDead);
    EXPECT_EQ(L->HP, 2);
    EXPECT_EQ(L->StarUntil, 0.f);
    EXPECT_EQ(L->SpeedLevel, 0);
    EXPECT_EQ(L->BombMax, 1);
    EXPECT_EQ(L->CatchCount, 5) << "clients must not replay a catch";
    EXPECT_EQ(L->HurtCount, 7);
    EXPECT_EQ(L->CatchAt, -1.f);
    EXPECT_TRUE(L->SeenBombIds.IsEmpty());
    // The respawn is itself a teleport move, which carries the leopard to its new tile.
    EXPECT_EQ(L->Move.Kind, EJIMoveKind::Teleport);
    EXPECT_EQ(L->Tile, FIntPoint(6, 1));
    // The next bomb comes 8 to 12 s after the respawn, so the test checks the range, here 58 to
    // 62, and not one value.
    EXPECT_GE(L->NextBombAt, Now() + 8.f);
    EXPECT_LE(L->NextBombAt, Now() + 12.f);
    EXPECT_FLOAT_EQ(L->DiedAt, Now());
}

TEST_F(LeopardTest, PounceArcsHigherThanAPenguinDash) {
    L->SetMove(FIntPoint(0, 0), FIntPoint(0, 0), EJIMoveKind::Teleport, EJIDir::Down, 0.f);
    L->SetMove(FIntPoint(0, 0), FIntPoint(2, 0), EJIMoveKind::Dash, EJIDir::Right, 0.4f);
    // Half of the 0.4 s dash: X is midway between 0 and 200, and the arc is at its top. 0.4 x 200
    // gives only 80, so the minimum of 110 decides the height.
    World.Tick(0.2f);
    EXPECT_NEAR(L->GetActorLocation().X, 100.0, 1e-3);
    EXPECT_NEAR(L->GetActorLocation().Z, 110.0, 1e-3) << "max(0.4 x 200, 110) at the top of the arc";
    // The lock runs from the start of the dash, 50 + 0.4, not from the time after the tick.
    EXPECT_FLOAT_EQ(L->ClipLockUntil, 50.4f);
}

TEST(LeopardLooks, BeatenLeopardFallsSinksAndHides) {
    UWorld World;
    World.SetRendering(true);
    World.BeginPlay();
    AJILeopard* L = World.SpawnActor<AJILeopard>(FTransform());
    L->bDead = true;
    // Called by hand, since setting bDead alone doesn't run the notification.
    L->OnRep_Dead();
    // 20 ticks are a third of a second: the fall to 85 degrees is over, but the body is not hidden
    // yet.
    for (int32 I = 0; I < 20; ++I) World.Tick(1.f / 60.f);
    EXPECT_NEAR(L->Body->GetRelativeRotation().Roll, 85.0, 1e-3);
    EXPECT_FALSE(L->IsHidden());
    for (int32 I = 0; I < 161; ++I) World.Tick(1.f / 60.f);
    // 20 + 161 ticks are 3.0167 s. Sinking at 60 units a second from 1.2 s on gives -60 x 1.8167,
    // about -109.
    EXPECT_NEAR(L->Body->GetRelativeLocation().Z, -60.0 * (3.0 + 1.0 / 60.0 - 1.2), 0.5);
    EXPECT_TRUE(L->IsHidden());
    L->Respawn(FIntPoint(1, 1));
    EXPECT_FALSE(L->IsHidden());
    EXPECT_EQ(L->Body->GetRelativeLocation(), FVector());
}

// A leopard in a world that renders (or not), stepped as the main loop does: world, then animation.
class LeopardClipTest : public ::testing::Test {
protected:
    // Not done in SetUp, because each test picks its rendering mode. It may run again in one test:
    // the clock goes back to 50 and L points to a new leopard.
    void Start(bool bRendering) {
        World.SetRendering(bRendering);
        World.BeginPlay();
        World.TimeSeconds = 50.0;
        L = World.SpawnActor<AJILeopard>(FTransform());
    }
    void Frames(int32 N) {
        for (int32 I = 0; I < N; ++I) {
            World.Tick(Dt);
            FAnimationUpdate::UpdateWorld(&World, Dt);
        }
    }
    // The mesh's pose in component space equals the clip sampled at Time.
    void ExpectPoseOf(UAnimSequence* Clip, double Time) {
        // The expected pose is built apart from the mesh: bone-local transforms from the clip, or
        // the reference pose for a null clip, then turned into component space. The skeleton must
        // be set before either fills the pose.
        FCompactPose Pose;
        Pose.Skeleton = &L->Mesh->GetSkeletalMeshAsset()->GetRefSkeleton();
        if (Clip)
            Clip->GetAnimationPose(Pose, Time);
        else
            Pose.ResetToRefPose();
        const TArray<FTransform> Want = FComponentSpacePose(Pose).GetTransforms();
        const TArray<FTransform>& Got = L->Mesh->GetComponentSpaceTransforms();
        // Guards the indexing below. A failed assertion leaves only this helper, and the calling
        // test goes on.
        ASSERT_EQ(Got.Num(), Want.Num());
        for (int32 B = 0; B < Want.Num(); ++B) {
            EXPECT_LT(FVector::Dist(Got[B].GetLocation(), Want[B].GetLocation()), 1e-3) << "bone " << B;
            EXPECT_TRUE(Got[B].GetRotation().Equals(Want[B].GetRotation(), 1e-4)) << "bone " << B;
        }
    }
    static constexpr float Dt = 1.f / 60.f;
    UWorld World;
    AJILeopard* L = nullptr;
};

TEST_F(LeopardClipTest, PounceAndCatchPlayOnceAtTheirRates) {
    Start(true);
    EXPECT_EQ(L->Mesh->GetAnimationMode(), EAnimationMode::AnimationSingleNode);
    L->SetMove(FIntPoint(0, 0), FIntPoint(2, 0), EJIMoveKind::Dash, EJIDir::Right, 0.4f);
    EXPECT_FLOAT_EQ(L->Mesh->GetPlayRate(), 2.2f);
    // 12 frames are 0.2 s, which at rate 2.2 is 0.44 s into the clip.
    Frames(12);
    ExpectPoseOf(L->AnimPounce, 0.2 * 2.2);
    // Now 22 frames, or 0.367 s: past the end of the clip but still inside the 0.4 s jump, so the
    // last pose must hold.
    Frames(10);
    EXPECT_EQ(L->Playing, L->AnimPounce) << "the jump keeps its clip for its 0.4 s";
    EXPECT_FALSE(L->Mesh->IsPlaying()) << "0.7 s of clip at 2.2 ends after 0.32 s";
    ExpectPoseOf(L->AnimPounce, L->AnimPounce->GetPlayLength());

    // The catch takes over although the jump has about 0.03 s left. 15 frames then bring its clip
    // to 0.25 x 1.6 = 0.4 s.
    L->OnRep_Catch();
    EXPECT_FLOAT_EQ(L->Mesh->GetPlayRate(), 1.6f);
    Frames(15);
    ExpectPoseOf(L->AnimCatch, 0.25 * 1.6);
}

TEST_F(LeopardClipTest, RunClipSpeedsUpWithThunder) {
    for (uint8 Level : {0, 3}) {
        SCOPED_TRACE(Level);
        Start(true);
        L->SpeedLevel = Level;
        // The 1 s walk outlasts the 30 frames, so the run clip is still playing when it is
        // checked.
        L->SetMove(FIntPoint(0, 0), FIntPoint(0, 1), EJIMoveKind::Walk, EJIDir::Down, 1.f);
        Frames(30);
        // Level 0 gives 0.31 / 0.27 = 1.148 and level 3 gives 0.31 / 0.2295 = 1.351. The lower
        // bound of 0.2 would only matter from level 6 on.
        const float Rate = 0.31f / std::max(0.27f - 0.0135f * Level, 0.2f);
        EXPECT_EQ(L->Playing, L->AnimRun);
        EXPECT_FLOAT_EQ(L->Mesh->GetPlayRate(), Rate);
        // The run clip loops, so the time played is wrapped to its length.
        ExpectPoseOf(L->AnimRun, std::fmod(0.5 * Rate, L->AnimRun->GetPlayLength()));
        // The next round spawns its leopard in the same world, so this one goes first and the
        // frame is ended.
        L->Destroy();
        World.EndFrame();
    }
}

TEST_F(LeopardClipTest, LoopingClipAskedAgainKeepsItsPlace) {
    Start(true);
    Frames(30);
    EXPECT_NEAR(L->Mesh->GetPosition(), 0.5f, 1e-4) << "idle from BeginPlay, asked for again every frame";
    L->PlayAnim(L->AnimIdle, false, 1.f);
    EXPECT_EQ(L->Mesh->GetPosition(), 0.f) << "a one-shot always restarts";
}

TEST_F(LeopardClipTest, BeatenLeopardHoldsItsPoseUntilRevived) {
    Start(true);
    // Moves the idle clip off its start, so that a held position differs from a restarted one.
    Frames(10);
    L->bDead = true;
    L->OnRep_Dead();
    Frames(1);
    EXPECT_TRUE(L->Mesh->bPauseAnims);
    const float HeldAt = L->Mesh->GetPosition();
    ExpectPoseOf(L->AnimIdle, HeldAt);
    Frames(90);
    EXPECT_EQ(L->Mesh->GetPosition(), HeldAt);
    ExpectPoseOf(L->AnimIdle, HeldAt);

    L->Respawn(FIntPoint(1, 1));
    EXPECT_FALSE(L->Mesh->bPauseAnims);
    Frames(6);
    // 6 frames add 0.1 s to the held position: the revived leopard goes on from there and does not
    // start the clip again.
    EXPECT_NEAR(L->Mesh->GetPosition(), HeldAt + 0.1f, 1e-4);
    ExpectPoseOf(L->AnimIdle, L->Mesh->GetPosition());
}

TEST_F(LeopardClipTest, WithoutRenderingTheMeshNeverTicksOrSamples) {
    Start(false);
    EXPECT_FALSE(L->Mesh->IsComponentTickEnabled());
    EXPECT_FALSE(L->Mesh->IsVisible());
    // Both calls pick a clip in a rendering world; here they must leave Playing and the mesh's
    // animation null.
    L->SetMove(FIntPoint(0, 0), FIntPoint(2, 0), EJIMoveKind::Dash, EJIDir::Right, 0.4f);
    L->OnRep_Catch();
    Frames(60);
    EXPECT_EQ(L->Playing, nullptr);
    EXPECT_EQ(L->Mesh->GetSingleNodeAnimation(), nullptr);
    // A null clip compares with the reference pose, which the mesh must still have after 60
    // frames.
    ExpectPoseOf(nullptr, 0.0);
}

}  // namespace
