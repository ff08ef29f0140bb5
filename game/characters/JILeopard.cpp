#include "game/characters/JILeopard.h"

#include "engine/core/Random.h"
#include "engine/net/LifetimeProperty.h"
#include "engine/world/World.h"
#include "game/characters/JIMoveRules.h"
#include "game/module/JINetTypes.h"

namespace {
constexpr float SnapDistanceSq = 350.f * 350.f;
constexpr float PounceMinArc = 110.f;
constexpr float FullHP = 2;
}  // namespace

// Known by name from start-up, so a client can make the leopard the host announces.
[[maybe_unused]] static UClass* const LeopardClass = RegisterClass<AJILeopard>();

AJILeopard::AJILeopard() {
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root);
    Body = CreateDefaultSubobject<USceneComponent>("Body");
    Body->SetupAttachment(Root);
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
    Out.Add(&L::CatchCount, &L::OnRep_Catch);
    Out.Add(&L::HurtCount, &L::OnRep_Hurt);
}

void AJILeopard::BeginPlay() {
    Super::BeginPlay();
    VisFrom = GetActorLocation();
    VisTo = VisFrom;
}

void AJILeopard::Tick(float DeltaSeconds) {
    Super::Tick(DeltaSeconds);
    const float T = Now();
    FVector Point = VisTo;
    if (VisDuration > 0.f) {
        const float Alpha = FMath::Clamp((T - VisStartAt) / VisDuration, 0.f, 1.f);
        Point = VisFrom + (VisTo - VisFrom) * Alpha;
        if (VisKind == EJIMoveKind::Dash) {
            const double Flat = FVector(VisTo.X - VisFrom.X, VisTo.Y - VisFrom.Y, 0.0).Size();
            Point.Z += std::sin(PI * Alpha) * std::max(0.4 * Flat, static_cast<double>(PounceMinArc));
        }
    }
    SetActorLocation(Point);
}

float AJILeopard::Now() const {
    const UWorld* W = GetWorld();
    return W ? static_cast<float>(W->GetTimeSeconds()) : 0.f;
}

float AJILeopard::DirToYaw(EJIDir Dir) {
    static constexpr float Yaw[4] = {90.f, 180.f, -90.f, 0.f};
    return Yaw[static_cast<uint8>(Dir) & 3];
}

void AJILeopard::StartVisualMove() {
    if (Move.Kind == EJIMoveKind::Turn) return;
    VisFrom = GetActorLocation();
    VisTo = FVector(Move.To.X * 100.0, Move.To.Y * 100.0, 0.0);
    VisStartAt = Now();
    VisDuration = Move.Duration;
    VisKind = Move.Kind;
    const double Dx = VisTo.X - VisFrom.X;
    const double Dy = VisTo.Y - VisFrom.Y;
    const bool bFar = VisKind != EJIMoveKind::Dash && Dx * Dx + Dy * Dy > SnapDistanceSq;
    if (VisKind == EJIMoveKind::Teleport || bFar) {
        VisDuration = 0.f;
        SetActorLocation(VisTo);
        VisFrom = VisTo;
    }
    if (VisKind == EJIMoveKind::Dash) ClipLockUntil = Now() + Move.Duration;
}

void AJILeopard::OnRep_Move() {
    if (!HasAuthority()) Tile = Move.To;
    StartVisualMove();
}

void AJILeopard::SetMove(FIntPoint From, FIntPoint To, EJIMoveKind Kind, EJIDir Facing, float Duration) {
    Move.Seq = static_cast<uint16>(Move.Seq + 1);
    Move.Facing = Facing;
    if (Kind == EJIMoveKind::Turn) {
        Move.Kind = EJIMoveKind::Turn;
    } else {
        Move.Duration = Duration;
        Move.From = From;
        Move.To = To;
        Move.Kind = Kind;
        Tile = To;
        MoveEndAt = Now() + Duration;
        if (IJIMoveRules* R = JIMoveRules::Find(GetWorld())) R->LeopardTakePickup(this);
    }
    ForceNetUpdate();
    StartVisualMove();
}

void AJILeopard::Respawn(FIntPoint Cell) {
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
    NextBombAt = Now() + 8.f + FMath::RandUnit() * 4.f;
    SetMove(Cell, Cell, EJIMoveKind::Teleport, EJIDir::Down, 0.f);
    OnRep_Dead();
    ForceNetUpdate();
}

void AJILeopard::OnRep_Dead() {
    DiedAt = Now();
    if (bDead) return;
    if (Body) {
        Body->SetRelativeRotation(FRotator());
        Body->SetRelativeLocation(FVector());
    }
    SetActorHiddenInGame(false);
}

void AJILeopard::OnRep_Catch() { ClipLockUntil = Now() + 0.8f; }

void AJILeopard::OnRep_Hurt() { HurtAt = Now(); }
