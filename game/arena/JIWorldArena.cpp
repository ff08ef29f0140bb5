// The arena actor's ground, instanced layers, lighting and surroundings.
#include "engine/core/Random.h"
#include "engine/world/InstancedStaticMeshComponent.h"
#include "engine/world/LightComponents.h"
#include "engine/world/Material.h"
#include "engine/world/World.h"
#include "game/arena/JIAssets.h"
#include "game/arena/JIContentPaths.h"
#include "game/arena/JIPropBuilders.h"
#include "game/arena/JIWorld.h"

namespace {

// A 4 x 4 stone block with at least this many ice tiles gets the icy stones.
constexpr int32 IcyBlockMinIce = 10;
constexpr int32 SnowflakeCount = 450;

struct FLayerDef {
    const char* Material;
    FLinearColor Color;
    float Glow;
};

struct FMountain {
    FVector Location;
    float Yaw;
    float Width;
};
// The pivots stand at Z -40, below the ground plane at -3, so the foot of each mountain is sunk
// into the snow.
constexpr FMountain Mountains[] = {
    {{-4500, 4000, -40}, 30, 6000},   {{-4500, 10500, -40}, 120, 6000}, {{-4800, 16500, -40}, 210, 6500},
    {{-4700, 19500, -40}, 300, 6200}, {{-4900, 23800, -40}, 75, 6500},  {{-4700, 28200, -40}, 165, 6300},
};

// Rounds down for negative A too, where plain division rounds toward zero: with B = 4, -1 gives -1
// and -5 gives -((5 + 3) / 4) = -2. Otherwise tiles -3 to 3 would all share block 0. B must be
// positive.
int32 FloorDiv(int32 A, int32 B) { return A >= 0 ? A / B : -((-A + B - 1) / B); }

// u of the process-wide rule: 15 random bits over 32767.
double RandFraction() { return (FMath::Rand() & 32767) / 32767.0; }
double RandRange(double A, double B) { return A + (B - A) * RandFraction(); }

// Instance scale of a thin line or rim along a tile edge, by the direction it faces.
FVector EdgeScale(const FIntPoint& D, double Across, double Height) {
    // D points from the tile to the edge, so the thin side lies along D and the full tile length
    // across it: D = (1, 0) with 0.06 and 0.03 gives (0.06, 1, 0.03).
    return D.X != 0 ? FVector(Across, 1.0, Height) : FVector(1.0, Across, Height);
}

// A tile's centre is its index times 100, so its edges lie 50 units away. The offsets of 47 and 49
// used below therefore stay just inside the tile.
FVector TileCentre(const FIntPoint& T, double Z) { return FVector(T.X * 100.0, T.Y * 100.0, Z); }

}  // namespace

void AJIWorld::BuildLighting() {
    UDirectionalLightComponent* Sun = NewObject<UDirectionalLightComponent>(this);
    Sun->SetupAttachment(Root);
    Sun->SetMobility(EComponentMobility::Movable);
    Sun->SetRelativeRotation(FRotator(-48, 155, 0));
    Sun->SetIntensity(3.2f);
    Sun->SetLightColor(FLinearColor(1.0f, 0.95f, 0.88f), true);
    Sun->SetAtmosphereSunLight(true);
    Sun->RegisterComponent();

    USkyAtmosphereComponent* Atmosphere = NewObject<USkyAtmosphereComponent>(this);
    Atmosphere->SetupAttachment(Root);
    Atmosphere->RegisterComponent();

    USkyLightComponent* Sky = NewObject<USkyLightComponent>(this);
    Sky->SetupAttachment(Root);
    Sky->SetMobility(EComponentMobility::Movable);
    // Real-time capture takes the ambient light from the sky as it is drawn, so the atmosphere and
    // the sun set above feed into it.
    Sky->SetRealTimeCapture(true);
    Sky->SetIntensity(0.9f);
    Sky->SetLightColor(FLinearColor(0.85f, 0.92f, 1.0f));
    Sky->RegisterComponent();

    UExponentialHeightFogComponent* Fog = NewObject<UExponentialHeightFogComponent>(this);
    Fog->SetupAttachment(Root);
    Fog->SetFogDensity(0.012f);
    Fog->SetFogHeightFalloff(0.05f);
    Fog->SetFogInscatteringColor(FLinearColor(0.55f, 0.65f, 0.8f));
    Fog->SetStartDistance(2500.f);
    Fog->RegisterComponent();
}

// The shared layers come first, since the later steps add instances to them. The grid cells come
// before the map pads, in keeping with DisplayPivots, which lists the hat displays ahead of the
// map-pad models.
void AJIWorld::BuildArena() {
    UStaticMesh* Cube = LoadRootedMesh(JIContent::Cube);
    UStaticMesh* Plane = LoadRootedMesh(JIContent::Plane);
    UStaticMesh* Cylinder = LoadRootedMesh(JIContent::Cylinder);
    UStaticMesh* Stones = LoadRootedMesh(JIContent::StonesMesh);

    // 1. The shared layers.
    auto MakeStones = [&](const FLinearColor& Tint, float Roughness) {
        // MakeMID does not fit here: this material takes Tint and Roughness, not Color, Glow and
        // Opacity. The instance therefore has to be put into Keep by hand.
        UMaterialInstanceDynamic* MID =
            UMaterialInstanceDynamic::Create(LoadRootedMaterial(JIContent::StonesMaterial), this);
        MID->SetVectorParameterValue("Tint", Tint);
        MID->SetScalarParameterValue("Roughness", Roughness);
        Keep.Add(MID);
        return MID;
    };
    StonesISM = AddISM(Stones, MakeStones(FLinearColor(0.55f, 0.66f, 0.8f), 0.32f), true);
    IceStonesISM = AddISM(Stones, MakeStones(FLinearColor(0.36f, 0.6f, 0.92f), 0.04f), true);
    FrostISM =
        AddISM(Cube, MakeMID(JIContent::GlowMaterial, FLinearColor(0.9f, 0.97f, 1.0f), 1.5f, 0.45f), false);
    RedTileISM =
        AddISM(Plane, MakeMID(JIContent::IceMaterial, FLinearColor(0.9f, 0.08f, 0.05f), 0.35f, 0.55f), false);
    BlueTileISM =
        AddISM(Plane, MakeMID(JIContent::IceMaterial, FLinearColor(0.05f, 0.4f, 0.95f), 0.35f, 0.55f), false);
    PadISM = AddISM(Cylinder, MakeMID(JIContent::GlowMaterial, FLinearColor(1.0f, 0.85f, 0.3f), 2.5f, 0.45f),
                    false);
    RedLineISM =
        AddISM(Cube, MakeMID(JIContent::GlowMaterial, FLinearColor(1.0f, 0.25f, 0.2f), 6.f, 0.45f), false);
    BlueLineISM =
        AddISM(Cube, MakeMID(JIContent::GlowMaterial, FLinearColor(0.25f, 0.75f, 1.0f), 6.f, 0.45f), false);

    // 2. Stone ground: one 4 x 4 stone per block of tiles, icy where the block is mostly ice.
    struct FBlock {
        FIntPoint B;
        int32 Ice = 0;
    };
    TMap<FIntPoint, FBlock> Blocks;
    for (const auto& Pair : TileKinds) {
        // A None tile creates no entry, so a block made of nothing else gets no stone.
        if (Pair.Value == EJITileKind::None) continue;
        const FIntPoint B(FloorDiv(Pair.Key.X, 4), FloorDiv(Pair.Key.Y, 4));
        FBlock& Block = Blocks.FindOrAdd(B);
        Block.B = B;
        // Adds 1 for an ice tile and 0 for another kind. The limit is a count, not a share, so a
        // block cut by a grid's rim to fewer than ten tiles gets the plain stone even if all of
        // them are ice.
        Block.Ice += Pair.Value == EJITileKind::Ice;
    }
    for (const auto& Pair : Blocks) {
        const FIntPoint B = Pair.Value.B;
        // Picks one of four quarter turns from the block's coordinates, so the pattern is alike on
        // every machine: B = (2, 1) gives (-1 ^ 2) & 3 = 1, a turn of 90 degrees.
        const double Yaw = ((-B.Y ^ B.X) & 3) * 90.0;
        // The centres of a block's four tiles run from B * 400 to B * 400 + 300, so the stone's
        // middle is at + 150: block 2 covers tiles 8 to 11 and sits at 950.
        const FTransform T(FRotator(0, Yaw, 0), FVector(B.X * 400.0 + 150, B.Y * 400.0 + 150, 0),
                           FVector(1.02, 1, 1));
        (Pair.Value.Ice >= IcyBlockMinIce ? IceStonesISM : StonesISM)->AddInstance(T);
    }

    // 3. Ice planes in three shades, hairline cracks and frost rims where the ice ends.
    const FColor IceShades[3] = {{122, 182, 228}, {130, 189, 232}, {115, 176, 224}};
    UInstancedStaticMeshComponent* IceLayers[3];
    for (int32 I = 0; I < 3; ++I) {
        UMaterialInstanceDynamic* MID =
            MakeMID(JIContent::ColorMaterial, FLinearColor::FromSRGBColor(IceShades[I]), 0.f, 0.45f);
        MID->SetScalarParameterValue("Roughness", 0.05f);
        IceLayers[I] = AddISM(Plane, MID, false);
    }
    UInstancedStaticMeshComponent* Cracks =
        AddISM(Cube, MakeMID(JIContent::GlowMaterial, FLinearColor(0.85f, 0.95f, 1.0f), 0.7f, 0.45f), false);
    for (const auto& Pair : TileKinds) {
        if (Pair.Value != EJITileKind::Ice) continue;
        const FIntPoint Tile = Pair.Key;
        const uint32 H = TileHash(Tile);
        // The flat layers are stacked by height, ice at 12.8, cracks at 13.1, ring lines at 13.2
        // and frost at 13.5, so that their centres do not share a plane. Changing one height means
        // checking the others.
        IceLayers[H % 3]->AddInstance(FTransform(TileCentre(Tile, 12.8)));
        if (H % 7 == 0) {
            // Shade, presence and angle of a crack all come from the one hash. H = 56 is a
            // multiple of 7, so the tile gets shade 56 % 3 = 2, a main crack at 56 / 8 = 7 degrees
            // and a branch at 45.
            const double A = static_cast<double>((H / 8) % 180);
            const double B = A + 38;
            const FVector DirA(std::cos(FMath::DegreesToRadians(A)), std::sin(FMath::DegreesToRadians(A)), 0);
            const FVector DirB(std::cos(FMath::DegreesToRadians(B)), std::sin(FMath::DegreesToRadians(B)), 0);
            Cracks->AddInstance(
                FTransform(FRotator(0, A, 0), TileCentre(Tile, 13.1), FVector(0.62, 0.012, 0.01)));
            // The main crack is 62 units long, so it ends 31 from the tile's centre. The branch is
            // 28 long and is pushed 14, half its length, along its own direction, which makes it
            // start exactly at that end.
            Cracks->AddInstance(FTransform(FRotator(0, B, 0), TileCentre(Tile, 13.1) + DirA * 31 + DirB * 14,
                                           FVector(0.28, 0.012, 0.01)));
        }
        for (const FIntPoint& D : JIDirDeltas) {
            // A neighbour outside every grid reads None, so ice at the border of a grid gets its
            // rim as well. Between two ice tiles there is none.
            if (GetTileKind(Tile + D) == EJITileKind::Ice) continue;
            FrostISM->AddInstance(
                FTransform(FRotator(), FVector(Tile.X * 100.0 + D.X * 47, Tile.Y * 100.0 + D.Y * 47, 13.5),
                           EdgeScale(D, 0.06, 0.03)));
        }
    }

    // 4. Glowing lines around the red and the blue 6 x 6 blocks of lobby pads.
    struct FPadSide {
        UInstancedStaticMeshComponent* Layer;
        int32 FirstColumn;
        double MidX;
    };
    // Six columns need seven lines. For red, K runs from 5 to 11 and puts them at X 450 to 1050
    // with the middle at 750; for blue they run from 1050 to 1650. Both sides thus have a line at
    // X 1050. The rows run from Y 250 to 850, centred on 550.
    for (const FPadSide& Side : {FPadSide{RedLineISM, 5, 750}, FPadSide{BlueLineISM, 11, 1350}}) {
        for (int32 K = Side.FirstColumn; K <= Side.FirstColumn + 6; ++K)
            Side.Layer->AddInstance(
                FTransform(FRotator(), FVector((K - 0.5) * 100, 550, 14), FVector(0.03, 6, 0.03)));
        for (int32 R = 3; R <= 9; ++R)
            Side.Layer->AddInstance(
                FTransform(FRotator(), FVector(Side.MidX, (R - 0.5) * 100, 14), FVector(6, 0.03, 0.03)));
    }

    // 5. The props of every grid character.
    for (int32 G = 0; G < NumArenaGrids; ++G) {
        const TArray<FString>& Rows = GetArenaGrid(G);
        for (int32 Y = 0; Y < Rows.Num(); ++Y)
            for (int32 X = 0; X < Rows[Y].Len(); ++X) {
                const FIntPoint Tile = Zones.Origin[G] + FIntPoint(X, Y);
                // The kind is the live one while the letter is the grid's own, so a tile destroyed
                // before this runs arrives as Floor beside its original letter.
                BuildCell(Tile, GetTileKind(Tile), Rows[Y][X], G);
            }
    }

    // 6. The outline of every duel ring.
    PlazaLineISM =
        AddISM(Cube, MakeMID(JIContent::GlowMaterial, FLinearColor(0.55f, 0.85f, 1.0f), 0.9f, 0.45f), false);
    for (const FJIArenaLayout& L : Layouts) {
        if (!L.bHasDuelRing) continue;
        TSet<FIntPoint> Duel;
        for (const FIntPoint& T : L.DuelTiles) Duel.Add(T);
        for (const FIntPoint& T : L.DuelTiles)
            for (const FIntPoint& D : JIDirDeltas) {
                // The edge between two tiles of the ring stays bare; a line is drawn only where
                // the ring ends. The set spares a search through the whole list for each
                // neighbour.
                if (Duel.Contains(T + D)) continue;
                PlazaLineISM->AddInstance(
                    FTransform(FRotator(), FVector(T.X * 100.0 + D.X * 49, T.Y * 100.0 + D.Y * 49, 13.2),
                               EdgeScale(D, 0.04, 0.02)));
            }
    }

    // 7, 8.
    BuildMapPads();
    // Without rendering SnowfallISM stays null and the flake arrays stay empty, so code that
    // touches them has to allow for both.
    if (IsRenderingArena()) BuildSnowfall();
}

void AJIWorld::BuildSnowfall() {
    SnowfallISM =
        AddISM(LoadRootedMesh(JIContent::SnowflakeMesh),
               MakeMID(JIContent::GlowMaterial, FLinearColor(0.9f, 0.95f, 1.0f), 2.f, 0.45f), false);
    for (int32 I = 0; I < SnowflakeCount; ++I) {
        FVector P;
        P.Z = RandRange(0, 1400);
        P.Y = RandRange(-1800, 1800);
        P.X = RandRange(-1800, 1800);
        FlakePositions.Add(P);
        FVector V;
        V.Z = RandRange(-130, -60);
        V.Y = RandRange(-20, 20);
        V.X = RandRange(-20, 20);
        FlakeVelocities.Add(V);
        // Divides by 32768, not 32767 as RandFraction does, so the angle stays below 360: the
        // highest draw gives about 359.99.
        const double Yaw = (FMath::Rand() & 32767) / 32768.0 * 360;
        const double Pitch = (FMath::Rand() & 32767) / 32768.0 * 360;
        SnowfallISM->AddInstance(FTransform(FRotator(Pitch, Yaw, 0), P, FVector(3.5)));
    }
}

void AJIWorld::BuildSurroundings() {
    AddMeshPart(nullptr, LoadRootedMesh(JIContent::Plane),
                MakeMID(JIContent::ColorMaterial, FLinearColor(0.86f, 0.9f, 0.97f), 0.f, 0.45f),
                FVector(1000, 5000, -3), FVector(800), true);

    for (int32 G = 0; G < NumArenaGrids; ++G) BuildZoneBorder(G);

    for (const FMountain& M : Mountains)
        BuildFolderProp(this, AddPivot(M.Location, M.Yaw), "/Game/Jolly/Props/SnowLowpoly3", 0.f, M.Width,
                        nullptr, FQuat::Identity());

    for (int32 I = 0; I < 18; ++I) {
        const int32 N = I % 5 + 1;
        const FString Path = FString::Printf("/Game/Jolly/Props/Cozy/Cloud%d.Cloud%d", N, N);
        // Separate declarators fix the order of the four draws, which the arguments of one call
        // would leave to the compiler. They come from the process-wide generator, not a seeded
        // stream, so machines need not show the same clouds. R1 sets the size, R2 the yaw, R3 the
        // height and R4 the X position.
        const double R1 = RandFraction(), R2 = RandFraction(), R3 = RandFraction(), R4 = RandFraction();
        const FVector Location(-3300 + 1600 * R4, I * 1700.0 - 1500, 1800 + 900 * R3);
        BuildMeshProp(this, AddPivot(Location, static_cast<float>(360 * R2)), LoadRootedMesh(*Path), 0.f,
                      static_cast<float>(1600 + 800 * R1));
    }
}
