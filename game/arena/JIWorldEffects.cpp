// The one-off events of a match as the arena shows them. Each function builds its components and
// appends a record that the arena tick animates and ends. Effects that only exist for a moment get
// materials of their own, owned by the component that shows them, so that they go with it.
#include "engine/anim/AnimSequence.h"
#include "engine/anim/SkeletalMesh.h"
#include "engine/anim/SkeletalMeshComponent.h"
#include "engine/core/Random.h"
#include "engine/world/Material.h"
#include "engine/world/StaticMeshComponent.h"
#include "engine/world/World.h"
#include "game/arena/JIAssets.h"
#include "game/arena/JIContentPaths.h"
#include "game/arena/JIPropBuilders.h"
#include "game/arena/JIWorld.h"

namespace {
// Both reaches are in tiles and cap the path counted in ShowSnowball, which ends earlier at the
// first tile that blocks the ball.
constexpr int32 SnowballReach = 8;
constexpr int32 GiantSnowballReach = 60;
constexpr int32 AvalancheBalls = 18;
constexpr double SeagullScale = 2.6;
constexpr const char* SeagullMeshPath = "/Game/Jolly/Animals/Seagull/SK_Seagull.SK_Seagull";
constexpr const char* SeagullAnimPath = "/Game/Jolly/Animals/Seagull/SK_Seagull_Anim.SK_Seagull_Anim";

FVector TileAt(const FIntPoint& T, double Z) { return FVector(T.X * 100.0, T.Y * 100.0, Z); }
// u of the process-wide rule: 15 random bits over 32767.
double RandFraction() { return (FMath::Rand() & 32767) / 32767.0; }
}  // namespace

void AJIWorld::EnsureSnowMaterials() {
    // Made once and then shared by bursts, snowballs and avalanche balls. A function that uses
    // SnowMID calls this first, since a null material would leave the parts with the look of the
    // bare mesh.
    if (!SnowMID) SnowMID = MakeMID(JIContent::ColorMaterial, FLinearColor(0.96f, 0.98f, 1.0f), 0.f, 0.45f);
}

void AJIWorld::SpawnBurst(const FVector& Origin, int32 Count, float Size) {
    EnsureSnowMaterials();
    UStaticMesh* Sphere = LoadRootedMesh(JIContent::Sphere);
    FJIBurst Burst;
    Burst.Origin = Origin;
    Burst.Size = Size;
    Burst.StartedAt = Now();
    for (int32 I = 0; I < Count; ++I) {
        Burst.Pieces.Add(AddMeshPart(nullptr, Sphere, SnowMID, Origin, FVector(Size), false));
        FVector V;
        // The upward speed lies between 0.6 * 230 = 138 and 1.4 * 230 = 322, so every piece starts
        // by rising, while the sideways speeds run from -230 to 230.
        V.Z = (0.6 + 0.8 * RandFraction()) * 230;
        V.Y = (2 * RandFraction() - 1) * 230;
        V.X = (2 * RandFraction() - 1) * 230;
        Burst.Velocities.Add(V);
    }
    Bursts.Add(Burst);
}

void AJIWorld::ShowExplosion(int32 Id, const TArray<FIntPoint>& Tiles) {
    if (GetNetMode() == NM_DedicatedServer) return;
    // Runs before the check for an empty tile list, so an explosion without tiles still takes away
    // its shell and bomb. Counting down keeps RemoveAt from skipping an entry, and with no early
    // exit every shell of this Id goes.
    for (int32 I = Shells.Num() - 1; I >= 0; --I)
        if (Shells[I].Id == Id) {
            DestroyComponentTree(Shells[I].Ball);
            Shells.RemoveAt(I);
        }
    if (const FJIBombVisual* Bomb = BombVisuals.Find(Id)) {
        // Bomb points into the map, so the body is destroyed before the entry is removed.
        DestroyComponentTree(Bomb->Body);
        BombVisuals.Remove(Id);
    }
    if (Tiles.IsEmpty()) return;
    // The first tile is taken as the centre of the blast: it gets the white flame and no delay, so
    // the caller has to list it first.
    const FIntPoint Q = Tiles[0];
    if (Id < 0) {
        // The leopard's blast and other blasts without a bomb of their own show a puff of snow.
        SpawnBurst(TileAt(Q, 60), 14, 0.09f);
        return;
    }
    UStaticMesh* Cube = LoadRootedMesh(JIContent::Cube);
    const float Time = Now();
    for (const FIntPoint& T : Tiles) {
        UStaticMeshComponent* Flame =
            AddMeshPart(nullptr, Cube, nullptr, TileAt(T, 40), FVector(0.01), false);
        const FLinearColor Colour =
            T == Q ? FLinearColor(1, 1, 1, 1) : FLinearColor(0.35f, 0.85f, 1.0f, 1.0f);
        UMaterialInstanceDynamic* MID = MakeEffectMID(Flame, JIContent::GlowMaterial, Colour, 10.f, 0.45f);
        Flame->SetMaterial(0, MID);
        // For a tile in the centre's row or column this is 0.05 s per tile of distance, so the
        // fire runs outward: from (10, 10) to (13, 10) it is 0.15 s.
        const float Delay = 0.05f * static_cast<float>(FMath::Abs((T.X + T.Y) - (Q.X + Q.Y)));
        Flames.Add(FJIFlame{Flame, MID, Time, Delay});
    }
}

void AJIWorld::ShowCannonShot(int32 Id, int32 Cannon, FIntPoint Target, float Flight, float Fuse) {
    if (GetNetMode() == NM_DedicatedServer) return;
    const FVector T(Target.X * 100.0, Target.Y * 100.0, 0);
    FVector Start(T.X, T.Y, 800);  // without its cannon the shell falls from the sky
    if (CannonPivots.IsValidIndex(Cannon)) {
        USceneComponent* Pivot = CannonPivots[Cannon];
        const FVector P = Pivot->GetRelativeLocation();
        // The added 90 degrees suit a barrel that points along -Y when unturned: a target straight
        // along +X gives a yaw of 90, one along +Y gives 180.
        const double Yaw = FMath::RadiansToDegrees(std::atan2(T.Y - P.Y, T.X - P.X)) + 90;
        Pivot->SetWorldRotation(FRotator(0, Yaw, 0));
        Start = FVector(P.X, P.Y, P.Z + 130);
    }
    UStaticMesh* Sphere = LoadRootedMesh(JIContent::Sphere);
    // The actor stands at the origin, so these relative placements are world placements.
    UStaticMeshComponent* Ball = AddMeshPart(nullptr, Sphere, nullptr, Start, FVector(0.45), true);
    Ball->SetMaterial(
        0, MakeEffectMID(Ball, JIContent::ColorMaterial, FLinearColor(0.05f, 0.06f, 0.1f, 1.0f), 0.f, 0.45f));
    // The spark hangs under the ball, so it moves with it, and its placement is scaled by the
    // ball's 0.45: the offset of 55 becomes about 25 world units.
    UStaticMeshComponent* Spark = AddMeshPart(Ball, Sphere, nullptr, FVector(0, 0, 55), FVector(0.28), false);
    Spark->SetMaterial(
        0, MakeEffectMID(Spark, JIContent::GlowMaterial, FLinearColor(1.0f, 0.5f, 0.1f, 1.0f), 12.f, 0.45f));

    const float Time = Now();
    Shells.Add(FJIShellVisual{Id, Ball, Spark, Start, FVector(T.X, T.Y, 30), Time, Flight, Fuse});
    CannonKicks.Add(FJICannonKick{Cannon, Time});
}

void AJIWorld::ShowSnowball(int32 Id, FIntPoint From, EJIDir Dir, float Step, bool bGiant) {
    if (!IsRenderingArena()) return;
    EnsureSnowMaterials();
    const FIntPoint D = DirDelta(Dir);
    const int32 Reach = bGiant ? GiantSnowballReach : SnowballReach;
    int32 Tiles = 0;
    // Counts the free tiles ahead, starting next to From: floor, floor, wall gives 2, and a
    // blocked first tile gives 0. The kinds are read once, so a tile that changes later does not
    // alter the stored path. A giant ball also rolls through snowmen.
    for (FIntPoint T = From + D; Tiles < Reach; T += D, ++Tiles) {
        const EJITileKind Kind = GetTileKind(T);
        if (!IsWalkableKind(Kind) && !(bGiant && Kind == EJITileKind::Snowman)) break;
    }
    FJISnowballVisual V;
    // A sphere of scale 1.25 has a radius of 62.5, so with its centre at 62 the giant ball rolls
    // on the ground, while the small one flies at 95.
    V.Ball = bGiant ? AddMeshPart(nullptr, LoadRootedMesh(JIContent::Sphere), SnowMID, TileAt(From, 62),
                                  FVector(1.25), true)
                    : AddMeshPart(nullptr, LoadRootedMesh(JIContent::Sphere), SnowMID, TileAt(From, 95),
                                  FVector(0.2), false);
    V.From = From;
    V.Dir = Dir;
    V.StartedAt = Now();
    // Kept above zero so that a time divided by Step stays finite.
    V.Step = FMath::Max(Step, 0.01f);
    V.Tiles = Tiles;
    V.bGiant = bGiant;
    Snowballs.Add(Id, V);
}

void AJIWorld::ShowSnowSplat(int32 Id, FIntPoint At, bool bHit) {
    if (!IsRenderingArena()) return;
    const FJISnowballVisual* V = Snowballs.Find(Id);
    if (!V) return;
    // A hit bursts on the tile it was reported for; a miss bursts wherever the ball has got to on
    // this machine.
    const FVector Where = bHit || !V->Ball ? TileAt(At, 85) : V->Ball->GetRelativeLocation();
    if (V->bGiant)
        SpawnBurst(Where, 18, 0.2f);
    else
        SpawnBurst(Where, bHit ? 10 : 6, 0.09f);
    DestroyComponentTree(V->Ball);
    // V points into Snowballs, so the entry is removed last, after its flags and ball have been
    // used.
    Snowballs.Remove(Id);
}

void AJIWorld::ShowAvalanche(FIntPoint From, EJIDir Dir, int32 Length, int32 Width, float StartAt,
                             float Step) {
    if (!IsRenderingArena()) return;
    EnsureSnowMaterials();
    if (!AvalancheWarnMID)
        AvalancheWarnMID =
            MakeMID(JIContent::GlowMaterial, FLinearColor(1.0f, 0.2f, 0.08f, 1.0f), 3.f, 0.45f);
    const FIntPoint D = DirDelta(Dir);
    UStaticMesh* Cube = LoadRootedMesh(JIContent::Cube);
    UStaticMesh* Sphere = LoadRootedMesh(JIContent::Sphere);

    // Midway between the centres of the first and last rows: a lane of Length 5 from X 2 along +X
    // spans 200 to 600 and is centred on 400. Across its width the lane is centred on From.
    const FVector Mid = (TileAt(From, 14) + TileAt(From + D * (Length - 1), 14)) * 0.5;
    const double Across = Width * 0.98;
    const FVector StripScale = D.X != 0 ? FVector(Length, Across, 0.02) : FVector(Across, Length, 0.02);
    FJIAvalancheLane Lane;
    Lane.Strip = AddMeshPart(nullptr, Cube, AvalancheWarnMID, Mid, StripScale, false);
    Lane.Wave = AddPivot(TileAt(From - D, 0), 0.f);

    // Every machine draws the same balls: the stream is seeded from the lane's start tile.
    FRandomStream Stream(static_cast<int32>(static_cast<uint32>(From.Y) + 31u * static_cast<uint32>(From.X)));
    // At least one tile wide, so that the division below cannot be by zero.
    const double WidthUnits = FMath::Max(Width, 1) * 100.0;
    for (int32 I = 0; I < AvalancheBalls; ++I) {
        // A, H, B and S are drawn in separate statements because the order of the draws decides
        // the result; reordering them or adding one changes the whole wave.
        const double A = (Stream.GetFraction() - 0.5) * Width * 100.0;
        // The pile is highest in the middle and falls to 55 percent at the sides: with |A| at half
        // the width the factor is 1 - 0.9 * 0.5. Heights are thus 30 to 250 in the middle and
        // about 16 to 138 at the edge.
        const double H = (1 - 0.9 / WidthUnits * FMath::Abs(A)) * (Stream.GetFraction() * 220 + 30);
        // Along the direction of travel the balls lie from 70 units behind the pivot to 30 ahead,
        // so most of the wave trails it.
        const double B = Stream.GetFraction() * 100 - 70;
        const double S = Stream.GetFraction() * 0.7 + 0.9;
        const FVector At = D.X != 0 ? FVector(D.X * B, A, H) : FVector(A, D.Y * B, H);
        AddMeshPart(Lane.Wave, Sphere, SnowMID, At, FVector(S), true);
    }
    // The second argument passes the change on to the children, so this has to come after the
    // balls are attached.
    Lane.Wave->SetVisibility(false, true);

    Lane.From = From;
    Lane.Dir = Dir;
    Lane.Length = Length;
    Lane.Width = Width;
    Lane.StartAt = StartAt;
    Lane.Step = FMath::Max(Step, 0.01f);
    Lane.LastRow = -1;
    AvalancheLanes.Add(Lane);
}

float AJIWorld::SecondsToAvalanche(float ServerNowSeconds) const {
    float Best = -1.f;
    for (const FJIAvalancheLane& Lane : AvalancheLanes) {
        // A lane counts until Length + 1 steps after its start; the wave's pivot begins one tile
        // before the first row. With StartAt 100, Length 10 and Step 0.5 it ends at 105.5: time 97
        // gives 3, 102 gives 0 and 106 skips it. StartAt is on the server's clock, so the argument
        // must be too.
        if (ServerNowSeconds > Lane.StartAt + (Lane.Length + 1) * Lane.Step) continue;
        const float Wait = FMath::Max(Lane.StartAt - ServerNowSeconds, 0.f);
        if (Best < 0.f || Wait < Best) Best = Wait;
    }
    return Best;
}

void AJIWorld::ShowSeagull(const FVector& From, const FVector& To, float Duration) {
    if (!IsRenderingArena()) return;
    // Loaded once per process; without the mesh there is no seagull to show.
    static USkeletalMesh* const BirdMesh = LoadRootedObject<USkeletalMesh>(SeagullMeshPath);
    // Like the mesh, looked up on the first call only, so a failed load is remembered as null for
    // the rest of the process. Without the animation the bird still flies, just without flapping.
    static UAnimSequence* const BirdFlap = LoadRootedObject<UAnimSequence>(SeagullAnimPath);
    if (!BirdMesh) return;

    FJISeagullVisual V;
    V.Holder = AddPivot(From, 0.f);
    USkeletalMeshComponent* Bird = NewObject<USkeletalMeshComponent>(this);
    Bird->SetupAttachment(V.Holder);
    Bird->SetSkeletalMesh(BirdMesh);
    Bird->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    // The mesh is scaled, then turned, then moved, so its centre is put through the same scale and
    // turn and the result negated: a centre of (10, 0, 20) becomes (-26, 0, 52), and the location
    // (26, 0, -52) brings it back onto the holder.
    const FRotator Turn(0, 180, 0);
    Bird->SetRelativeRotation(Turn);
    Bird->SetRelativeScale3D(FVector(SeagullScale));
    // The bird's centre sits on the holder.
    Bird->SetRelativeLocation(-Turn.RotateVector(BirdMesh->GetBounds().GetCenter() * SeagullScale));
    Bird->RegisterComponent();
    if (BirdFlap) Bird->PlayAnimation(BirdFlap, true);
    V.Mesh = Bird;

    // The shadow is attached to Root, not to the holder, so it stays flat at Z 14 whatever the
    // bird's height, and has to be moved separately.
    V.Shadow = AddMeshPart(nullptr, LoadRootedMesh(JIContent::Cylinder), nullptr, FVector(From.X, From.Y, 14),
                           FVector(2.2, 1.1, 0.01), false);
    V.Shadow->SetMaterial(0, MakeEffectMID(V.Shadow, JIContent::ColorMaterial,
                                           FLinearColor(0.05f, 0.06f, 0.1f, 1.0f), 0.f, 0.45f));
    V.From = From;
    V.To = To;
    V.StartedAt = Now();
    V.Duration = Duration;
    Seagulls.Add(V);
}
