// The arena's views of the match record's arrays. Destroyed tiles and duel walls also keep the tile
// data that the rules read, on every machine; bombs, pickups and wall blocks are visual only and
// skipped when nothing is drawn. Entries are matched by id or tile, so a repeated call with the same
// array changes nothing but the copied times.
#include "engine/world/Material.h"
#include "engine/world/MaterialBillboardComponent.h"
#include "engine/world/StaticMeshComponent.h"
#include "engine/world/TextRenderComponent.h"
#include "engine/world/Texture.h"
#include "engine/world/World.h"
#include "game/arena/JIAssets.h"
#include "game/arena/JICatalogs.h"
#include "game/arena/JIContentPaths.h"
#include "game/arena/JIPropBuilders.h"
#include "game/arena/JIWorld.h"

namespace {
// Two sides of six pivots. RefreshHatPads takes the pivot index modulo HatsPerSide, so both sides
// show the same six choices.
constexpr int32 HatDisplayCount = 12;
constexpr int32 HatsPerSide = 6;
constexpr int32 RankBoardRows = 5;
constexpr int32 RankNameChars = 12;

// A null prop is ignored because the callers pass FindRef results, and most tiles need not have an
// entry in a given map. The second argument carries the change down to the attached parts.
void SetTreeVisible(USceneComponent* Prop, bool bVisible) {
    if (Prop) Prop->SetVisibility(bVisible, true);
}
}  // namespace

void AJIWorld::RefreshDestroyedTiles(const TArray<FIntPoint>& Tiles) {
    ApplyDestroyedTiles(Tiles);
    // Every prop is shown again before the listed ones are hidden. The array is the whole truth: a
    // tile that has dropped out of it, or an empty array, gets its prop back without being named.
    for (const auto& Pair : SnowmanProps) SetTreeVisible(Pair.Value, true);
    for (const auto& Pair : WallBlockProps) SetTreeVisible(Pair.Value, true);
    for (const FIntPoint& T : Tiles) {
        SetTreeVisible(SnowmanProps.FindRef(T), false);
        SetTreeVisible(WallBlockProps.FindRef(T), false);
    }
}

void AJIWorld::RefreshDuelWalls(const TArray<FIntPoint>& Walls) {
    SetDuelWallTiles(Walls);
    // The tile set above is what the rules read, so it has to be written before this return; a
    // machine that draws nothing stops here.
    if (!IsRenderingArena()) return;
    if (!DuelWallMID)
        DuelWallMID = MakeMID(JIContent::IceMaterial, FLinearColor(0.6f, 0.88f, 1.0f), 0.6f, 0.62f);
    const float Time = Now();
    // A block whose wall has gone is not removed here, it is only marked as lowering from now. The
    // bLowering test keeps a repeated call from moving Since forward and starting the lowering
    // over.
    for (auto& Pair : DuelWallBlocks)
        if (!DuelWallTiles.Contains(Pair.Key) && !Pair.Value.bLowering) {
            Pair.Value.Since = Time;
            Pair.Value.bLowering = true;
        }
    for (const FIntPoint& T : Walls) {
        if (FJIDuelWallBlock* Block = DuelWallBlocks.Find(T)) {
            // A wall that is listed again while its block is still lowering reuses that block and
            // turns it round. A block that is already up is left alone, so Since keeps its first
            // value.
            if (Block->bLowering) {
                Block->Since = Time;
                Block->bLowering = false;
            }
            continue;
        }
        // A block is made only where PristineKinds knows the tile and its kind there is walkable.
        // Other tiles still count as duel walls in the tile data but get no block.
        const EJITileKind* Pristine = PristineKinds.Find(T);
        if (!Pristine || !IsWalkableKind(*Pristine)) continue;
        FJIDuelWallBlock Block;
        // A tile index times 100 is the world position, so tile (3, 2) stands at (300, 200). The
        // 0.98 scale leaves a narrow gap between neighbouring blocks.
        Block.Block = AddMeshPart(nullptr, LoadRootedMesh(JIContent::Cube), DuelWallMID,
                                  FVector(T.X * 100.0, T.Y * 100.0, -60), FVector(0.98, 0.98, 1.2), false);
        Block.Since = Time;
        DuelWallBlocks.Add(T, Block);
    }
}

void AJIWorld::RefreshHatPads(const TArray<int32>& Choices) {
    // The caller may pass LastHatChoices itself to rebuild the pads from the kept choices;
    // comparing addresses avoids assigning the array to itself.
    if (&Choices != &LastHatChoices) LastHatChoices = Choices;
    const TArray<FJIHatDef>& Hats = GetHatCatalog();
    const int32 Count = FMath::Min(HatDisplayCount, DisplayPivots.Num());
    for (int32 I = 0; I < Count; ++I) {
        USceneComponent* Pivot = DisplayPivots[I];
        TArray<USceneComponent*> Below;
        // The descendants are collected into an array first, because destroying components changes
        // the child lists that would otherwise be walked. The pivot itself stays.
        Pivot->GetChildrenComponents(true, Below);
        for (USceneComponent* C : Below) C->DestroyComponent(false);
        // Pivot 8 gives pad 2, the same choice that pivot 2 shows.
        const int32 Pad = I % HatsPerSide;
        // A missing choice or an index outside the catalogue leaves the pivot empty, since its old
        // hat is already gone by now.
        if (Pad >= LastHatChoices.Num() || !Hats.IsValidIndex(LastHatChoices[Pad])) continue;
        const int32 Hat = LastHatChoices[Pad];
        BuildFolderProp(this, Pivot, Hats[Hat].AssetFolder, 0.f, 60.f, nullptr, GetHatRotation(Hat));
    }
}

void AJIWorld::RefreshRankBoard(const TArray<FJIRankRow>& Rows) {
    if (&Rows != &LastRankings) LastRankings = Rows;
    // Each row needs three texts, fifteen in all. With fewer nothing is written, but the rows were
    // kept above and can be shown by a later call with LastRankings.
    if (RankTexts.Num() < RankBoardRows * 3) return;
    for (int32 I = 0; I < RankBoardRows; ++I) {
        // Rows past the end of the rankings keep these empty strings, which wipes whatever an
        // earlier, longer list left on the board.
        FString Name, Wins, Rate;
        if (I < LastRankings.Num()) {
            // Two wins in three games give (400 + 3) / 6 = 67, one win in eight gives (200 + 8) /
            // 16 = 13. A row without games shows 0 instead of dividing by zero.
            const FJIRankRow& Row = LastRankings[I];
            // Percent rounded half up, in 64 bits: the totals come from a hand-editable file.
            const int64 Pct =
                Row.Games < 1 ? 0 : (static_cast<int64>(Row.Wins) * 200 + Row.Games) / (2 * int64(Row.Games));
            Name = FString::Printf("%d. %s", I + 1, *Row.Name.LeftChars(RankNameChars));
            Wins = FString::Printf("%d W", Row.Wins);
            Rate = FString::Printf("%lld%%", static_cast<long long>(Pct));
        } else if (I == 0) {
            Name = "No winners yet";
        }
        // The texts lie row by row as name, wins and rate, so row 2 uses entries 6, 7 and 8.
        RankTexts[3 * I]->SetText(Name);
        RankTexts[3 * I + 1]->SetText(Wins);
        RankTexts[3 * I + 2]->SetText(Rate);
    }
}

void AJIWorld::RefreshBombs(const TArray<FJIBombState>& Bombs) {
    if (!IsRenderingArena()) return;
    // The four materials are made together and shared by all bombs, so testing the first one
    // stands for the whole set.
    if (!BombBallMID) {
        BombBallMID = MakeMID(JIContent::ColorMaterial, FLinearColor(0.05f, 0.06f, 0.1f), 0.f, 0.45f);
        BombRedMID = MakeMID(JIContent::ColorMaterial, FLinearColor(0.62f, 0.05f, 0.04f), 0.f, 0.45f);
        BombBlueMID = MakeMID(JIContent::ColorMaterial, FLinearColor(0.04f, 0.2f, 0.7f), 0.f, 0.45f);
        BombSparkMID = MakeMID(JIContent::GlowMaterial, FLinearColor(1.0f, 0.5f, 0.1f), 12.f, 0.45f);
    }
    const float Time = Now();
    // Collects the ids of this call; the loop at the end removes each visual whose id is not among
    // them.
    TSet<int32> Live;
    for (const FJIBombState& Bomb : Bombs) {
        Live.Add(Bomb.Id);
        const FVector T(Bomb.Tile.X * 100.0, Bomb.Tile.Y * 100.0, 30);
        if (FJIBombVisual* V = BombVisuals.Find(Bomb.Id)) {
            // Only a target more than one unit away on some axis counts as a move. The same array
            // sent again therefore does not restart a motion that is under way.
            const FVector D = V->To - T;
            if (FMath::Abs(D.X) > 1 || FMath::Abs(D.Y) > 1 || FMath::Abs(D.Z) > 1) {
                // The new motion starts where the ball is drawn now, not at its old target, so a
                // bomb redirected halfway does not jump.
                V->From = V->Body ? V->Body->GetRelativeLocation() : V->To;
                V->To = T;
                V->MovedAt = Time;
            }
            V->ExplodeAt = Bomb.ExplodeAt;
            continue;
        }
        UMaterialInterface* Ball = Bomb.Team == EJITeam::Red    ? BombRedMID
                                   : Bomb.Team == EJITeam::Blue ? BombBlueMID
                                                                : BombBallMID;
        UStaticMesh* Sphere = LoadRootedMesh(JIContent::Sphere);
        FJIBombVisual V;
        // A new ball starts at height 70 and has its target at 30, so its first motion is a drop
        // onto the tile.
        V.From = FVector(T.X, T.Y, 70);
        V.Body = AddMeshPart(nullptr, Sphere, Ball, V.From, FVector(0.45), true);
        // The spark hangs on the body, so destroying the body's tree below takes it along.
        V.Spark = AddMeshPart(V.Body, Sphere, BombSparkMID, FVector(0, 0, 55), FVector(0.28), false);
        V.To = T;
        V.MovedAt = Time;
        V.ExplodeAt = Bomb.ExplodeAt;
        BombVisuals.Add(Bomb.Id, V);
    }
    // The loop runs over the keys and not over the map, because entries are removed inside it.
    for (const int32 Id : BombVisuals.GetKeys()) {
        if (Live.Contains(Id)) continue;
        DestroyComponentTree(BombVisuals.FindRef(Id).Body);
        BombVisuals.Remove(Id);
    }
}

void AJIWorld::RefreshPickups(const TArray<FJIPickup>& Pickups) {
    if (!IsRenderingArena()) return;
    if (!PickupGlowMID)
        PickupGlowMID = MakeMID(JIContent::GlowMaterial, FLinearColor(1.0f, 0.85f, 0.35f), 2.5f, 0.45f);
    TSet<int32> Live;
    for (const FJIPickup& Pickup : Pickups) {
        Live.Add(Pickup.Id);
        // A known pickup is skipped whole: its item, start, tile and landing time are those of the
        // first call that listed its id.
        if (PickupVisuals.Contains(Pickup.Id)) continue;
        FJIPickupVisual V;
        // The icon hangs on a holder at the pickup's start point, while the marker lies unattached
        // on the destination tile. That makes two separate trees, and both have to be destroyed
        // when the pickup goes.
        V.Holder = AddPivot(Pickup.From, 0.f);
        V.Billboard = NewObject<UMaterialBillboardComponent>(this);
        V.Billboard->SetupAttachment(V.Holder);
        // Each pickup has its own icon material because the texture differs by item; the marker's
        // glow material is shared.
        UMaterialInstanceDynamic* Icon =
            UMaterialInstanceDynamic::Create(LoadRootedMaterial(JIContent::IconMaterial), V.Billboard);
        if (UTexture2D* Texture = GetItemIcon(Pickup.Item)) Icon->SetTextureParameterValue("Icon", Texture);
        Icon->SetScalarParameterValue("Glow", 1.15f);
        V.Billboard->AddElement(Icon, nullptr, false, 48.f, 48.f, nullptr);
        V.Billboard->RegisterComponent();
        V.Marker = AddMeshPart(nullptr, LoadRootedMesh(JIContent::Cylinder), PickupGlowMID,
                               FVector(Pickup.Tile.X * 100.0, Pickup.Tile.Y * 100.0, 13),
                               FVector(0.45, 0.45, 0.02), false);
        // The marker starts hidden, as the pickup has yet to reach this tile.
        V.Marker->SetVisibility(false);
        V.From = Pickup.From;
        V.To = FVector(Pickup.Tile.X * 100.0, Pickup.Tile.Y * 100.0, 48);
        V.LandAt = Pickup.LandAt;
        PickupVisuals.Add(Pickup.Id, V);
    }
    for (const int32 Id : PickupVisuals.GetKeys()) {
        if (Live.Contains(Id)) continue;
        const FJIPickupVisual V = PickupVisuals.FindRef(Id);
        DestroyComponentTree(V.Holder);
        DestroyComponentTree(V.Marker);
        PickupVisuals.Remove(Id);
    }
}
