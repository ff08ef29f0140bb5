/*
 * Checks what AJIWorld builds: tile kinds and layouts in the constructor, then stones, ice, lines,
 * props, lights and texts in BeginPlay. The tests read the component tree and compare places,
 * counts and materials with values worked out from the tile letters and TileHash. Many share one
 * arena through Headless; a test that edits tiles, needs rendering or adds views builds its own.
 * Locations follow from the tile, X and Y times 100, so {23, 55} stands at (2300, 5500) and
 * reaches 50 units to each side.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/content/AssetRegistry.h"
#include "engine/world/InstancedStaticMeshComponent.h"
#include "engine/world/LightComponents.h"
#include "engine/world/Material.h"
#include "engine/world/TextRenderComponent.h"
#include "engine/world/World.h"
#include "game/arena/JIAssets.h"
#include "game/arena/JIWorld.h"

namespace {

// The actor lives in World, so Arena may be used only as long as this object exists.
struct FArena {
    std::unique_ptr<UWorld> World = std::make_unique<UWorld>();
    AJIWorld* Arena = nullptr;

    // Spawns the arena; Edit runs on the tile data before BeginPlay builds the visuals.
    explicit FArena(bool bRendering, const std::function<void(AJIWorld&)>& Edit = nullptr) {
        World->SetRendering(bRendering);
        Arena = World->SpawnActor<AJIWorld>();
        // The constructor has filled TileKinds by now and BeginPlay turns them into components, so
        // an edit has to happen between the two to show up in the visuals.
        if (Edit) Edit(*Arena);
        World->BeginPlay();
    }
};

// Built on the first call and shared by later tests in the process, so callers must leave it
// unchanged. The const does not enforce that: it stops at the Arena pointer, and the actor behind
// it can still be modified.
const FArena& Headless() {
    static FArena A(false);
    return A;
}

// A layer that was not created counts as one without instances, so the helpers below accept null.
TArray<FTransform> Instances(const UInstancedStaticMeshComponent* ISM) {
    return ISM ? ISM->GetInstances() : TArray<FTransform>();
}

int32 CountNear(const UInstancedStaticMeshComponent* ISM, const FVector& At, double Radius) {
    int32 N = 0;
    // The comparison adds 1 or 0, and an instance exactly at Radius counts.
    for (const FTransform& T : Instances(ISM)) N += FVector::Dist(T.GetLocation(), At) <= Radius;
    return N;
}

bool HasInstanceAt(const UInstancedStaticMeshComponent* ISM, const FVector& At) {
    return CountNear(ISM, At, 0.01) > 0;
}

// The pivots placed directly under the root at this location.
TArray<USceneComponent*> PivotsAt(const AJIWorld& A, const FVector& At) {
    // The class must match exactly. Meshes, lights and texts derive from USceneComponent too and
    // would otherwise be taken for pivots.
    TArray<USceneComponent*> Out;
    for (USceneComponent* C : A.Root->GetAttachChildren())
        if (C->GetClass() == USceneComponent::StaticClass() &&
            FVector::Dist(C->GetRelativeLocation(), At) < 0.01)
            Out.Add(C);
    return Out;
}

float GlowOf(const UPrimitiveComponent* C) {
    // The result stays -1 when slot 0 has no material, which cannot be mistaken for the 0.7 that
    // the crack test looks for.
    float Glow = -1;
    if (const UMaterialInterface* M = C->GetMaterial(0)) M->GetScalarParameterValue("Glow", Glow);
    return Glow;
}

}  // namespace

TEST(JIWorld, ConstructorBuildsTileDataAndTheRoot) {
    UWorld World;
    AJIWorld* A = World.SpawnActor<AJIWorld>();
    EXPECT_EQ(A->GetRootComponent(), A->Root);
    EXPECT_FALSE(A->bReplicates);
    EXPECT_TRUE(A->PrimaryActorTick.bCanEverTick);
    EXPECT_EQ(A->GetTileKind({3, 2}), EJITileKind::Snowman);
    EXPECT_EQ(A->Layouts.Num(), NumArenas);
    EXPECT_EQ(A->StonesISM, nullptr);  // the visuals wait for BeginPlay
}

TEST(JIWorld, LightingSkyAndFog) {
    // The arena is built without rendering, so these checks also show that the lights, sky and fog
    // do not depend on it.
    const AJIWorld& A = *Headless().Arena;
    const TArray<UDirectionalLightComponent*> Suns = A.GetComponents<UDirectionalLightComponent>();
    ASSERT_EQ(Suns.Num(), 1);
    EXPECT_FLOAT_EQ(Suns[0]->Intensity, 3.2f);
    EXPECT_TRUE(Suns[0]->bAtmosphereSunLight);
    EXPECT_EQ(Suns[0]->GetRelativeRotation(), FRotator(-48, 155, 0));
    EXPECT_EQ(A.GetComponents<USkyAtmosphereComponent>().Num(), 1);
    ASSERT_EQ(A.GetComponents<USkyLightComponent>().Num(), 1);
    EXPECT_TRUE(A.GetComponents<USkyLightComponent>()[0]->bRealTimeCapture);
    ASSERT_EQ(A.GetComponents<UExponentialHeightFogComponent>().Num(), 1);
    EXPECT_FLOAT_EQ(A.GetComponents<UExponentialHeightFogComponent>()[0]->StartDistance, 2500.f);
}

TEST(JIWorld, StoneBlocksTurnIcyAtTenIceTiles) {
    // Block (0, 0) gets exactly 10 ice tiles, block (1, 0) only 9.
    FArena F(false, [](AJIWorld& A) {
        // The loops cover two blocks of 4 x 4 tiles, each numbered 0 to 15 row by row. Tile (1, 2)
        // is number 9 of the first block and becomes ice, as 9 < 10; tile (5, 2) is number 9 of
        // the second and becomes floor, as 9 < 9 fails.
        for (int32 Y = 0; Y < 4; ++Y)
            for (int32 X = 0; X < 8; ++X) {
                const int32 InBlock = Y * 4 + X % 4;
                const bool bIce = X < 4 ? InBlock < 10 : InBlock < 9;
                // Adding an existing key replaces its value, so all 32 tiles get a known kind and
                // the ice counts are exact whatever the lobby had there.
                A.TileKinds.Add({X, Y}, bIce ? EJITileKind::Ice : EJITileKind::Floor);
            }
    });
    const AJIWorld& A = *F.Arena;
    // Tiles 0 to 3 have centres at 0 to 300, so the block's middle is 150, and the next block's is
    // 400 further on.
    EXPECT_TRUE(HasInstanceAt(A.IceStonesISM, {150, 150, 0}));
    EXPECT_FALSE(HasInstanceAt(A.StonesISM, {150, 150, 0}));
    EXPECT_TRUE(HasInstanceAt(A.StonesISM, {550, 150, 0}));
    EXPECT_FALSE(HasInstanceAt(A.IceStonesISM, {550, 150, 0}));
    // Every block with a tile has one stone, none where no grid lies.
    const int32 Stones = A.StonesISM->GetInstanceCount() + A.IceStonesISM->GetInstanceCount();
    // Changing kinds only moves a stone from one layer to the other, so the total matches that of
    // the unedited arena.
    EXPECT_EQ(Stones, Headless().Arena->StonesISM->GetInstanceCount() +
                          Headless().Arena->IceStonesISM->GetInstanceCount());
    EXPECT_FALSE(
        HasInstanceAt(Headless().Arena->StonesISM, {150, 5 * 400 + 150, 0}));  // the gap at rows 20..23
}

TEST(JIWorld, StoneYawFollowsTheBlock) {
    const AJIWorld& A = *Headless().Arena;
    for (const FTransform& T : Instances(A.StonesISM)) {
        // Undoes the placement: a stone at X 550 gives (550 - 150) / 400 = block 1.
        const int32 Bx = static_cast<int32>((T.GetLocation().X - 150) / 400);
        const int32 By = static_cast<int32>((T.GetLocation().Y - 150) / 400);
        // The mask keeps two bits, a quarter turn from 0 to 3, also when -By is negative. For
        // block (1, 1), -1 ^ 1 ends in the bits 10, so the stone turns by 2 * 90 = 180 degrees.
        // Both sides are normalized so that 270 and -90 compare as equal.
        EXPECT_NEAR(FRotator::NormalizeAxis(T.Rotator().Yaw),
                    FRotator::NormalizeAxis(((-By ^ Bx) & 3) * 90.0), 1e-6);
        EXPECT_NEAR(T.GetScale3D().X, 1.02, 1e-9);
    }
}

TEST(JIWorld, FrostRimsWhereTheIceEnds) {
    // An isolated ice tile in the lobby and an ice tile inside a Glacier Rink field.
    FArena F(false, [](AJIWorld& A) { A.TileKinds.Add({10, 13}, EJITileKind::Ice); });
    const AJIWorld& A = *F.Arena;
    // The rims lie 47 units from the tile's centre. A radius of 48 takes in these four and leaves
    // out a neighbour's nearest rim, which would be 53 away.
    EXPECT_EQ(CountNear(A.FrostISM, {1000, 1300, 13.5}, 48), 4);
    for (const FVector& Rim : {FVector(1000, 1347, 13.5), FVector(953, 1300, 13.5), FVector(1000, 1253, 13.5),
                               FVector(1047, 1300, 13.5)})
        EXPECT_TRUE(HasInstanceAt(A.FrostISM, Rim));
    // Tile {6, 125} has ice on its four sides, so it gets no rim.
    EXPECT_EQ(CountNear(A.FrostISM, {600, 12500, 13.5}, 48), 0);
    // A rim on an X edge is thin along X.
    for (const FTransform& T : Instances(A.FrostISM))
        if (FVector::Dist(T.GetLocation(), {953, 1300, 13.5}) < 0.01) {
            EXPECT_EQ(T.GetScale3D(), FVector(0.06, 1, 0.03));
        }
}

TEST(JIWorld, IceShadesAndCracksFollowTheTileHash) {
    const AJIWorld& A = *Headless().Arena;
    int32 IceTiles = 0, Cracked = 0;
    for (const auto& Pair : A.TileKinds)
        if (Pair.Value == EJITileKind::Ice) {
            ++IceTiles;
            // One tile hash in seven marks a cracked tile, and the same test picks the tile to
            // look up below.
            Cracked += TileHash(Pair.Key) % 7 == 0;
        }
    // Without a cracked tile the checks below would have nothing to look at.
    ASSERT_GT(Cracked, 0);
    // The crack layer is the cube layer with glow 0.7; the ice planes are the three planes at 12.8.
    const UInstancedStaticMeshComponent* Cracks = nullptr;
    int32 Planes = 0;
    for (UInstancedStaticMeshComponent* ISM : A.GetComponents<UInstancedStaticMeshComponent>()) {
        // Layers are recognised by what they hold, cracks by their glow and ice planes by the
        // height of their first instance. The three plane layers together must hold each ice tile
        // once.
        if (FMath::IsNearlyEqual(GlowOf(ISM), 0.7f, 1e-6)) Cracks = ISM;
        if (ISM->GetInstanceCount() > 0 && ISM->GetInstances()[0].GetLocation().Z == 12.8)
            Planes += ISM->GetInstanceCount();
    }
    EXPECT_EQ(Planes, IceTiles);
    ASSERT_NE(Cracks, nullptr);
    // A cracked tile has two cracks; the loop below looks up the one on the tile's centre.
    EXPECT_EQ(Cracks->GetInstanceCount(), 2 * Cracked);
    // The first crack of a hashed tile lies on its centre at the hashed angle.
    for (const auto& Pair : A.TileKinds) {
        if (Pair.Value != EJITileKind::Ice || TileHash(Pair.Key) % 7 != 0) continue;
        const FVector At(Pair.Key.X * 100.0, Pair.Key.Y * 100.0, 13.1);
        const FTransform* Found = Cracks->GetInstances().FindByPredicate(
            [&](const FTransform& T) { return FVector::Dist(T.GetLocation(), At) < 0.01; });
        ASSERT_NE(Found, nullptr);
        // The hash is divided by 8 as an integer before the remainder is taken. A hash of 49, for
        // example, is a multiple of 7 and gives 49 / 8 = 6, so 6 degrees.
        EXPECT_NEAR(FRotator::NormalizeAxis(Found->Rotator().Yaw),
                    FRotator::NormalizeAxis(static_cast<double>((TileHash(Pair.Key) / 8) % 180)), 1e-6);
        break;
    }
}

TEST(JIWorld, LobbyPadLinesAndDuelRingOutline) {
    const AJIWorld& A = *Headless().Arena;
    // A pad of 6 x 6 tiles needs seven lines each way. Instances 0 to 6 step along X from 450 to
    // 1050, and 7 to 13 step along Y from 250 to 850, so the tests below depend on that order.
    ASSERT_EQ(A.RedLineISM->GetInstanceCount(), 14);
    ASSERT_EQ(A.BlueLineISM->GetInstanceCount(), 14);
    EXPECT_EQ(A.RedLineISM->GetInstances()[0].GetLocation(), FVector(450, 550, 14));
    EXPECT_EQ(A.RedLineISM->GetInstances()[6].GetLocation(), FVector(1050, 550, 14));
    EXPECT_EQ(A.RedLineISM->GetInstances()[7].GetLocation(), FVector(750, 250, 14));
    EXPECT_EQ(A.RedLineISM->GetInstances()[7].GetScale3D(), FVector(6, 0.03, 0.03));
    // The blue pad begins at X 1050, where the red one ends, so both layers have a line there.
    EXPECT_EQ(A.BlueLineISM->GetInstances()[0].GetLocation(), FVector(1050, 550, 14));
    EXPECT_EQ(A.BlueLineISM->GetInstances()[13].GetLocation(), FVector(1350, 850, 14));
    // Each 7 x 7 duel square has 28 outer edges.
    EXPECT_EQ(A.PlazaLineISM->GetInstanceCount(), 3 * 28);
    // Tile {10, 166} is on the left side of a duel square. Its outer edge at X 951 is drawn, while
    // the inner edge at 1049, shared with the next tile of the square, is not.
    EXPECT_FALSE(HasInstanceAt(A.PlazaLineISM, {1000 + 49, 16600, 13.2}));
    EXPECT_TRUE(HasInstanceAt(A.PlazaLineISM, {1000 - 49, 16600, 13.2}));
}

TEST(JIWorld, TilesAndPadsOfTheLetters) {
    const AJIWorld& A = *Headless().Arena;
    // Team pads and hat pads in the lobby, spawn tiles only on Bomb Bay and Snowball Fort.
    EXPECT_EQ(A.RedTileISM->GetInstanceCount(), 30 + 6 + 8 + 9 + 10 + 9);
    EXPECT_EQ(A.BlueTileISM->GetInstanceCount(), 30 + 6 + 8 + 9 + 10 + 9);
    EXPECT_TRUE(HasInstanceAt(A.RedTileISM, {500, 400, 12.5}));    // r
    EXPECT_TRUE(HasInstanceAt(A.RedTileISM, {100, 16200, 12.5}));  // R on Bomb Bay
    EXPECT_FALSE(HasInstanceAt(A.RedTileISM, {200, 4200, 12.5}));  // R on Frozen Field
    // Y 1000 separates the lobby's pads, at scale 0.97, from the smaller spawn tiles of the maps,
    // at 0.92.
    for (const FTransform& T : A.RedTileISM->GetInstances())
        EXPECT_DOUBLE_EQ(T.GetScale3D().X, T.GetLocation().Y < 1000 ? 0.97 : 0.92);
    // There is one display for each pad. Pivots 0 to 11 hang at Z 95 and 12 to 16 at Z 130, so the
    // order in DisplayPivots matters.
    EXPECT_EQ(A.PadISM->GetInstanceCount(), 12 + 5);
    ASSERT_EQ(A.DisplayPivots.Num(), 17);
    EXPECT_EQ(A.DisplayPivots[0]->GetRelativeLocation(), FVector(500, 300, 95));
    EXPECT_EQ(A.DisplayPivots[11]->GetRelativeLocation(), FVector(1600, 300, 95));
    EXPECT_EQ(A.DisplayPivots[12]->GetRelativeLocation(), FVector(200, 1200, 130));
    EXPECT_EQ(A.DisplayPivots[16]->GetRelativeLocation(), FVector(1800, 1200, 130));
}

TEST(JIWorld, PropsOfTheLetters) {
    const AJIWorld& A = *Headless().Arena;
    // The terms add up to 56, the number other tests here expect as well.
    EXPECT_EQ(A.SnowmanProps.Num(), 2 + 3 + 18 + 4 + 4 + 8 + 8 + 9);
    EXPECT_EQ(A.WallBlockProps.Num(), 66 + 82 + 92 + 24);
    ASSERT_EQ(A.CannonPivots.Num(), 4);
    EXPECT_EQ(A.CannonPivots[0]->GetRelativeLocation(), FVector(300, 8100, 0));
    EXPECT_EQ(A.CannonPivots[3]->GetRelativeLocation(), FVector(2100, 9300, 0));
    EXPECT_DOUBLE_EQ(A.CannonPivots[0]->GetRelativeRotation().Yaw, 45);

    struct FRow {
        const char* What;
        FIntPoint Tile;
        double Yaw;
    };
    // The tree uses the whole circle, hash % 360. A snowman's yaw is hash % 30 + 30, from 30 to 59
    // degrees, and a snow heap takes the two lowest bits as quarter turns.
    const uint32 H = TileHash(0, 40);
    const FRow Rows[] = {
        {"a T in the bottom-right corner is a fence along the row", {23, 55}, 0},
        {"a T on the last column is a fence across", {23, 41}, 90},
        {"a T elsewhere is a tree at the hashed yaw", {0, 40}, static_cast<double>(H % 360)},
        {"a wall piece on the first row runs along it", {2, 80}, 0},
        {"a wall piece on a side runs across", {2, 81}, 90},
        {"a flag pole", {3, 161}, 45},
        {"a snow heap turns by quarter turns", {7, 42}, static_cast<double>((TileHash(7, 42) & 3) * 90)},
        {"a snowman", {3, 2}, static_cast<double>(TileHash(3, 2) % 30 + 30)},
        {"the rankings board", {2, 6}, 45},
    };
    for (const FRow& R : Rows) {
        SCOPED_TRACE(R.What);
        const TArray<USceneComponent*> P = PivotsAt(A, FVector(R.Tile.X * 100.0, R.Tile.Y * 100.0, 0));
        // Exactly one pivot may stand on the tile; a second would mean that two letters or passes
        // placed a prop there.
        ASSERT_EQ(P.Num(), 1);
        EXPECT_DOUBLE_EQ(P[0]->GetRelativeRotation().Yaw, R.Yaw);
    }
    // SnowmanProps must hold the very pivot found under the root, not another component at the
    // same place.
    EXPECT_EQ(A.SnowmanProps.FindRef({3, 2}), PivotsAt(A, {300, 200, 0})[0]);
    // Nothing stands on plain floor, ice or a spawn tile.
    for (FIntPoint Empty : {FIntPoint(1, 1), FIntPoint(4, 124), FIntPoint(2, 42)})
        EXPECT_TRUE(PivotsAt(A, FVector(Empty.X * 100.0, Empty.Y * 100.0, 0)).IsEmpty());
}

TEST(JIWorld, FlagsTakeTheColourOfTheirHalf) {
    const AJIWorld& A = *Headless().Arena;
    auto FlagGlowColour = [&](FIntPoint Tile) {
        // The coloured part is the pivot's second child, so this depends on the order in which a
        // flag's parts are attached.
        USceneComponent* Pivot = PivotsAt(A, FVector(Tile.X * 100.0, Tile.Y * 100.0, 0))[0];
        FLinearColor C;
        Cast<UPrimitiveComponent>(Pivot->GetAttachChildren()[1])
            ->GetMaterial(0)
            ->GetVectorParameterValue("Color", C);
        return C;
    };
    // Both poles are on row 161. The one at x 3 must be red and the one at x 23 blue.
    EXPECT_EQ(FlagGlowColour({3, 161}), FLinearColor(0.95f, 0.18f, 0.15f));
    EXPECT_EQ(FlagGlowColour({23, 161}), FLinearColor(0.15f, 0.55f, 1.0f));
}

TEST(JIWorld, WallBlocksAreThreeCubes) {
    const AJIWorld& A = *Headless().Arena;
    USceneComponent* Ice = A.WallBlockProps.FindRef({11, 163});    // X
    USceneComponent* Packed = A.WallBlockProps.FindRef({4, 161});  // x
    ASSERT_TRUE(Ice && Packed);
    ASSERT_EQ(Ice->GetAttachChildren().Num(), 3);
    ASSERT_EQ(Packed->GetAttachChildren().Num(), 3);
    // The jitter runs from 0 to 6 * 0.006 = 0.036 and is added to X and taken from Y. A remainder
    // of 3 gives 0.018 and a cube of 0.898 by 0.862.
    const double J = (TileHash(11, 163) % 7) * 0.006;
    EXPECT_EQ(Ice->GetAttachChildren()[1]->GetRelativeScale3D(), FVector(0.88 + J, 0.88 - J, 0.8));
    EXPECT_FALSE(Cast<UPrimitiveComponent>(Ice->GetAttachChildren()[1])->CastShadow);
    EXPECT_EQ(Packed->GetAttachChildren()[2]->GetRelativeLocation(), FVector(0, 0, 4));
}

TEST(JIWorld, RankingsBoardAndMapLabels) {
    const AJIWorld& A = *Headless().Arena;
    // The cells are stored row by row, five rows of three. Rows are 31 units apart, so cell 14 in
    // the last row is at Z 194 - 124 = 70, and its Y of -136 mirrors that of cell 0.
    ASSERT_EQ(A.RankTexts.Num(), 15);
    EXPECT_EQ(A.RankTexts[0]->GetRelativeLocation(), FVector(6, 136, 194));
    EXPECT_EQ(A.RankTexts[14]->GetRelativeLocation(), FVector(6, -136, 194 - 31 * 4));
    EXPECT_EQ(A.RankTexts[1]->HorizontalAlignment, EHTA_Right);
    EXPECT_EQ(A.RankTexts[0]->GetText(), "No winners yet");  // BeginPlay shows the (empty) rankings
    TArray<FString> Labels;
    // Map labels hang directly under the root. Filtering by parent leaves out the board's title
    // and cells.
    for (UTextRenderComponent* T : A.GetComponents<UTextRenderComponent>())
        if (T->GetAttachParent() == A.Root) Labels.Add(T->GetText());
    const TArray<FString> Maps = {"Frozen Field", "Cannon Cove", "Glacier Rink", "Bomb Bay", "Snowball Fort"};
    EXPECT_EQ(Labels, Maps);
}

TEST(JIWorld, NoComponentHasCollision) {
    // A rendering arena also holds the snowfall; the views add bombs, pickups and duel walls.
    FArena Rendered(true);
    // BeginPlay has already run, so these calls add components to a finished arena, and those must
    // have collision off too.
    Rendered.Arena->RefreshBombs({FJIBombState{1, FIntPoint(2, 2), 9.f, 1, EJITeam::Red}});
    Rendered.Arena->RefreshPickups({FJIPickup{1, FIntPoint(3, 3), EJIItem::Star, 0.f, FVector(300, 300, 0)}});
    // The braced list needs elements of one type. Headless returns a const arena and Rendered is
    // not const, hence the cast.
    for (const FArena* A : {&Headless(), static_cast<const FArena*>(&Rendered)}) {
        int32 Texts = 0;
        for (UPrimitiveComponent* C : A->Arena->GetComponents<UPrimitiveComponent>()) {
            EXPECT_EQ(C->GetCollisionEnabled(), ECollisionEnabled::NoCollision) << *C->GetName();
            Texts += C->IsA<UTextRenderComponent>();
        }
        EXPECT_EQ(Texts, 1 + 15 + 5) << "the board's title, its cells and the map labels";
    }
}

TEST(JIWorld, BorderSceneryIsTheSameOnEveryRun) {
    // BeginPlay is not called, so the border is the only scenery under the root. Transforms are
    // copied out because World is destroyed when the lambda returns.
    auto Border = [](int32 Grid) {
        UWorld World;
        AJIWorld* A = World.SpawnActor<AJIWorld>();
        A->BuildZoneBorder(Grid);
        TArray<FTransform> Out;
        for (USceneComponent* C : A->Root->GetAttachChildren()) Out.Add(C->GetRelativeTransform());
        return Out;
    };
    const TArray<FTransform> First = Border(3);
    const TArray<FTransform> Second = Border(3);
    // Guards the comparison below, which would pass on two empty borders.
    ASSERT_GT(First.Num(), 40);
    ASSERT_EQ(First.Num(), Second.Num());
    for (int32 I = 0; I < First.Num(); ++I) {
        EXPECT_EQ(First[I].GetLocation(), Second[I].GetLocation());
        // A tolerance of 0 asks for exactly equal rotations, as the same seed must repeat the same
        // draws.
        EXPECT_TRUE(First[I].GetRotation().Equals(Second[I].GetRotation(), 0));
    }
    // Another grid draws from another seed.
    const TArray<FTransform> Other = Border(4);
    ASSERT_FALSE(Other.IsEmpty());
    EXPECT_NE(Other[0].GetLocation().X, First[0].GetLocation().X);
    // Everything lies outside the grid's rectangle.
    for (const FTransform& T : First) {
        // Grid 3 covers x 0 to 35 and rows 120 to 147. With half a tile on each side that is X -50
        // to 3550 and Y 11950 to 14750.
        const FVector P = T.GetLocation();
        EXPECT_FALSE(P.X > -50 && P.X < 3550 && P.Y > 11950 && P.Y < 14750) << P.X << "," << P.Y;
    }
}

TEST(JIWorld, NoSnowfallWithoutRendering) {
    const AJIWorld& A = *Headless().Arena;
    EXPECT_EQ(A.SnowfallISM, nullptr);
    EXPECT_TRUE(A.FlakePositions.IsEmpty());
    EXPECT_TRUE(A.FlakeVelocities.IsEmpty());
    // The rest of the arena is all there.
    EXPECT_GT(A.StonesISM->GetInstanceCount(), 0);
    EXPECT_EQ(A.SnowmanProps.Num(), 56);

    FArena Drawn(true);
    ASSERT_NE(Drawn.Arena->SnowfallISM, nullptr);
    EXPECT_EQ(Drawn.Arena->SnowfallISM->GetInstanceCount(), 450);
    ASSERT_EQ(Drawn.Arena->FlakePositions.Num(), 450);
    for (int32 I = 0; I < 450; ++I) {
        const FVector P = Drawn.Arena->FlakePositions[I], V = Drawn.Arena->FlakeVelocities[I];
        // These limits lie around zero, not around LobbyCentre, so the stored positions are
        // offsets.
        EXPECT_TRUE(P.Z >= 0 && P.Z <= 1400 && FMath::Abs(P.X) <= 1800 && FMath::Abs(P.Y) <= 1800);
        // Flakes always fall: from the top at 1400 a flake needs about 11 s at 130 units a second
        // and about 23 s at 60.
        EXPECT_TRUE(V.Z >= -130 && V.Z <= -60 && FMath::Abs(V.X) <= 20 && FMath::Abs(V.Y) <= 20);
    }
}

TEST(JIWorld, DedicatedServerMakesNoSnowfall) {
    UWorld World;
    // Rendering is switched on here so that the net mode alone must keep the snowfall away.
    World.SetRendering(true);
    World.SetNetMode(NM_DedicatedServer);
    AJIWorld* A = World.SpawnActor<AJIWorld>();
    World.BeginPlay();
    EXPECT_EQ(A->SnowfallISM, nullptr);
}

TEST(JIWorld, MissingContentLeavesPartsEmpty) {
    // A prop whose mesh is missing gets an empty pivot; the arena is built all the same.
    const FString Fence = "/Game/Jolly/Props/Cozy/Fence1.Fence1";
    // Loaded before the registry entry is removed, as the same pointer is needed to put the entry
    // back.
    UStaticMesh* Saved = LoadRootedMesh(*Fence);
    FAssetRegistry::Get().RemoveAsset(Fence);
    {
        // This needs an arena of its own: the shared one may already have been built with the
        // fence mesh. The inner scope destroys it before the entry is restored.
        FArena F(false);
        const TArray<USceneComponent*> P = PivotsAt(*F.Arena, {2300, 5500, 0});
        ASSERT_EQ(P.Num(), 1);
        // The tile's pivot holds the prop's pivot, which in turn holds the mesh parts. With the
        // mesh gone only the last level is empty.
        ASSERT_EQ(P[0]->GetAttachChildren().Num(), 1);  // the prop's own pivot
        EXPECT_TRUE(P[0]->GetAttachChildren()[0]->GetAttachChildren().IsEmpty());
        EXPECT_EQ(F.Arena->SnowmanProps.Num(), 56);
    }
    // The registry is shared by the whole process. If the mesh was not there to begin with, there
    // is nothing to put back.
    if (Saved) FAssetRegistry::Get().AddAsset(Fence, Saved);  // for the tests that follow in this process
}

TEST(JIWorld, PropVariantsFollowTheMapAndTheHash) {
    const AJIWorld& A = *Headless().Arena;
    const TArray<UStaticMesh*> Pbr = ListMeshParts("/Game/Jolly/Props/PBRSnowman");
    ASSERT_FALSE(Pbr.IsEmpty());  // the content has both snowmen
    UStaticMesh* Plain = LoadRootedMesh("/Game/Jolly/Props/Cozy/Snowman.Snowman");
    ASSERT_NE(Plain, nullptr);
    int32 PbrCount = 0, PlainCount = 0;
    for (const auto& Pair : A.SnowmanProps) {
        const FIntPoint Tile = Pair.Key;
        const bool bCannonCove = A.ZoneOf(Tile) == 2;
        // Cannon Cove uses the PBR snowman throughout; elsewhere an odd hash selects it and an
        // even one the plain snowman.
        const bool bPbr = bCannonCove || (TileHash(Tile) & 1) != 0;
        // Goes down the same two levels as every prop: tile pivot, prop pivot, first mesh part.
        USceneComponent* Prop = Pair.Value->GetAttachChildren()[0];
        const UStaticMesh* First = Cast<UStaticMeshComponent>(Prop->GetAttachChildren()[0])->GetStaticMesh();
        EXPECT_EQ(First, bPbr ? Pbr[0] : Plain) << Tile.X << "," << Tile.Y;
        (bPbr ? PbrCount : PlainCount)++;
    }
    // Both variants must have been seen, or the loop could pass after checking only one side of
    // the choice.
    EXPECT_GT(PlainCount, 0);
    EXPECT_GT(PbrCount, 18);

    // The corner fence, and the cannon's parts: only its "Tier3" meshes.
    const USceneComponent* Fence = PivotsAt(A, {2300, 5500, 0})[0]->GetAttachChildren()[0];
    EXPECT_EQ(Cast<UStaticMeshComponent>(Fence->GetAttachChildren()[0])->GetStaticMesh(),
              LoadRootedMesh("/Game/Jolly/Props/Cozy/Fence1.Fence1"));
    const USceneComponent* Cannon = A.CannonPivots[0]->GetAttachChildren()[0];
    // An empty cannon would let the loop below pass without looking at a single part.
    ASSERT_FALSE(Cannon->GetAttachChildren().IsEmpty());
    for (const USceneComponent* Part : Cannon->GetAttachChildren())
        EXPECT_TRUE(Cast<UStaticMeshComponent>(Part)->GetStaticMesh()->GetName().Contains(
            "Tier3", ESearchCase::IgnoreCase));
}
