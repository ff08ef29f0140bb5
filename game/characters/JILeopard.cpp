/*
 * Turns each leopard move into a record that is replicated and into a motion that is drawn. On the
 * server SetMove fills the record and starts the motion itself; a client starts it from
 * OnRep_Move, and both meet in StartVisualMove, which sets a start, an end and a duration. Tick
 * derives the position from these, then the pose, tint and clip from the times noted by the other
 * handlers. Those times are on the local clock, while StarUntil is in server seconds and is
 * compared with the server's clock. Respawn clears the old life first and then goes through
 * SetMove like any other move.
 */
#include "game/characters/JILeopard.h"

#include "engine/anim/AnimSequence.h"
#include "engine/anim/SkeletalMeshComponent.h"
#include "engine/content/LoadObject.h"
#include "engine/core/Random.h"
#include "engine/net/LifetimeProperty.h"
#include "engine/world/Material.h"
#include "engine/world/World.h"
#include "game/arena/JIAssets.h"
#include "game/arena/JIContentPaths.h"
#include "game/arena/JIGameState.h"
#include "game/characters/JIMoveRules.h"
#include "game/module/JINetTypes.h"

namespace {
// Kept squared so that it compares with a squared distance without a root; 350 units are three and
// a half tiles.
constexpr float SnapDistanceSq = 350.f * 350.f;
constexpr float PounceMinArc = 110.f;
constexpr float FullHP = 2;
}  // namespace

// Known by name from start-up, so a client can make the leopard the host announces.
[[maybe_unused]] static UClass* const LeopardClass = RegisterClass<AJILeopard>();

AJILeopard::AJILeopard() {
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root);
    // Body sits between the root and the mesh. Tilt, recoil and sinking are applied to it, so the
    // actor's own location remains the plain position of the move.
    Body = CreateDefaultSubobject<USceneComponent>("Body");
    Body->SetupAttachment(Root);
    Mesh = CreateDefaultSubobject<USkeletalMeshComponent>("Mesh");
    Mesh->SetupAttachment(Body);
    // Found once per process (after the first mesh component, which makes the skeletal content known).
    static ConstructorHelpers::FObjectFinder<USkeletalMesh> LeopardMesh(
        "/Game/Jolly/Animals/Leopard/SK_Leopard.SK_Leopard");
    static ConstructorHelpers::FObjectFinder<UAnimSequence> Idle(
        "/Game/Jolly/Animals/Leopard/Leopard_Anim_Armature_Idle.Leopard_Anim_Armature_Idle");
    static ConstructorHelpers::FObjectFinder<UAnimSequence> Run(
        "/Game/Jolly/Animals/Leopard/Leopard_Anim_Armature_Run.Leopard_Anim_Armature_Run");
    static ConstructorHelpers::FObjectFinder<UAnimSequence> Catch(
        "/Game/Jolly/Animals/Leopard/Leopard_Anim_Armature_Catch.Leopard_Anim_Armature_Catch");
    static ConstructorHelpers::FObjectFinder<UAnimSequence> Pounce(
        "/Game/Jolly/Animals/Leopard/Leopard_Anim_Armature_Pounce.Leopard_Anim_Armature_Pounce");
    Mesh->SetSkeletalMesh(LeopardMesh.Object);
    // A fixed turn of the model inside Body, which leaves Body's yaw free to be exactly the yaw of
    // the facing.
    Mesh->SetRelativeRotation(FRotator(0.0, -90.0, 0.0));
    Mesh->SetRelativeScale3D(FVector(0.72, 0.72, 0.72));
    Mesh->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    AnimIdle = Idle.Object;
    AnimRun = Run.Object;
    AnimCatch = Catch.Object;
    AnimPounce = Pounce.Object;
    bReplicates = true;
    bAlwaysRelevant = true;
    NetUpdateFrequency = 30.f;
    PrimaryActorTick.bCanEverTick = true;
}

void AJILeopard::GetLifetimeReplicatedProps(FLifetimePropertyList& Out) const {
    Super::GetLifetimeReplicatedProps(Out);
    using L = AJILeopard;
    Out.Add(&L::Move, &L::OnRep_Move);
    Out.Add(&L::bDead, &L::OnRep_Dead);
    Out.Add(&L::RespawnAt);
    Out.Add(&L::HP);
    Out.Add(&L::StarUntil);
    Out.Add(&L::SpeedLevel);
    Out.Add(&L::BombMax);
    // The two counters serve as signals: their handlers run on a change and do not read the value,
    // so a wrap from 255 to 0 works like any other step.
    Out.Add(&L::CatchCount, &L::OnRep_Catch);
    Out.Add(&L::HurtCount, &L::OnRep_Hurt);
}

void AJILeopard::BeginPlay() {
    Super::BeginPlay();
    // Without rendering only the mesh is switched off. The actor still ticks, because its location
    // has to follow the moves there too.
    if (!GetWorld()->IsRendering()) {
        Mesh->SetComponentTickEnabled(false);
        Mesh->SetVisibility(false);
    } else {
        Mesh->SetAnimationMode(EAnimationMode::AnimationSingleNode);
        StarMID = UMaterialInstanceDynamic::Create(LoadRootedMaterial(JIContent::IceMaterial), this);
        StarMID->SetScalarParameterValue("Opacity", 0.35f);
        StarMID->SetScalarParameterValue("Glow", 3.f);
        PlayAnim(AnimIdle, true, 1.f);
    }
    // Both ends start at the spawn point, so Tick holds the leopard there until its first move
    // instead of pulling it to the origin.
    VisFrom = GetActorLocation();
    VisTo = VisFrom;
}

void AJILeopard::Tick(float DeltaSeconds) {
    Super::Tick(DeltaSeconds);
    const float T = Now();
    FVector Point = VisTo;
    // A duration of zero means standing at VisTo, and the test also keeps the division below from
    // dividing by zero.
    if (VisDuration > 0.f) {
        // A move of 0.25 s that began at 10.0 is at 0.4 when T is 10.1. After the end the clamp
        // holds it at 1, so the leopard rests on its target.
        const float Alpha = FMath::Clamp((T - VisStartAt) / VisDuration, 0.f, 1.f);
        Point = VisFrom + (VisTo - VisFrom) * Alpha;
        if (VisKind == EJIMoveKind::Dash) {
            // The arc is 0.4 of the flat distance but at least 110 high: a pounce over 200 units
            // would give 80 and gets 110, one over 400 gets 160. The sine brings it back to the
            // ground at both ends.
            const double Flat = FVector(VisTo.X - VisFrom.X, VisTo.Y - VisFrom.Y, 0.0).Size();
            Point.Z += std::sin(PI * Alpha) * std::max(0.4 * Flat, static_cast<double>(PounceMinArc));
        }
    }
    SetActorLocation(Point);
    if (!GetWorld()->IsRendering()) return;

    if (bDead) {
        // Falls on its side within a third of a second, sinks from 1.2 s, is gone after 3 s.
        const float Since = T - DiedAt;
        Body->SetRelativeRotation(FRotator(0.0, DirToYaw(Move.Facing), 85.0 * std::min(3.f * Since, 1.f)));
        // By the time it is hidden it has sunk 60 * 1.8 = 108 units.
        Body->SetRelativeLocation(FVector(0.0, 0.0, -60.0 * std::max(Since - 1.2f, 0.f)));
        Mesh->bPauseAnims = true;
        if (Since > 3.f && !IsHidden()) SetActorHiddenInGame(true);
        return;
    }
    // Falls from 1 to 0 in a third of a second after a hit and pushes the body up to 25 units back
    // against its facing. The start value of HurtAt lies far enough back to give no recoil.
    const float Recoil = std::max(1.f - 3.f * (T - HurtAt), 0.f);
    const FIntPoint Step = DirDelta(Move.Facing);
    Body->SetRelativeRotation(FRotator(0.0, DirToYaw(Move.Facing), 0.0));
    Body->SetRelativeLocation(FVector(-25.0 * Recoil * Step.X, -25.0 * Recoil * Step.Y, 0.0));
    if (StarMID) {
        UMaterialInterface* Overlay = nullptr;
        const AJIGameState* GS = GetWorld()->GetGameState<AJIGameState>();
        const float ServerNow = GS ? static_cast<float>(GS->GetServerWorldTimeSeconds()) : T;
        // The red of a hit takes precedence over the star's colours while the recoil lasts.
        if (Recoil > 0.f) {
            StarMID->SetVectorParameterValue("Color", FLinearColor(1.f, 0.15f, 0.1f, 1.f));
            Overlay = StarMID;
        } else if (ServerNow < StarUntil) {
            // The hue runs through its range once in about 1.6 s (255 / 160).
            const uint8 Hue = static_cast<uint8>(std::fmod(T * 160.f, 255.f));
            StarMID->SetVectorParameterValue("Color", FLinearColor::MakeFromHSV8(Hue, 220, 255));
            Overlay = StarMID;
        }
        if (Mesh->GetOverlayMaterial() != Overlay) Mesh->SetOverlayMaterial(Overlay);
    }
    // While a catch or pounce clip holds the lock, neither run nor idle may replace it.
    if (T >= ClipLockUntil) {
        // The extra 0.06 s bridges the gap between two steps, so a leopard that walks on does not
        // flick to idle at every tile.
        const bool bMoving = VisDuration > 0.f && T - VisStartAt < VisDuration + 0.06f;
        if (bMoving) {
            // The run clip speeds up with the level: 0.31 / 0.27 is about 1.15 at level 0. From
            // level 6 the divisor stays at 0.2 and the rate at 1.55.
            PlayAnim(AnimRun, true, 0.31f / std::max(0.27f - 0.0135f * SpeedLevel, 0.2f));
        } else {
            PlayAnim(AnimIdle, true, 1.f);
        }
    }
}

void AJILeopard::PlayAnim(UAnimSequence* Clip, bool bLoop, float Rate) {
    if (!Clip || !Mesh || !GetWorld()->IsRendering()) return;
    // Tick asks for its clip every frame, and this keeps a running loop from starting over each
    // time. A clip that does not loop is restarted on each call.
    if (Clip == Playing && bLoop && Mesh->IsPlaying()) return;
    Playing = Clip;
    Mesh->PlayAnimation(Clip, bLoop);
    Mesh->SetPlayRate(Rate);
}

float AJILeopard::Now() const {
    const UWorld* W = GetWorld();
    return W ? static_cast<float>(W->GetTimeSeconds()) : 0.f;
}

float AJILeopard::DirToYaw(EJIDir Dir) {
    static constexpr float Yaw[4] = {90.f, 180.f, -90.f, 0.f};
    // The mask keeps the index inside the four entries whatever the value of Dir.
    return Yaw[static_cast<uint8>(Dir) & 3];
}

void AJILeopard::StartVisualMove() {
    // A turn changes only the facing, which Tick reads from Move directly, so a motion under way
    // goes on undisturbed.
    if (Move.Kind == EJIMoveKind::Turn) return;
    // The motion starts where the leopard is drawn now, not at Move.From, so a late record is
    // caught up smoothly.
    VisFrom = GetActorLocation();
    VisTo = FVector(Move.To.X * 100.0, Move.To.Y * 100.0, 0.0);
    VisStartAt = Now();
    VisDuration = Move.Duration;
    VisKind = Move.Kind;
    const double Dx = VisTo.X - VisFrom.X;
    const double Dy = VisTo.Y - VisFrom.Y;
    // Three tiles straight give 90000, below the limit of 122500, and are walked; three by two
    // tiles give 130000 and are placed at once. A dash is exempt, as it may cover a long way.
    const bool bFar = VisKind != EJIMoveKind::Dash && Dx * Dx + Dy * Dy > SnapDistanceSq;
    if (VisKind == EJIMoveKind::Teleport || bFar) {
        VisDuration = 0.f;
        SetActorLocation(VisTo);
        VisFrom = VisTo;
    }
    if (VisKind == EJIMoveKind::Dash) {
        PlayAnim(AnimPounce, false, 2.2f);
        ClipLockUntil = Now() + Move.Duration;
    }
}

void AJILeopard::OnRep_Move() {
    // On the server SetMove has already set the tile.
    if (!HasAuthority()) Tile = Move.To;
    StartVisualMove();
}

void AJILeopard::SetMove(FIntPoint From, FIntPoint To, EJIMoveKind Kind, EJIDir Facing, float Duration) {
    // If Begin returns false, the tile, the end time and the pickup are left alone, but the record
    // is still pushed out. Tile has to be set before the rules are asked, since they are handed
    // only the leopard.
    if (Move.Begin(From, To, Kind, Facing, Duration)) {
        Tile = To;
        MoveEndAt = Now() + Duration;
        if (IJIMoveRules* R = JIMoveRules::Find(GetWorld())) R->LeopardTakePickup(this);
    }
    ForceNetUpdate();
    StartVisualMove();
}

void AJILeopard::Respawn(FIntPoint Cell) {
    // The old life is cleared before SetMove, which may take a pickup on the cell; clearing
    // afterwards would wipe what that pickup gave.
    bDead = false;
    HP = FullHP;
    StarUntil = 0.f;
    SpeedLevel = 0;
    BombMax = 1;
    Target.Reset();
    CatchAt = -1.f;
    SeenBombIds.Empty();
    NoticedBombIds.Empty();
    NextCatchAt = 0.f;
    NextJumpAt = 0.f;
    // The first bomb comes 8 to 12 seconds after the revival.
    NextBombAt = Now() + 8.f + FMath::RandUnit() * 4.f;
    SetMove(Cell, Cell, EJIMoveKind::Teleport, EJIDir::Down, 0.f);
    // Called by hand because the server gets no change handler for its own writes; clients run it
    // when bDead changes.
    OnRep_Dead();
    ForceNetUpdate();
}

void AJILeopard::OnRep_Dead() {
    DiedAt = Now();
    // A death needs only its time, from which Tick plays the fall. The rest undoes what Tick did
    // to a dead leopard: tilt, sinking, hiding and the paused animation.
    if (bDead) return;
    if (Body) {
        Body->SetRelativeRotation(FRotator());
        Body->SetRelativeLocation(FVector());
    }
    SetActorHiddenInGame(false);
    if (Mesh) Mesh->bPauseAnims = false;
}

void AJILeopard::OnRep_Catch() {
    PlayAnim(AnimCatch, false, 1.6f);
    ClipLockUntil = Now() + 0.8f;
}

void AJILeopard::OnRep_Hurt() { HurtAt = Now(); }
