/*
 * Drives the arena's Refresh functions by hand and reads back the tiles, components and texts they
 * leave behind. A test spawns one arena in its own world, passes it a list of state, then passes a
 * changed or empty one. The list stands for the whole current state, so an empty list takes things
 * away or puts them back. Rendering is set before the arena is spawned and play begins last;
 * without rendering the rules still change, but no bomb, pickup or duel wall visuals are made.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/content/AssetRegistry.h"
#include "engine/world/MaterialBillboardComponent.h"
#include "engine/world/StaticMeshComponent.h"
#include "engine/world/TextRenderComponent.h"
#include "engine/world/World.h"
#include "game/arena/JIWorld.h"

namespace {
struct FViews : ::testing::Test {
    std::unique_ptr<UWorld> World = std::make_unique<UWorld>();
    AJIWorld* Arena = nullptr;

    // Arena is null until this runs, so a test calls it before using the arena.
    void Spawn(bool bRendering) {
        World->SetRendering(bRendering);
        Arena = World->SpawnActor<AJIWorld>();
        World->BeginPlay();
    }
};
}  // namespace

TEST_F(FViews, DestroyedTilesTurnToFloorAndHideTheirProps) {
    Spawn(false);
    const FIntPoint Snowman(3, 2), Wall(4, 161);
    Arena->RefreshDestroyedTiles({Snowman, Wall});
    EXPECT_EQ(Arena->GetTileKind(Snowman), EJITileKind::Floor);
    EXPECT_FALSE(Arena->SnowmanProps.FindRef(Snowman)->IsVisible());
    // The map entry of a wall is a parent component; what is shown or hidden is its first attached
    // child.
    EXPECT_FALSE(Arena->WallBlockProps.FindRef(Wall)->GetAttachChildren()[0]->IsVisible());
    // With nothing listed as destroyed, both tiles must get their own kind back, not stay floor
    // from the call before.
    Arena->RefreshDestroyedTiles({});
    EXPECT_EQ(Arena->GetTileKind(Snowman), EJITileKind::Snowman);
    EXPECT_EQ(Arena->GetTileKind(Wall), EJITileKind::BreakableWall);
    EXPECT_TRUE(Arena->SnowmanProps.FindRef(Snowman)->IsVisible());
    EXPECT_TRUE(Arena->WallBlockProps.FindRef(Wall)->GetAttachChildren()[0]->IsVisible());
}

TEST_F(FViews, DuelWallsWithoutRenderingOnlyChangeTheTiles) {
    Spawn(false);
    const TArray<FIntPoint>& Ring = Arena->Layouts[3].RingWallTiles;
    Arena->RefreshDuelWalls(Ring);
    EXPECT_EQ(Arena->GetTileKind(Ring[0]), EJITileKind::Solid);
    EXPECT_TRUE(Arena->DuelWallBlocks.IsEmpty());
    // These entries would each get a visual in a rendering world; here the maps stay empty and the
    // ball's material is still null.
    Arena->RefreshBombs({FJIBombState{1, {5, 170}, 2.f, 1, EJITeam::Red}});
    Arena->RefreshPickups({FJIPickup{1, {5, 170}, EJIItem::Star, 1.f, FVector(0, 0, 500)}});
    EXPECT_TRUE(Arena->BombVisuals.IsEmpty());
    EXPECT_TRUE(Arena->PickupVisuals.IsEmpty());
    EXPECT_EQ(Arena->BombBallMID, nullptr);
}

TEST_F(FViews, DuelWallBlocksRiseSinkAndComeBack) {
    Spawn(true);
    const FIntPoint Ring = Arena->Layouts[3].RingWallTiles[0];
    const FIntPoint Solid(0, 160);  // a wall of the grid: solid to the rules, but no ice block
    Arena->RefreshDuelWalls({Ring, Solid});
    // An assertion, because the lines below dereference the result of Find and would crash on a
    // missing entry.
    ASSERT_EQ(Arena->DuelWallBlocks.Num(), 1);
    UStaticMeshComponent* Block = Arena->DuelWallBlocks.Find(Ring)->Block;
    // A tile is 100 units wide. No tick has run yet, so the block is still at its starting height
    // of -60.
    EXPECT_EQ(Block->GetRelativeLocation(), FVector(Ring.X * 100.0, Ring.Y * 100.0, -60));
    EXPECT_EQ(Arena->GetTileKind(Solid), EJITileKind::Solid);
    Arena->RefreshDuelWalls({});
    // The tile is floor at once, but the entry stays in the map while its block sinks, which lets
    // a later call turn it round.
    EXPECT_TRUE(Arena->DuelWallBlocks.Find(Ring)->bLowering);
    EXPECT_EQ(Arena->GetTileKind(Ring), EJITileKind::Floor);
    Arena->RefreshDuelWalls({Ring});
    EXPECT_FALSE(Arena->DuelWallBlocks.Find(Ring)->bLowering);
    EXPECT_EQ(Arena->DuelWallBlocks.Find(Ring)->Block, Block);  // the same block rises again
}

TEST_F(FViews, RankBoardTexts) {
    Spawn(false);
    // Each row fills three texts: place and name, wins, and win rate, so row 1 has its rate at
    // index 1 * 3 + 2 = 5. Names are cut to 12 characters, and 2 of 3 gives 66.7, shown as 67%.
    Arena->RefreshRankBoard({{"AVeryLongPlayerName", 2, 3}, {"Pip", 1, 8}, {"New", 0, 0}});
    EXPECT_EQ(Arena->RankTexts[0]->GetText(), "1. AVeryLongPla");
    EXPECT_EQ(Arena->RankTexts[1]->GetText(), "2 W");
    EXPECT_EQ(Arena->RankTexts[2]->GetText(), "67%");
    EXPECT_EQ(Arena->RankTexts[5]->GetText(), "13%");  // 12.5 rounds up
    // No wins in no games must give 0%, not a division by zero.
    EXPECT_EQ(Arena->RankTexts[8]->GetText(), "0%");
    EXPECT_EQ(Arena->RankTexts[9]->GetText(), "");
    Arena->RefreshRankBoard({});
    EXPECT_EQ(Arena->RankTexts[0]->GetText(), "No winners yet");
    // Five rows of three texts make 15. The message takes the first, and the others must lose what
    // the earlier rows wrote.
    for (int32 I = 1; I < 15; ++I) EXPECT_EQ(Arena->RankTexts[I]->GetText(), "");
    EXPECT_TRUE(Arena->LastRankings.IsEmpty());
}

TEST_F(FViews, HatPadsShowTheChoicesOnBothSides) {
    AssetContent::RegisterTestMesh("/Game/Jolly/Hats/Santa/SantaPart.SantaPart",
                                   FBox({-10, -10, 0}, {10, 10, 30}));
    Spawn(false);
    Arena->RefreshHatPads({0, 0, 0, 0, -1});
    for (int32 Side = 0; Side < 2; ++Side)
        for (int32 Pad = 0; Pad < 6; ++Pad) {
            const bool bHat = Pad < 4;  // -1 and a missing sixth choice leave their pads empty
            // Pivots 0 to 5 are one side and 6 to 11 the other, so pad 2 of the second side is
            // pivot 8. Both sides show the same list.
            EXPECT_EQ(!Arena->DisplayPivots[Side * 6 + Pad]->GetAttachChildren().IsEmpty(), bHat)
                << Side << " " << Pad;
        }
    const int32 Before = Arena->DisplayPivots[12]->GetAttachChildren().Num();  // map models are not touched
    Arena->RefreshHatPads({});
    for (int32 I = 0; I < 12; ++I) EXPECT_TRUE(Arena->DisplayPivots[I]->GetAttachChildren().IsEmpty());
    EXPECT_EQ(Arena->DisplayPivots[12]->GetAttachChildren().Num(), Before);
}

TEST_F(FViews, BombsDropSlideAndGo) {
    Spawn(true);
    Arena->RefreshBombs({FJIBombState{7, {5, 170}, 2.f, 1, EJITeam::Blue}});
    ASSERT_EQ(Arena->BombVisuals.Num(), 1);
    // A copy of the entry: its component pointers stay at hand after the map changes, but changed
    // values must be looked up again.
    FJIBombVisual V = Arena->BombVisuals.FindRef(7);
    // Tile (5, 170) lies at (500, 17000), and a new bomb drops there from height 70 to 30.
    EXPECT_EQ(V.From, FVector(500, 17000, 70));
    EXPECT_EQ(V.To, FVector(500, 17000, 30));
    EXPECT_EQ(V.Body->GetMaterial(0), Arena->BombBlueMID);
    UStaticMeshComponent* Body = V.Body;
    // Same tile, new time: only the time changes.
    Arena->RefreshBombs({FJIBombState{7, {5, 170}, 1.5f, 1, EJITeam::Blue}});
    // A refresh with the same tile must not touch the start point, or the drop would begin again
    // with each update.
    EXPECT_EQ(Arena->BombVisuals.FindRef(7).From, FVector(500, 17000, 70));
    EXPECT_FLOAT_EQ(Arena->BombVisuals.FindRef(7).ExplodeAt, 1.5f);
    // Kicked: it slides from where its ball is.
    Arena->RefreshBombs({FJIBombState{7, {6, 170}, 1.5f, 1, EJITeam::Blue}});
    EXPECT_EQ(Arena->BombVisuals.FindRef(7).From, Body->GetRelativeLocation());
    EXPECT_EQ(Arena->BombVisuals.FindRef(7).To, FVector(600, 17000, 30));
    UStaticMeshComponent* Spark = V.Spark;
    Arena->RefreshBombs({});
    EXPECT_TRUE(Arena->BombVisuals.IsEmpty());
    EXPECT_FALSE(IsValid(Body));
    EXPECT_FALSE(IsValid(Spark));
}

TEST_F(FViews, PickupsAppearOnceAndGoWithTheirMaterial) {
    Spawn(true);
    const FJIPickup Star{3, {5, 170}, EJIItem::Star, 4.f, FVector(100, 17000, 600)};
    Arena->RefreshPickups({Star});
    ASSERT_EQ(Arena->PickupVisuals.Num(), 1);
    const FJIPickupVisual V = Arena->PickupVisuals.FindRef(3);
    // No tick has run, so the holder is still at the place the pickup comes from and the marker is
    // hidden.
    EXPECT_EQ(V.Holder->GetRelativeLocation(), Star.From);
    EXPECT_EQ(V.To, FVector(500, 17000, 48));
    EXPECT_FALSE(V.Marker->IsVisible());
    ASSERT_EQ(V.Billboard->Elements.Num(), 1);
    UMaterialInterface* Icon = V.Billboard->Elements[0].Material;
    ASSERT_NE(Icon, nullptr);
    // The billboard owns this material, which is why it can go when the billboard does.
    EXPECT_EQ(Icon->GetOuter(), V.Billboard);
    float Glow = 0;
    EXPECT_TRUE(Icon->GetScalarParameterValue("Glow", Glow));
    EXPECT_FLOAT_EQ(Glow, 1.15f);
    Arena->RefreshPickups({Star});
    EXPECT_EQ(Arena->PickupVisuals.FindRef(3).Holder, V.Holder);  // an entry is never rebuilt
    Arena->RefreshPickups({});
    EXPECT_TRUE(Arena->PickupVisuals.IsEmpty());
    EXPECT_FALSE(IsValid(V.Holder));
    EXPECT_FALSE(IsValid(V.Billboard));
    EXPECT_FALSE(IsValid(V.Marker));
    // The pickup's own material is freed with its billboard.
    for (int32 Frame = 0; Frame < 301; ++Frame) {
        // 301 steps of 0.01 give the world 3.01 s to free the material. The components are already
        // invalid right after the refresh, without a frame.
        World->Tick(0.01);
        World->EndFrame();
    }
    EXPECT_FALSE(IsValid(Icon));
}
