// The arena's props by grid letter, the lobby's map pads and rankings board, and the seeded
// scenery around each grid. Every variant and angle follows from the tile's hash or a fixed seed,
// so every machine builds the same arena.
#include "engine/core/Random.h"
#include "engine/world/InstancedStaticMeshComponent.h"
#include "engine/world/Material.h"
#include "engine/world/TextRenderComponent.h"
#include "game/arena/JIAssets.h"
#include "game/arena/JICatalogs.h"
#include "game/arena/JIContentPaths.h"
#include "game/arena/JIPropBuilders.h"
#include "game/arena/JIWorld.h"

namespace {

// clang-format off
const char* const RockPairs[15][2] = {
    {"rock_034", "rock_067"}, {"rock_035", "rock_068"}, {"rock_036", "rock_069"}, {"rock_037", "rock_070"},
    {"rock_038", "rock_071"}, {"rock_040", "rock_073"}, {"rock_042", "rock_075"}, {"rock_052", "rock_085"},
    {"rock_053", "rock_086"}, {"rock_054", "rock_087"}, {"rock_055", "rock_088"}, {"rock_058", "rock_091"},
    {"rock_060", "rock_093"}, {"rock_064", "rock_097"}, {"rock_066", "rock_099"},
};
// clang-format on
const char* const Trees[3] = {"Tree2", "Pine4", "Tree1"};
const char* const WallPieces[3] = {"Wall1", "Wall2", "Wall3"};
const char* const SnowHeaps[3] = {"Snow3", "Snow2", "Snow4"};
// The border code draws from this table and the next with a fixed count of 6, as BuildCell does
// with % 3 for the three-entry tables, so changing a table's length means changing those counts
// too.
const char* const BorderTrees[6] = {"Pine4", "Tree2", "Pine5", "Tree1", "Pine3", "DeadTree"};
const char* const BorderSnow[6] = {"Snow1", "Snow2", "Snow4", "Snow5", "Stump1", "Stump2"};
const char* const Cottages[3] = {"Cottage1", "Cottage2", "Cottage3"};

// An object path names the package and then the object inside it, hence the name twice: "Well"
// becomes /Game/Jolly/Props/Cozy/Well.Well.
UStaticMesh* CozyMesh(const char* Name) {
    return LoadRootedMesh(*FString::Printf("/Game/Jolly/Props/Cozy/%s.%s", Name, Name));
}
UStaticMesh* RockMesh(const char* Name) {
    return LoadRootedMesh(*FString::Printf("/Game/Jolly/Props/Seasonal/%s.%s", Name, Name));
}

// The cannon's parts: the meshes of the cannon folder named "Tier3", in listing order.
TArray<UStaticMesh*> CannonParts() {
    TArray<UStaticMesh*> Parts;
    // Null entries are skipped before their name is read, and a folder with no match gives an
    // empty list. The case of "Tier3" does not matter.
    for (UStaticMesh* Mesh : ListMeshParts(JIContent::CannonFolder))
        if (Mesh && Mesh->GetName().Contains("Tier3", ESearchCase::IgnoreCase)) Parts.Add(Mesh);
    return Parts;
}

// Turns a size in centimetres into a scale for the 100-unit basic cube: Cm(14, 14, 240) gives
// (0.14, 0.14, 2.4), a post 240 tall.
FVector Cm(double X, double Y, double Z) { return FVector(X / 100, Y / 100, Z / 100); }

// An index among N by a fraction in [0, 1).
int32 Pick(double R, int32 N) { return FMath::Clamp(static_cast<int32>(std::floor(N * R)), 0, N - 1); }

// Whole degrees from 0 to 359, so a hash of 725 gives 5. 360 divides by 3 and by 4, so a prop that
// also takes its variant from H % 3 or H & 3 sees only every third or fourth angle for a given
// variant.
float YawOf(uint32 H) { return static_cast<float>(H % 360); }

// Every material slot of the prop's part that shows Mesh.
void PaintPart(USceneComponent* Prop, UStaticMesh* Mesh, UMaterialInterface* Material) {
    // Without this test a null Mesh would match a part that shows no mesh, and the slot count
    // would be read through the null pointer.
    if (!Mesh) return;
    // Looks at direct children only, so the parts must hang straight from Prop. Parts that show
    // another mesh keep their materials.
    for (USceneComponent* C : Prop->GetAttachChildren())
        if (UStaticMeshComponent* Part = Cast<UStaticMeshComponent>(C); Part && Part->GetStaticMesh() == Mesh)
            for (int32 Slot = 0; Slot < Mesh->GetNumMaterials(); ++Slot) Part->SetMaterial(Slot, Material);
}

}  // namespace

// Makes the shared prop materials on first use; later calls return at once. Rocks and wall blocks
// use these same instances, so changing a parameter on one recolours every prop that wears it.
void AJIWorld::EnsurePropMaterials() {
    // The first material stands for the whole set, so a material added here has to be made in this
    // same pass.
    if (RockStoneMID) return;
    RockStoneMID = MakeMID(JIContent::ColorMaterial, FLinearColor(0.32f, 0.36f, 0.44f), 0.f, 0.45f);
    RockSnowMID = MakeMID(JIContent::ColorMaterial, FLinearColor(0.92f, 0.95f, 1.0f), 0.f, 0.45f);
    BlockMID = MakeMID(JIContent::ColorMaterial, FLinearColor(0.5f, 0.66f, 0.86f), 0.f, 0.45f);
    BlockCapMID = MakeMID(JIContent::ColorMaterial, FLinearColor(0.95f, 0.97f, 1.0f), 0.f, 0.45f);
    IceBlockMID = MakeMID(JIContent::IceMaterial, FLinearColor(0.55f, 0.85f, 1.0f), 0.5f, 0.6f);
    IceCoreMID = MakeMID(JIContent::ColorMaterial, FLinearColor(0.12f, 0.3f, 0.55f), 0.f, 0.45f);
}

// Builds what one grid letter stands for on one tile. Letter picks the prop, the tile's hash picks
// variant and angle, and the place within the grid decides fences, wall direction and flag colour.
// Kind matters only for 'h'. Letters without a case build nothing.
void AJIWorld::BuildCell(FIntPoint Tile, EJITileKind Kind, char Letter, int32 GridIndex) {
    // Must come before Zones is read, since GridIndex indexes its arrays.
    if (GridIndex < 0 || GridIndex >= NumArenaGrids) return;
    const uint32 H = TileHash(Tile);
    // The tile's centre, with 100 units to a tile: tile (3, 2) stands at (300, 200, 0) and reaches
    // 50 units to either side.
    const FVector At(Tile.X * 100.0, Tile.Y * 100.0, 0);
    const FIntPoint Rel = Tile - Zones.Origin[GridIndex];
    const FIntPoint Size = Zones.Size[GridIndex];
    const bool bLastColumn = Rel.X == Size.X - 1;
    const bool bFirstRow = Rel.Y == 0;
    const bool bLastRow = Rel.Y == Size.Y - 1;

    // Stone and snow come from the same row of RockPairs and share one pivot, so they match and
    // turn together. A hash of 37 gives row 37 % 15 = 7, rock_052 with rock_085, at 37 degrees.
    auto Rock = [&](float Height, float Width) {
        EnsurePropMaterials();
        const auto& Pair = RockPairs[H % 15];
        UStaticMesh* Stone = RockMesh(Pair[0]);
        UStaticMesh* Snow = RockMesh(Pair[1]);
        USceneComponent* Prop = BuildPartsProp(this, AddPivot(At, YawOf(H)), {Stone, Snow}, Height, Width,
                                               nullptr, FQuat::Identity());
        // PaintPart finds parts by the mesh they show, so painting has to follow the build.
        PaintPart(Prop, Stone, RockStoneMID);
        PaintPart(Prop, Snow, RockSnowMID);
    };

    switch (Letter) {
        case 'R':
        case 'B':
            // The first four grids get no coloured tile for 'R' and 'B'; the lower-case letters
            // below lay one in every grid.
            if (GridIndex >= 4)
                (Letter == 'R' ? RedTileISM : BlueTileISM)
                    ->AddInstance(FTransform(FRotator(), At + FVector(0, 0, 12.5), FVector(0.92, 0.92, 1.0)));
            break;
        case 'r':
        case 'u':
            (Letter == 'r' ? RedTileISM : BlueTileISM)
                ->AddInstance(FTransform(FRotator(), At + FVector(0, 0, 12.5), FVector(0.97, 0.97, 1.0)));
            break;
        // One letter serves both teams, so the colour comes from Kind: anything other than
        // RedHatPad gets a blue tile.
        case 'h':
            (Kind == EJITileKind::RedHatPad ? RedTileISM : BlueTileISM)
                ->AddInstance(FTransform(FRotator(), At + FVector(0, 0, 12.5), FVector(0.97, 0.97, 1.0)));
            PadISM->AddInstance(FTransform(FRotator(), At + FVector(0, 0, 13), FVector(0.6, 0.6, 0.03)));
            // Tick turns this pivot by its place in the list, 30 degrees ahead of the entry
            // before, so the build order sets the phase.
            DisplayPivots.Add(AddPivot(At + FVector(0, 0, 95), 0.f));
            break;
        case 'C': {
            USceneComponent* Pivot = AddPivot(At, 45.f);
            BuildPartsProp(this, Pivot, CannonParts(), 170.f, 0.f, nullptr, FQuat::Identity());
            // A cannon kick refers to its cannon by index in this list, and Tick scales the pivot
            // found there. The order in which cannon cells are built is therefore part of the
            // cannon's identity.
            CannonPivots.Add(Pivot);
            break;
        }
        case 'F': {
            USceneComponent* Pivot = AddPivot(At, 45.f);
            // Integer division gives the middle column of an odd width to blue: with 9 columns, 0
            // to 3 are red and 4 to 8 blue.
            const bool bRedHalf = Rel.X < Size.X / 2;
            const FLinearColor Flag =
                bRedHalf ? FLinearColor(0.95f, 0.18f, 0.15f) : FLinearColor(0.15f, 0.55f, 1.0f);
            // The pole is 240 tall and centred at 120, so it stands on the ground and its top
            // meets the ball at 244.
            AddMeshPart(Pivot, LoadRootedMesh(JIContent::Cylinder),
                        MakeMID(JIContent::ColorMaterial, FLinearColor(0.25f, 0.16f, 0.08f), 0.f, 0.45f),
                        FVector(0, 0, 120), FVector(0.08, 0.08, 2.4), true);
            // The cloth is 62 wide and centred 34 out, so it runs from 3 to 65. Its inner edge
            // sits just inside the pole's radius of 4, leaving no gap.
            AddMeshPart(Pivot, LoadRootedMesh(JIContent::Cube),
                        MakeMID(JIContent::GlowMaterial, Flag, 1.6f, 0.45f), FVector(0, 34, 205),
                        FVector(0.03, 0.62, 0.4), true);
            AddMeshPart(Pivot, LoadRootedMesh(JIContent::Sphere),
                        MakeMID(JIContent::GlowMaterial, FLinearColor(1.0f, 0.85f, 0.4f), 3.f, 0.45f),
                        FVector(0, 0, 244), FVector(0.12), false);
            AddMeshPart(Pivot, LoadRootedMesh(JIContent::Cube),
                        MakeMID(JIContent::ColorMaterial, FLinearColor(0.95f, 0.97f, 1.0f), 0.f, 0.45f),
                        FVector(0, 0, 6), FVector(0.5, 0.5, 0.12), true);
            break;
        }
        case 'I':
        case 'O':
            Rock(120.f, 112.f);
            break;
        case 'i':
            Rock(60.f, 85.f);
            break;
        case 'K':
            BuildRankBoard(At);
            break;
        case 'L': {
            USceneComponent* Pivot = AddPivot(At, YawOf(H));
            // The two low bits pick one of four props: a hash of 6 gives case 2, the snow heap,
            // turned 6 degrees.
            switch (H & 3) {
                case 0:
                    BuildFolderProp(this, Pivot, "/Game/Jolly/Props/Sled", 0.f, 95.f, nullptr,
                                    FQuat::Identity());
                    break;
                case 1:
                    BuildMeshProp(this, Pivot, CozyMesh("Stump2"), 55.f, 90.f);
                    break;
                case 2:
                    BuildMeshProp(this, Pivot, CozyMesh("Snow1"), 0.f, 95.f);
                    break;
                default:
                    BuildMeshProp(this, Pivot, CozyMesh("Well"), 0.f, 95.f);
                    break;
            }
            break;
        }
        case 'N':
            BuildFolderProp(this, AddPivot(At, 45.f), "/Game/Jolly/Props/WoodenSign", 120.f, 0.f, nullptr,
                            FQuat::Identity());
            break;
        case 'P': {
            // Heaps turn in quarter turns: a hash of 7 gives 3 * 90 = 270 degrees and
            // SnowHeaps[1], Snow2.
            USceneComponent* Prop = BuildMeshProp(this, AddPivot(At, static_cast<float>((H & 3) * 90)),
                                                  CozyMesh(SnowHeaps[H % 3]), 0.f, 135.f);
            Prop->SetRelativeScale3D(FVector(1, 1, 1.1));
            break;
        }
        case 'S': {
            // Snowmen keep to 30 to 59 degrees: a hash of 100 gives 10 + 30 = 40.
            USceneComponent* Pivot = AddPivot(At, static_cast<float>(H % 30 + 30));
            // Grid 2 uses the folder snowman throughout; elsewhere odd hashes get it and even ones
            // the Cozy mesh.
            if (GridIndex == 2 || (H & 1) != 0)
                BuildFolderProp(this, Pivot, "/Game/Jolly/Props/PBRSnowman", 135.f, 0.f, nullptr,
                                FQuat::Identity());
            else
                BuildMeshProp(this, Pivot, CozyMesh("Snowman"), 115.f, 95.f);
            // Filed by tile, so the prop can be found again from its grid position.
            SnowmanProps.Add(Tile, Pivot);
            break;
        }
        case 'T':
        case 't':
            // Tree letters on the last column or row become fences, turned to run along that edge.
            // The first column and row keep their trees unless they meet one of those edges.
            if (bLastColumn || bLastRow) {
                // The last-row rule wins in the corner.
                BuildMeshProp(this, AddPivot(At, bLastRow ? 0.f : 90.f), CozyMesh("Fence1"), 0.f, 104.f);
            } else if (Letter == 'T') {
                // Heights run from 220 to 269: a hash of 130 gives Pine4, 130 % 50 + 220 = 250
                // high.
                BuildMeshProp(this, AddPivot(At, YawOf(H)), CozyMesh(Trees[H % 3]),
                              static_cast<float>(H % 50 + 220), 150.f);
            } else {
                BuildFolderProp(this, AddPivot(At, YawOf(H)), "/Game/Jolly/Props/TreeSnow",
                                static_cast<float>(H % 60 + 240), 160.f, nullptr, FQuat::Identity());
            }
            break;
        case 'W':
            // Pieces on the first and last rows run along X; those on all other rows, side columns
            // included, are turned to run along Y.
            BuildMeshProp(this, AddPivot(At, bFirstRow || bLastRow ? 0.f : 90.f), CozyMesh(WallPieces[H % 3]),
                          0.f, 108.f);
            break;
        case 'X':
        case 'x': {
            // A block may be the first prop to need these materials, with no rock built before it.
            EnsurePropMaterials();
            USceneComponent* Pivot = AddPivot(At, 0.f);
            UStaticMesh* Cube = LoadRootedMesh(JIContent::Cube);
            // Makes blocks slightly uneven, wider in X by what they lose in Y: H % 7 = 5 gives
            // 0.03, an ice block 0.91 by 0.85. The largest value, 0.036, gives 0.916 for 'X' and
            // 0.896 for 'x', still under their caps of 0.92 and 0.9. Keep that margin if the sizes
            // change.
            const double J = (H % 7) * 0.006;
            if (Letter == 'X') {
                // The core spans heights 8 to 64, wholly inside the ice, which spans 0 to 80. The
                // cap starts at 79, overlapping the ice by 1 so that no seam shows.
                AddMeshPart(Pivot, Cube, IceCoreMID, FVector(0, 0, 36), FVector(0.6, 0.6, 0.56), true);
                AddMeshPart(Pivot, Cube, IceBlockMID, FVector(0, 0, 40), FVector(0.88 + J, 0.88 - J, 0.8),
                            false);
                AddMeshPart(Pivot, Cube, BlockCapMID, FVector(0, 0, 82), FVector(0.92, 0.92, 0.06), true);
            } else {
                // The body ends at 74, exactly where the cap begins; the lower slab covers 0 to 8
                // and juts out around the foot.
                AddMeshPart(Pivot, Cube, BlockMID, FVector(0, 0, 37), FVector(0.86 + J, 0.86 - J, 0.74),
                            true);
                AddMeshPart(Pivot, Cube, BlockCapMID, FVector(0, 0, 79), FVector(0.9, 0.9, 0.1), true);
                AddMeshPart(Pivot, Cube, BlockCapMID, FVector(0, 0, 4), FVector(0.9, 0.9, 0.08), true);
            }
            // Both block kinds share this map, keyed by tile.
            WallBlockProps.Add(Tile, Pivot);
            break;
        }
        default:
            break;
    }
}

// Builds the frame, the heading and five rows of three blank texts, which are kept in RankTexts to
// be filled in later.
void AJIWorld::BuildRankBoard(const FVector& Location) {
    USceneComponent* Pivot = AddPivot(Location, 45.f);
    UStaticMesh* Cube = LoadRootedMesh(JIContent::Cube);
    UMaterialInstanceDynamic* Wood =
        MakeMID(JIContent::ColorMaterial, FLinearColor(0.16f, 0.09f, 0.05f), 0.f, 0.45f);
    UMaterialInstanceDynamic* Dark =
        MakeMID(JIContent::ColorMaterial, FLinearColor(0.06f, 0.04f, 0.025f), 0.f, 0.45f);
    UMaterialInstanceDynamic* Gold =
        MakeMID(JIContent::GlowMaterial, FLinearColor(1.0f, 0.75f, 0.3f), 1.5f, 0.45f);
    AddMeshPart(Pivot, Cube, Wood, FVector(-8, 128, 120), Cm(14, 14, 240), true);
    AddMeshPart(Pivot, Cube, Wood, FVector(-8, -128, 120), Cm(14, 14, 240), true);
    // The panel spans heights 45 to 255 and its front face is at X = 4. The gold bars overlap its
    // top and bottom edges, and the texts sit at X = 6, just clear of the face.
    AddMeshPart(Pivot, Cube, Dark, FVector(0, 0, 150), Cm(8, 292, 210), true);
    AddMeshPart(Pivot, Cube, Gold, FVector(1, 0, 257), Cm(10, 300, 8), true);
    AddMeshPart(Pivot, Cube, Gold, FVector(1, 0, 43), Cm(10, 300, 6), true);

    auto AddText = [&](const FVector& At, const FString& Text, float Size, FColor Color,
                       EHorizTextAligment Align) {
        UTextRenderComponent* T = NewObject<UTextRenderComponent>(this);
        T->SetupAttachment(Pivot);
        T->SetRelativeLocation(At);
        T->SetText(Text);
        T->SetWorldSize(Size);
        T->SetTextRenderColor(Color);
        T->SetHorizontalAlignment(Align);
        T->SetVerticalAlignment(EVRTA_TextCenter);
        T->SetCollisionEnabled(ECollisionEnabled::NoCollision);
        // Comes last, once the text is attached and set up; a component made at run time is not
        // drawn until it is registered.
        T->RegisterComponent();
        return T;
    };
    AddText(FVector(6, 0, 230), "RANKINGS", 30.f, FColor(255, 205, 90), EHTA_Center);
    // Row positions count from 0, so old entries must go first. If a second board is built, the
    // list holds only that board's texts.
    RankTexts.Empty();
    for (int32 I = 0; I < 5; ++I) {
        // Rows sit at 194, 163, 132, 101 and 70, all within the panel.
        const double Z = 194 - 31 * I;
        RankTexts.Add(AddText(FVector(6, 136, Z), "", 20.f, FColor(245, 235, 215), EHTA_Left));
        RankTexts.Add(AddText(FVector(6, -62, Z), "", 20.f, FColor(150, 235, 150), EHTA_Right));
        RankTexts.Add(AddText(FVector(6, -136, Z), "", 20.f, FColor(150, 205, 255), EHTA_Right));
    }
}

void AJIWorld::BuildMapPads() {
    UStaticMesh* Cube = LoadRootedMesh(JIContent::Cube);
    UStaticMesh* Sphere = LoadRootedMesh(JIContent::Sphere);
    // M selects both the model and the name, so MapPads must keep the order of GetMapNames and of
    // the cases below.
    for (int32 M = 0; M < MapPads.Num(); ++M) {
        const FIntPoint Tile = MapPads[M];
        const FVector At(Tile.X * 100.0, Tile.Y * 100.0, 0);
        PadISM->AddInstance(FTransform(FRotator(), At + FVector(0, 0, 12), FVector(0.85, 0.85, 0.04)));
        BuildMeshProp(this, AddPivot(At + FVector(-60, -60, 0), 45.f), CozyMesh("Sign1"), 90.f, 0.f);

        // The model has a pivot of its own because Tick turns whatever is in DisplayPivots; the
        // sign and label stay still.
        USceneComponent* Model = AddPivot(At + FVector(0, 0, 130), 0.f);
        DisplayPivots.Add(Model);
        switch (M) {
            case 0:
                BuildMeshProp(this, Model, CozyMesh("Tree2"), 70.f, 0.f);
                break;
            case 1:
                BuildPartsProp(this, Model, CannonParts(), 70.f, 0.f, nullptr, FQuat::Identity());
                break;
            case 2: {
                UMaterialInstanceDynamic* Shard =
                    MakeMID(JIContent::GlowMaterial, FLinearColor(0.45f, 0.82f, 1.0f), 2.5f, 0.45f);
                struct FShard {
                    FVector At;
                    FRotator Rot;
                    FVector Scale;
                };
                const FShard Shards[] = {
                    {{0, 0, 0}, {45, 0, 35}, {0.252, 0.252, 0.42}},
                    {{18, 10, -18}, {20, 30, 60}, {0.156, 0.156, 0.26}},
                    {{-14, -12, -22}, {60, 75, 20}, {0.132, 0.132, 0.22}},
                };
                // AddMeshPart takes only a place and a scale, so the tilt is set on the part it
                // returns.
                for (const FShard& S : Shards)
                    AddMeshPart(Model, Cube, Shard, S.At, S.Scale, false)->SetRelativeRotation(S.Rot);
                break;
            }
            case 3:
                // The parts stack along Z: the ball reaches 25, the neck spans 21 to 33 and the
                // glowing tip 33 to 47.
                AddMeshPart(Model, Sphere,
                            MakeMID(JIContent::ColorMaterial, FLinearColor(0.05f, 0.06f, 0.12f), 0.f, 0.45f),
                            FVector(0, 0, 0), FVector(0.5), true);
                AddMeshPart(Model, Cube,
                            MakeMID(JIContent::ColorMaterial, FLinearColor(0.35f, 0.35f, 0.4f), 0.f, 0.45f),
                            FVector(0, 0, 27), FVector(0.14, 0.14, 0.12), true);
                AddMeshPart(Model, Sphere,
                            MakeMID(JIContent::GlowMaterial, FLinearColor(1.0f, 0.55f, 0.1f), 10.f, 0.45f),
                            FVector(4, 0, 40), FVector(0.14), false);
                break;
            case 4: {
                UMaterialInstanceDynamic* Snow =
                    MakeMID(JIContent::ColorMaterial, FLinearColor(0.95f, 0.97f, 1.0f), 0.f, 0.45f);
                for (const FVector& P :
                     {FVector(-14, -8, -10), FVector(14, -8, -10), FVector(0, 15, -10), FVector(0, 0, 13)})
                    AddMeshPart(Model, Sphere, Snow, P, FVector(0.26), true);
                break;
            }
            default:
                break;  // no model beyond the fifth map
        }

        UTextRenderComponent* Label = NewObject<UTextRenderComponent>(this);
        // Attached to Root rather than Model, so the name does not spin with the display.
        Label->SetupAttachment(Root);
        Label->SetRelativeLocationAndRotation(At + FVector(0, 0, 230), FRotator(0, 45, 0));
        const TArray<FString>& Names = GetMapNames();
        // A pad with no matching name gets a blank label instead of an index out of range.
        Label->SetText(Names.IsValidIndex(M) ? Names[M] : FString());
        Label->SetHorizontalAlignment(EHTA_Center);
        Label->SetWorldSize(34.f);
        Label->SetTextRenderColor(FColor(255, 240, 160));
        Label->SetCollisionEnabled(ECollisionEnabled::NoCollision);
        Label->RegisterComponent();
    }
}

// Scatters props outside the grid's four edges: dense rows with cottages behind them on the left
// and top, sparse low ones on the right and bottom.
void AJIWorld::BuildZoneBorder(int32 GridIndex) {
    if (GridIndex < 0 || GridIndex >= NumArenaGrids) return;
    const FIntPoint Origin = Zones.Origin[GridIndex];
    const FIntPoint Size = Zones.Size[GridIndex];
    // The outer corner of the grid's first tile, half a tile before its centre: origin (10, 0)
    // gives (950, -50).
    const FVector2D E(Origin.X * 100.0 - 50, Origin.Y * 100.0 - 50);
    const double W = Size.X * 100.0;
    const double H = Size.Y * 100.0;
    // Grid 0 is seeded with 1234 and grid 1 with 1311. All four sides draw from this one stream in
    // turn, so adding, dropping or moving a single draw changes everything placed after it.
    FRandomStream Stream(GridIndex * 77 + 1234);
    auto R = [&Stream]() { return static_cast<double>(Stream.GetFraction()); };
    auto Place = [&](double X, double Y, UStaticMesh* Mesh, double Yaw, double Height, double Width) {
        BuildMeshProp(this, AddPivot(FVector(X, Y, 0), static_cast<float>(Yaw)), Mesh,
                      static_cast<float>(Height), static_cast<float>(Width));
    };

    // Left side, then top side: a dense row of trees, heaps, snowmen and wells, and two cottages.
    for (int32 Side = 0; Side < 2; ++Side) {
        const bool bLeft = Side == 0;
        const double L = bLeft ? H : W;
        // Turns a distance along the side and one across it into X and Y. Negative Out lies
        // outside the grid on both of these sides.
        auto At = [&](double Along, double Out, double& X, double& Y) {
            X = bLeft ? E.X + Out : E.X + Along;
            Y = bLeft ? E.Y + Along : E.Y + Out;
        };
        double P = -150;
        do {
            const double Out = -60 - 360 * R();
            double X, Y;
            At(P, Out, X, Y);
            // About 62 in 100 are trees, 23 heaps or stumps, 8 snowmen and 7 wells.
            const double Choice = R();
            if (Choice < 0.62) {
                // Drawn into locals first because C++ does not fix the order in which call
                // arguments are evaluated; drawing inside the call could give different borders on
                // different compilers.
                const double R3 = R(), R4 = R(), R5 = R();
                Place(X, Y, CozyMesh(BorderTrees[Pick(R4, 6)]), 360 * R5, 170 + 160 * R3, 260);
            } else if (Choice < 0.85) {
                const double R3 = R(), R4 = R(), R5 = R();
                Place(X, Y, CozyMesh(BorderSnow[Pick(R4, 6)]), 360 * R5, 0, 60 + 60 * R3);
            } else if (Choice < 0.93) {
                const double R3 = R(), R4 = R();
                Place(X, Y, CozyMesh("Snowman"), 360 * R4, 90 + 40 * R3, 0);
            } else {
                const double R3 = R();
                Place(X, Y, CozyMesh("Well"), 360 * R3, 0, 110);
            }
            // Steps of 70 to 130, much less than the 260 width asked for the trees, so neighbours
            // can overlap into a thick row.
            P += 70 + 60 * R();
        } while (P < L + 150);
        for (int32 J = 0; J < 2; ++J) {
            // One cottage near each quarter point, moved by up to 150: a side of 1200 gives 300
            // and 900 as centres.
            const double Q = 300 * R() - 150 + (J + 0.5) * L / 2;
            double X, Y;
            // The row in front reaches at most 420 out, so cottages at 650 stand behind it.
            At(Q, -650, X, Y);
            const double R2 = R(), R3 = R();
            Place(X, Y, CozyMesh(Cottages[Pick(R2, 3)]), 360 * R3, 380, 0);
        }
    }

    // Right side, then bottom side: a sparse row of heaps and stumps.
    for (int32 Side = 0; Side < 2; ++Side) {
        const bool bRight = Side == 0;
        const double L = bRight ? H : W;
        // The loop below places a prop before it tests the length, so an empty side has to be
        // skipped here.
        if (L <= 0) continue;
        double P = 0;
        do {
            const double Out = 80 + 220 * R();
            const double X = bRight ? E.X + W + Out : E.X + P;
            const double Y = bRight ? E.Y + P : E.Y + H + Out;
            const double R2 = R(), R3 = R(), R4 = R();
            Place(X, Y, CozyMesh(BorderSnow[Pick(R3, 6)]), 360 * R4, 0, 50 + 50 * R2);
            // Steps of 150 to 300 against 70 to 130 on the other sides keep this row thin.
            P += 150 + 150 * R();
        } while (P < L);
    }
}
