/*
 * Drives the moving visuals of AJIWorld, such as flames, shells, snowballs, avalanche lanes and
 * pickups, and checks how they start, move and go away. The fixture tests call Spawn first, then
 * the arena's Show or Refresh methods, step the world by whole frames and read the arena's own
 * arrays and components. Several keep a component pointer from before a run, to see with IsValid
 * that an effect destroyed its parts as well as its entry. A tile is 100 units wide, so {12, 170}
 * lies at X 1200, Y 17000.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/SkeletalMeshComponent.h"
#include "engine/anim/SkeletalStandIns.h"
#include "engine/world/InstancedStaticMeshComponent.h"
#include "engine/world/Material.h"
#include "engine/world/StaticMeshComponent.h"
#include "engine/world/World.h"
#include "game/arena/JIWorld.h"

namespace {
// Arena stays null until Spawn has run, and then points to an actor living in World.
struct FEffects : ::testing::Test {
    std::unique_ptr<UWorld> World = std::make_unique<UWorld>();
    AJIWorld* Arena = nullptr;

    // Rendering and net mode are set before BeginPlay because they decide which visuals the arena
    // builds there; the snowfall is one example.
    void Spawn(bool bRendering, ENetMode Mode = NM_Standalone) {
        World->SetRendering(bRendering);
        World->SetNetMode(Mode);
        Arena = World->SpawnActor<AJIWorld>();
        World->BeginPlay();
    }
    // Runs whole frames of Step seconds until Seconds have passed.
    void Run(double Seconds, double Step = 0.01) {
        // The 1e-9 absorbs rounding in the summed T. Ten steps of 0.01 can add up to slightly less
        // than 0.1, and Run(0.1) would then do an eleventh frame.
        for (double T = 0; T < Seconds - 1e-9; T += Step) {
            World->Tick(Step);
            World->EndFrame();
        }
    }
    float Now() const { return static_cast<float>(World->GetTimeSeconds()); }
};

FLinearColor ColourOf(const UMaterialInterface* M) {
    FLinearColor C;
    M->GetVectorParameterValue("Color", C);
    return C;
}
}  // namespace

TEST_F(FEffects, ExplosionFlamesAlongTheArms) {
    Spawn(true);
    Arena->ShowExplosion(5, {{10, 170}, {11, 170}, {12, 170}, {13, 170}});
    ASSERT_EQ(Arena->Flames.Num(), 4);
    // Each tile further along the list waits 0.05 s longer, so the third flame starts at 0.1 s.
    const float Delays[] = {0.f, 0.05f, 0.1f, 0.15f};
    for (int32 I = 0; I < 4; ++I) EXPECT_NEAR(Arena->Flames[I].Delay, Delays[I], 1e-6);
    EXPECT_EQ(ColourOf(Arena->Flames[0].Material), FLinearColor(1, 1, 1, 1));
    EXPECT_EQ(ColourOf(Arena->Flames[1].Material), FLinearColor(0.35f, 0.85f, 1.0f, 1.0f));
    EXPECT_EQ(Arena->Flames[2].Cube->GetComponentLocation(), FVector(1200, 17000, 40));
    // Each flame's material is its own and goes with the flame.
    EXPECT_EQ(Arena->Flames[0].Material->GetOuter(), Arena->Flames[0].Cube);
    EXPECT_FALSE(Arena->Keep.Contains(Arena->Flames[0].Material));
    // Fetched now because the entry has left Flames after the run. This flame needs its 0.15 s
    // delay plus 0.7 s of burning, 0.85 s in all; the other 0.05 s is slack.
    UStaticMeshComponent* Last = Arena->Flames[3].Cube;
    Run(0.7 + 0.15 + 0.05);
    EXPECT_TRUE(Arena->Flames.IsEmpty());
    EXPECT_FALSE(IsValid(Last));
}

TEST_F(FEffects, ExplosionRemovesItsBombAndABlastWithoutBombPuffs) {
    Spawn(true);
    Arena->RefreshBombs({FJIBombState{9, {5, 170}, 2.f, 1, EJITeam::None}});
    UStaticMeshComponent* Ball = Arena->BombVisuals.FindRef(9).Body;
    // An empty tile list still removes the visual of bomb 9.
    Arena->ShowExplosion(9, {});
    EXPECT_TRUE(Arena->BombVisuals.IsEmpty());
    EXPECT_FALSE(IsValid(Ball));
    EXPECT_TRUE(Arena->Flames.IsEmpty());

    // The id -1 marks a blast without a bomb and gives a burst in place of flames. An id that
    // merely has no visual, like 5 in the test above, still gets flames.
    Arena->ShowExplosion(-1, {{5, 170}});
    EXPECT_TRUE(Arena->Flames.IsEmpty());
    ASSERT_EQ(Arena->Bursts.Num(), 1);
    EXPECT_EQ(Arena->Bursts[0].Pieces.Num(), 14);
    EXPECT_EQ(Arena->Bursts[0].Origin, FVector(500, 17000, 60));
    Run(0.5);
    EXPECT_TRUE(Arena->Bursts.IsEmpty());
}

TEST_F(FEffects, CannonShotArcsAndGoesWithoutItsExplosion) {
    Spawn(false);  // a listen host without rendering still shows shells
    Arena->ShowCannonShot(1, 0, {10, 87}, 1.1f, 1.2f);
    ASSERT_EQ(Arena->Shells.Num(), 1);
    ASSERT_EQ(Arena->CannonKicks.Num(), 1);
    // A copy, so that Ball and Spark can still be checked once the entry has left Shells.
    const FJIShellVisual S = Arena->Shells[0];
    const FVector Cannon = Arena->CannonPivots[0]->GetRelativeLocation();
    EXPECT_EQ(S.From, Cannon + FVector(0, 0, 130));
    EXPECT_EQ(S.To, FVector(1000, 8700, 30));
    Run(0.55);
    // Half of the 1.1 s flight. A straight line from Z 130 to Z 30 would be at 80 here, so the
    // rest of the height is the arc.
    EXPECT_GT(S.Ball->GetComponentLocation().Z, 400);  // the top of the arc
    // With no explosion to end it, the shell outlasts its two times, 1.1 + 1.2 = 2.3 s: it is
    // still there at 4.2 s and gone by 4.35 s.
    Run(4.2 - 0.55);
    EXPECT_EQ(Arena->Shells.Num(), 1);
    EXPECT_TRUE(Arena->CannonKicks.IsEmpty());
    EXPECT_EQ(Arena->CannonPivots[0]->GetRelativeScale3D(), FVector(1));
    Run(0.15);
    EXPECT_TRUE(Arena->Shells.IsEmpty());
    EXPECT_FALSE(IsValid(S.Ball));
    EXPECT_FALSE(IsValid(S.Spark));

    // Without its cannon the shell falls from above the target.
    Arena->ShowCannonShot(2, 7, {10, 87}, 1.f, 1.f);
    // The arena has cannons 0 to 3, so index 7 finds none and the start is the target's own X and
    // Y at Z 800.
    EXPECT_EQ(Arena->Shells.Last().From, FVector(1000, 8700, 800));
}

// Rendering is off here just as in the next test, where a flame does appear, so the net mode makes
// the difference.
TEST_F(FEffects, DedicatedServerShowsNothing) {
    Spawn(false, NM_DedicatedServer);
    Arena->ShowExplosion(1, {{5, 170}});
    Arena->ShowCannonShot(1, 0, {10, 87}, 1.f, 1.f);
    Arena->ShowSnowball(1, {2, 268}, EJIDir::Right, 0.1f, false);
    EXPECT_TRUE(Arena->Flames.IsEmpty());
    EXPECT_TRUE(Arena->Shells.IsEmpty());
    EXPECT_TRUE(Arena->Snowballs.IsEmpty());
}

TEST_F(FEffects, HeadlessHostKeepsOnlyFlamesShellsAndKicks) {
    Spawn(false);
    Arena->ShowSnowball(1, {2, 268}, EJIDir::Right, 0.1f, false);
    Arena->ShowAvalanche({5, 265}, EJIDir::Down, 10, 3, 1.f, 0.13f);
    Arena->ShowSeagull({0, 0, 500}, {3000, 0, 500}, 3.f);
    Arena->ShowExplosion(3, {{5, 170}});
    Arena->ShowSnowSplat(1, {3, 268}, true);
    EXPECT_TRUE(Arena->Snowballs.IsEmpty());
    EXPECT_TRUE(Arena->AvalancheLanes.IsEmpty());
    EXPECT_TRUE(Arena->Seagulls.IsEmpty());
    EXPECT_TRUE(Arena->Bursts.IsEmpty());
    EXPECT_EQ(Arena->Flames.Num(), 1);
    Run(0.1);
    EXPECT_EQ(Arena->DisplayPivots[3]->GetRelativeRotation(), FRotator());  // displays turn only when drawn
}

TEST_F(FEffects, SnowballReachStopsAtTheFirstBlockedTile) {
    Spawn(true);
    struct FRow {
        const char* What;
        FIntPoint From;
        EJIDir Dir;
        bool bGiant;
        int32 Tiles;
    };
    // Snowball Fort, row 2 "WR........S.........S........BW": a snowman at x 10 and x 20.
    const FRow Rows[] = {
        {"one free tile before the snowman", {8, 266}, EJIDir::Right, false, 1},
        {"straight at the snowman", {9, 266}, EJIDir::Right, false, 0},
        {"straight at the outer wall", {1, 266}, EJIDir::Left, false, 0},
        {"an open run is cut at eight tiles", {11, 266}, EJIDir::Right, false, 8},
        {"a giant ball rolls through snowmen to the wall", {1, 266}, EJIDir::Right, true, 28},
    };
    // The index serves as the ball's id, so all five balls exist side by side. From x 8 only x 9
    // is free before the snowman at 10, which gives 1. The giant ball starts at x 1 and crosses x
    // 2 to 29, 28 tiles, up to the wall at 30.
    for (int32 I = 0; I < 5; ++I) {
        SCOPED_TRACE(Rows[I].What);
        Arena->ShowSnowball(I, Rows[I].From, Rows[I].Dir, 0.1f, Rows[I].bGiant);
        EXPECT_EQ(Arena->Snowballs.FindRef(I).Tiles, Rows[I].Tiles);
    }
    EXPECT_EQ(Arena->Snowballs.FindRef(4).Ball->GetComponentLocation(), FVector(100, 26600, 62));
    // A step time of 0 is raised to 0.01 s, so Step stays positive.
    Arena->ShowSnowball(9, {8, 266}, EJIDir::Right, 0.f, false);
    EXPECT_FLOAT_EQ(Arena->Snowballs.FindRef(9).Step, 0.01f);
}

TEST_F(FEffects, SnowballWithNoRoomEndsAtOnceAndALateSplatDoesNothing) {
    Spawn(true);
    Arena->ShowSnowball(1, {9, 266}, EJIDir::Right, 0.2f, false);  // Tiles 0
    Run(0.08);                                                     // 0.45 * 0.2 = 0.09 s
    ASSERT_EQ(Arena->Snowballs.Num(), 1);
    // Even with no free tile the ball rolls 0.45 of a tile, so it bursts 45 units past X 900,
    // between the checks at 0.08 s and 0.10 s.
    Run(0.02);
    EXPECT_TRUE(Arena->Snowballs.IsEmpty());
    ASSERT_EQ(Arena->Bursts.Num(), 1);
    EXPECT_EQ(Arena->Bursts[0].Pieces.Num(), 6);
    EXPECT_NEAR(Arena->Bursts[0].Origin.X - 900, 45, 1e-3);
    // Ball 1 has already burst by itself, so this call finds no ball and must not add a second
    // burst.
    Arena->ShowSnowSplat(1, {10, 266}, true);
    EXPECT_EQ(Arena->Bursts.Num(), 1);

    Arena->ShowSnowball(2, {2, 266}, EJIDir::Right, 0.2f, false);
    // Ball 2 is still rolling. The splat ends it at once, on the tile named in the call and with
    // 10 pieces instead of 6.
    Arena->ShowSnowSplat(2, {4, 266}, true);
    EXPECT_TRUE(Arena->Snowballs.IsEmpty());
    EXPECT_EQ(Arena->Bursts.Last().Pieces.Num(), 10);
    EXPECT_EQ(Arena->Bursts.Last().Origin, FVector(400, 26600, 85));
}

TEST_F(FEffects, AvalancheBallsAreTheSameOnEveryMachine) {
    // Each call uses a new world, so equal results must follow from the arguments. Locations are
    // relative to Wave, so another From tile would not change them merely by moving the lane.
    auto Balls = [](FIntPoint From) {
        UWorld World;
        World.SetRendering(true);
        AJIWorld* A = World.SpawnActor<AJIWorld>();
        A->ShowAvalanche(From, EJIDir::Down, 10, 5, 3.f, 0.13f);
        TArray<FVector> Out;
        for (USceneComponent* C : A->AvalancheLanes[0].Wave->GetAttachChildren())
            Out.Add(C->GetRelativeLocation());
        EXPECT_FALSE(A->AvalancheLanes[0].Wave->IsVisible());
        return Out;
    };
    const TArray<FVector> First = Balls({6, 265});
    EXPECT_EQ(First.Num(), 18);
    EXPECT_EQ(First, Balls({6, 265}));
    EXPECT_NE(First, Balls({7, 265}));
    // Five tiles make the lane 500 units wide, so balls stay within 250 of its middle.
    for (const FVector& P : First) EXPECT_LE(FMath::Abs(P.X), 250);
}

TEST_F(FEffects, AvalancheLaneWarnsSweepsAndGoes) {
    Spawn(true);
    const float Start = Now() + 0.5f;
    Arena->ShowAvalanche({5, 265}, EJIDir::Down, 10, 3, Start, 0.13f);
    FJIAvalancheLane& L = Arena->AvalancheLanes[0];
    // The ten tile centres run from 26500 to 27400, so the strip's middle is 450 past the first.
    // The wave waits one row earlier, at 26400.
    EXPECT_EQ(L.Strip->GetRelativeLocation(), FVector(500, 26500 + 450, 14));
    EXPECT_EQ(L.Strip->GetRelativeScale3D(), FVector(3 * 0.98, 10, 0.02));
    EXPECT_EQ(L.Wave->GetRelativeLocation(), FVector(500, 26400, 0));
    EXPECT_NEAR(Arena->SecondsToAvalanche(Now()), 0.5f, 1e-5);
    Run(0.49);
    EXPECT_NE(Arena->AvalancheLanes[0].Strip, nullptr);
    EXPECT_EQ(Arena->Bursts.Num(), 0);
    Run(0.02);
    EXPECT_EQ(Arena->AvalancheLanes[0].Strip, nullptr);
    EXPECT_TRUE(Arena->AvalancheLanes[0].Wave->IsVisible());
    EXPECT_EQ(Arena->SecondsToAvalanche(Now()), 0.f);
    // The first splashes come on the row before the lane, across its width.
    ASSERT_EQ(Arena->Bursts.Num(), 3);
    EXPECT_EQ(Arena->Bursts[0].Origin, FVector(400, 26400, 90));
    EXPECT_EQ(Arena->Bursts[2].Origin, FVector(600, 26400, 90));
    // The sweep takes the ten tiles plus the row before them, 11 * 0.13 = 1.43 s. This run ends
    // 1.42 s after Start, the next one 1.45 s after it.
    Run(1.43 - 0.02);
    ASSERT_EQ(Arena->AvalancheLanes.Num(), 1);
    USceneComponent* Wave = Arena->AvalancheLanes[0].Wave;
    Run(0.03);
    EXPECT_TRUE(Arena->AvalancheLanes.IsEmpty());
    EXPECT_FALSE(IsValid(Wave));
    EXPECT_EQ(Arena->SecondsToAvalanche(Now()), -1.f);
}

TEST_F(FEffects, SecondsToAvalanchePicksTheNearestAnnouncedLane) {
    Spawn(true);
    EXPECT_EQ(Arena->SecondsToAvalanche(0.f), -1.f);
    // No frame runs in this test, so the answers depend on the time passed in. A sweep lasts 11 *
    // 0.1 = 1.1 s, so the lane of 12 is over at 13.1, and at 13.2 the lane of 20 is next, 6.8 s
    // away.
    Arena->ShowAvalanche({5, 265}, EJIDir::Down, 10, 3, 20.f, 0.1f);
    Arena->ShowAvalanche({8, 265}, EJIDir::Down, 10, 3, 12.f, 0.1f);
    EXPECT_FLOAT_EQ(Arena->SecondsToAvalanche(10.f), 2.f);
    EXPECT_FLOAT_EQ(Arena->SecondsToAvalanche(12.5f), 0.f);   // the second one sweeps
    EXPECT_FLOAT_EQ(Arena->SecondsToAvalanche(13.2f), 6.8f);  // it has passed
    EXPECT_FLOAT_EQ(Arena->SecondsToAvalanche(30.f), -1.f);
}

TEST_F(FEffects, BombPulsesAndSwellsAtTheEndOfItsFuse) {
    Spawn(true);
    Arena->RefreshBombs({FJIBombState{1, {5, 170}, Now() + 2.f, 1, EJITeam::Red}});
    UStaticMeshComponent* Ball = Arena->BombVisuals.FindRef(1).Body;
    Run(0.1);
    EXPECT_EQ(Ball->GetComponentLocation(), FVector(500, 17000, 30));  // dropped within 0.08 s
    // The clock is now at 2.1 s, past the end of the fuse, but the body stays because no explosion
    // was shown.
    Run(2.0);
    for (int32 I = 0; I < 50; ++I) {
        Run(0.01);
        const double S = Ball->GetComponentScale().X;
        EXPECT_GE(S, 0.70 - 1e-6);
        EXPECT_LE(S, 0.75 + 1e-6);
    }
}

TEST_F(FEffects, PickupWaitsFliesAndLands) {
    Spawn(true);
    // The fourth field is the landing time. The checks fall at 1.05 s, still waiting at From, at
    // 1.55 s, in flight, and at 2.05 s, landed.
    const FJIPickup P{4, {5, 170}, EJIItem::Boot, Now() + 2.f, FVector(0, 17000, 700)};
    Arena->RefreshPickups({P});
    USceneComponent* Holder = Arena->PickupVisuals.FindRef(4).Holder;
    UStaticMeshComponent* Marker = Arena->PickupVisuals.FindRef(4).Marker;
    Run(1.05);
    EXPECT_EQ(Holder->GetComponentLocation(), P.From);
    Run(0.5);
    EXPECT_GT(Holder->GetComponentLocation().X, 0);
    EXPECT_FALSE(Marker->IsVisible());
    Run(0.5);
    EXPECT_NEAR(Holder->GetComponentLocation().X, 500, 1e-6);
    // A landed pickup may be up to 8 units above or below 48.
    EXPECT_NEAR(Holder->GetComponentLocation().Z, 48, 8.01);
    EXPECT_TRUE(Marker->IsVisible());
}

TEST_F(FEffects, DuelWallsRiseAndSinkAway) {
    Spawn(true);
    const FIntPoint Tile = Arena->Layouts[3].RingWallTiles[0];
    Arena->RefreshDuelWalls({Tile});
    UStaticMeshComponent* Block = Arena->DuelWallBlocks.FindRef(Tile).Block;
    Run(0.3);
    EXPECT_NEAR(Block->GetComponentLocation().Z, 60, 1e-6);
    // The list is the full set of walls, so an empty one withdraws this block, which sinks before
    // it is destroyed.
    Arena->RefreshDuelWalls({});
    Run(0.1);
    EXPECT_LT(Block->GetComponentLocation().Z, 60);
    Run(0.2);
    EXPECT_TRUE(Arena->DuelWallBlocks.IsEmpty());
    EXPECT_FALSE(IsValid(Block));
}

TEST_F(FEffects, DisplaysTurnAndSnowFalls) {
    Spawn(true);
    // A copy to compare with by index. Flakes fall at 60 units a second or faster, so half a
    // second moves each of them.
    const TArray<FTransform> Before = Arena->SnowfallISM->GetInstances();
    Run(0.5, 0.05);
    EXPECT_NEAR(FRotator::NormalizeAxis(Arena->DisplayPivots[2]->GetRelativeRotation().Yaw), 60 + 30, 1e-3);
    int32 Moved = 0;
    for (int32 J = 0; J < Before.Num(); ++J) {
        const FVector P = Arena->SnowfallISM->GetInstances()[J].GetLocation();
        Moved += P != Before[J].GetLocation();
        EXPECT_LE(FMath::Abs(P.X - Arena->LobbyCentre.X), 1800 + 1e-6);
        EXPECT_LE(FMath::Abs(P.Y - Arena->LobbyCentre.Y), 1800 + 1e-6);
        EXPECT_GE(P.Z, 0);
    }
    EXPECT_EQ(Moved, Before.Num());
}

TEST_F(FEffects, SeagullGlidesOverAndLeaves) {
    RegisterSkeletalStandIns();  // as the program's start-up does
    Spawn(true);
    Arena->ShowSeagull({0, 5000, 600}, {0, 9000, 600}, 2.f);
    ASSERT_EQ(Arena->Seagulls.Num(), 1);  // the content has a seagull
    const FJISeagullVisual S = Arena->Seagulls[0];
    ASSERT_TRUE(S.Holder && S.Mesh && S.Shadow);
    EXPECT_EQ(S.Holder->GetComponentLocation(), FVector(0, 5000, 600));
    EXPECT_EQ(S.Shadow->GetComponentLocation(), FVector(0, 5000, 14));
    EXPECT_EQ(S.Shadow->GetMaterial(0)->GetOuter(), S.Shadow);
    Run(1.0);
    // The gull covers 4000 units in 2 s, or 20 per frame, so 25 allows for one frame.
    EXPECT_NEAR(S.Holder->GetComponentLocation().Y, 7000, 25);
    EXPECT_NEAR(FRotator::NormalizeAxis(S.Holder->GetComponentRotation().Yaw), 90, 1e-6);
    EXPECT_NEAR(S.Shadow->GetComponentLocation().Z, 14, 1e-9);
    Run(1.01);
    EXPECT_TRUE(Arena->Seagulls.IsEmpty());
    EXPECT_FALSE(IsValid(S.Holder));
    EXPECT_FALSE(IsValid(S.Mesh));
    EXPECT_FALSE(IsValid(S.Shadow));
}
