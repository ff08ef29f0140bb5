// The penguin's frame: defaults, replication, remote calls, accessors and the visual move.
#include "game/characters/JIPenguin.h"

#include "engine/anim/AnimSequence.h"
#include "engine/anim/SkeletalMeshComponent.h"
#include "engine/content/LoadObject.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Parse.h"
#include "engine/core/Prefetch.h"
#include "engine/net/LifetimeProperty.h"
#include "engine/net/RemoteFunction.h"
#include "engine/world/CameraComponent.h"
#include "engine/world/Controller.h"
#include "engine/world/GameStateBase.h"
#include "engine/world/SpringArmComponent.h"
#include "engine/world/StaticMeshComponent.h"
#include "engine/world/World.h"
#include "game/arena/JIGameState.h"
#include "game/characters/JIPenguinAnim.h"
#include "game/module/JINetTypes.h"

namespace {
constexpr float SnapDistanceSq = 350.f * 350.f;  // a longer non-dash move is placed at once
// The shortest time given to a correction that has no duration of its own.
constexpr float CorrectionMinDuration = 0.08f;
constexpr float SlideEndPull = 0.08f;
constexpr float LabelHeight = 150.f;
float ArmLengthSwitch = 2100.f;  // "JIArm=", a test switch read once per process

// Cell (3, -2) becomes (300, -200, 0).
FVector CellToWorld(FIntPoint Cell) { return FVector(Cell.X * 100.0, Cell.Y * 100.0, 0.0); }

// For use from the constructor only, since default subobjects can be created only there. The shape
// starts hidden and without collision.
UStaticMeshComponent* MakeShape(AJIPenguin* Owner, const char* Name, const char* MeshPath,
                                USceneComponent* Parent) {
    UStaticMeshComponent* C = Owner->CreateDefaultSubobject<UStaticMeshComponent>(Name);
    C->SetupAttachment(Parent);
    C->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, MeshPath));
    C->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    C->SetVisibility(false);
    return C;
}
}  // namespace

// Known by name from start-up, so a client can make the penguins the host announces.
[[maybe_unused]] static UClass* const PenguinClass = RegisterClass<AJIPenguin>();

AJIPenguin::AJIPenguin() {
    static const FName HeadBone("AlienHead5");

    Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root);
    // As the parent of the mesh and the weapon, Body can be posed without moving the root, which
    // also carries the camera arm, the ice and the ring.
    Body = CreateDefaultSubobject<USceneComponent>("Body");
    Body->SetupAttachment(Root);
    Mesh = CreateDefaultSubobject<USkeletalMeshComponent>("Mesh");
    // Found once per process and shared by every penguin (after the first mesh component, which
    // makes sure the skeletal content is known).
    static ConstructorHelpers::FObjectFinder<USkeletalMesh> PenguinMesh(
        "/Game/Animal_pack_ultra_2/Meshes/Penguin/SK_penguin.SK_penguin");
    static ConstructorHelpers::FObjectFinder<UAnimSequence> Idle(
        "/Game/Animal_pack_ultra_2/Animations/penguin_idle_v1_anim.penguin_idle_v1_anim");
    static ConstructorHelpers::FObjectFinder<UAnimSequence> Run(
        "/Game/Animal_pack_ultra_2/Animations/penguin_run_anim.penguin_run_anim");
    static ConstructorHelpers::FObjectFinder<UAnimSequence> Bite(
        "/Game/Animal_pack_ultra_2/Animations/penguin_bite_anim.penguin_bite_anim");
    static ConstructorHelpers::FObjectFinder<UAnimSequence> Jump(
        "/Game/Animal_pack_ultra_2/Animations/penguin_jump_anim.penguin_jump_anim");
    Mesh->SetupAttachment(Body);
    Mesh->SetSkeletalMesh(PenguinMesh.Object);
    Mesh->SetRelativeRotation(FRotator(0.0, -90.0, 0.0));
    Mesh->SetRelativeScale3D(FVector(1.4, 1.4, 1.4));
    Mesh->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    // The hat hangs on a head bone, so the pose has to be kept up to date even when the mesh
    // itself is not in view.
    Mesh->VisibilityBasedAnimTickOption = EVisibilityBasedAnimTickOption::AlwaysTickPoseAndRefreshBones;
    HatRoot = CreateDefaultSubobject<USceneComponent>("HatRoot");
    HatRoot->SetupAttachment(Mesh, HeadBone);
    WeaponPivot = CreateDefaultSubobject<USceneComponent>("WeaponPivot");
    WeaponPivot->SetupAttachment(Body);
    WeaponPivot->SetRelativeLocation(FVector(12.0, 50.0, 62.0));
    Ice = MakeShape(this, "Ice", "/Engine/BasicShapes/Cube.Cube", Root);
    Ice->SetRelativeLocation(FVector(0.0, 0.0, 70.0));
    Ice->SetRelativeScale3D(FVector(1.15, 1.15, 1.45));
    Ring = MakeShape(this, "Ring", "/Engine/BasicShapes/Cylinder.Cylinder", Root);
    Ring->SetRelativeLocation(FVector(0.0, 0.0, 13.0));
    Ring->SetRelativeScale3D(FVector(0.8, 0.8, 0.02));
    Ring->SetCastShadow(false);
    Arm = CreateDefaultSubobject<USpringArmComponent>("Arm");
    Arm->SetupAttachment(Root);
    Arm->SetRelativeLocation(FVector(0.0, 0.0, 60.0));
    // Absolute rotation and the three inherit flags below keep the view at the same pitch and yaw,
    // however the penguin turns.
    Arm->SetUsingAbsoluteRotation(true);
    Arm->SetRelativeRotation(FRotator(-38.0, 225.0, 0.0));
    Arm->TargetArmLength = 2100.f;
    // The arm keeps its full length even when something stands between the camera and the penguin.
    Arm->bDoCollisionTest = false;
    Arm->bEnableCameraLag = true;
    Arm->CameraLagSpeed = 9.f;
    Arm->bInheritPitch = false;
    Arm->bInheritYaw = false;
    Arm->bInheritRoll = false;
    Camera = CreateDefaultSubobject<UCameraComponent>("Camera");
    Camera->SetupAttachment(Arm);
    Camera->SetFieldOfView(32.f);
    AnimIdle = Idle.Object;
    AnimRun = Run.Object;
    AnimBite = Bite.Object;
    AnimJump = Jump.Object;

    bReplicates = true;
    bAlwaysRelevant = true;
    NetUpdateFrequency = 60.f;
    PrimaryActorTick.bCanEverTick = true;
}

void AJIPenguin::GetLifetimeReplicatedProps(FLifetimePropertyList& Out) const {
    Super::GetLifetimeReplicatedProps(Out);
    using P = AJIPenguin;
    // The owner is left out because it predicts its own moves, and a replicated record would
    // arrive late and overwrite newer ones. It hears from the host through ClientSetMove and
    // ClientSlideEnd instead.
    Out.Add(&P::Move, &P::OnRep_Move, COND_SkipOwner);
    Out.Add(&P::DisplayName);
    Out.Add(&P::Team, &P::OnRep_Look);
    Out.Add(&P::bFrozen, &P::OnRep_Frozen);
    Out.Add(&P::bInMatch);
    Out.Add(&P::bIsBot);
    Out.Add(&P::HatIndex, &P::OnRep_Look);
    Out.Add(&P::WeaponIndex, &P::OnRep_Look);
    Out.Add(&P::GlowIndex, &P::OnRep_Look);
    Out.Add(&P::VoteHat);
    Out.Add(&P::VoteMap);
    Out.Add(&P::Freezes);
    Out.Add(&P::Saves);
    Out.Add(&P::TotalWins);
    Out.Add(&P::TotalGames);
    Out.Add(&P::DashReadyAt);
    Out.Add(&P::SwingCount, &P::OnRep_Swing, COND_SkipOwner);
    Out.Add(&P::bCanMove);
    Out.Add(&P::bAway, &P::OnRep_Away);
    Out.Add(&P::SpeedLevel);
    Out.Add(&P::BombMax);
    Out.Add(&P::bBoot);
    Out.Add(&P::StarUntil);
    Out.Add(&P::Snowballs);
    Out.Add(&P::KnockedUntil);
    // Like SwingCount and ThrowCount this is a signal: the handler notes when the change arrived
    // and does not read the number.
    Out.Add(&P::ScoopCount, &P::OnRep_Scoop);
    Out.Add(&P::ThrowCount, &P::OnRep_Throw);
    Out.Add(&P::SnowHits);
    Out.Add(&P::bGiantBall);
}

void AJIPenguin::BeginPlay() {
    Super::BeginPlay();
    if (Mesh) {
        // The instance class has to be set before GetPenguinAnim is asked, which returns null
        // unless the mesh runs an instance of that class.
        Mesh->SetAnimInstanceClass(UJIPenguinAnim::StaticClass());
        CurrentAnim = AnimIdle;
        if (UJIPenguinAnim* Anim = GetPenguinAnim()) Anim->PlayClip(AnimIdle, true, 1.f);
    }
    BuildLooks();
    // Start and end are both the spawn point, so no motion is pending before the first move.
    VisFrom = GetActorLocation();
    VisTo = VisFrom;
    // The static initialiser parses the command line once for all penguins. Without the switch
    // bArmSet is false and the arm keeps its length from the constructor.
    static const bool bArmSet = FParse::Value(FCommandLine::Get(), "JIArm=", ArmLengthSwitch);
    if (bArmSet && Arm) Arm->TargetArmLength = ArmLengthSwitch;
    // Called by hand so that looks set before play began are applied even if no change arrives
    // afterwards.
    OnRep_Look();
}

void AJIPenguin::Tick(float DeltaSeconds) {
    Super::Tick(DeltaSeconds);
    // The penguin's own fields that the frame reads, then the parts the presentation moves and
    // reads: all loaded at once, while the moves below are worked out, instead of one after another.
    // A penguin whose parts stood still last frame mostly leaves them alone again: only the camera
    // arm, which ticks after it, and the animation instance are read then.
    PrefetchRange(&Move, &Tile + 1);
    // These ranges run from one field to another and so depend on the order in which the class
    // declares them. Moving a field changes only what is loaded early, never a result.
    PrefetchRange(&Root, &Root + 1);
    PrefetchRange(&Body, &PresentCache.ArmDir + 1);
    if (Arm) Arm->PrefetchTransform();
    if (PenguinAnim) PenguinAnim->PrefetchPose();
    if (!bPartsSteady) {
        PrefetchRange(&PresentCache.bRestKnown, &ArmBones + 1);
        for (const USceneComponent* Part : {GetRootComponent(), static_cast<USceneComponent*>(Body),
                                            static_cast<USceneComponent*>(Mesh), WeaponPivot})
            if (Part) Part->PrefetchTransform();
        if (Mesh) Mesh->PrefetchBoneReads();
        // The entries are kept as plain addresses and only prefetched, never read here; zero marks
        // an unknown one.
        for (const uintptr_t At : ArmBones.PalmPoseAt)
            if (At) __builtin_prefetch(reinterpret_cast<const void*>(At));
    }
    const float T = Now();
    // The moves are worked out before Present, so the frame shows this tick's state. At most one
    // of the two runs for a penguin, as IsPredictingOwner is false wherever there is authority.
    if (HasAuthority()) ServerTickMovement(T);
    if (IsPredictingOwner()) OwnerTick(T);
    TrackRest(T);
    // Test switch: every penguin this machine has authority over swings at its own period.
    static const bool bAutoSwing = FParse::Param(FCommandLine::Get(), "JIAutoSwing");
    // The period runs from 1.0 to 1.6 s by the id: an id of 10 leaves 3 and swings every 1.3 s.
    // This keeps the penguins from all swinging together.
    if (bAutoSwing && HasAuthority() &&
        T - SwingStartedAt > 1.f + 0.1f * static_cast<float>(GetUniqueID() % 7))
        Swing();
    // Only lag that ApplySnapRule switched off is switched on again; an arm whose lag was off for
    // another reason stays that way.
    if (bArmLagSuspended && Arm) {
        Arm->bEnableCameraLag = true;
        bArmLagSuspended = false;
    }

    Present(DeltaSeconds, T);
}

// --- Remote calls ---

namespace {
// Each entry ties a call name to the function that runs on the receiving side. Server calls go
// from the owner to the host, Client calls from the host to the owner. The plain methods below
// only send; the work is in the methods ending in _Implementation.
const TRemoteFunction RpcServerRequestMove("AJIPenguin.ServerRequestMove", ERemoteCall::Server,
                                           &AJIPenguin::ServerRequestMove_Implementation);
const TRemoteFunction RpcServerRequestHit("AJIPenguin.ServerRequestHit", ERemoteCall::Server,
                                          &AJIPenguin::ServerRequestHit_Implementation);
const TRemoteFunction RpcClientSetMove("AJIPenguin.ClientSetMove", ERemoteCall::Client,
                                       &AJIPenguin::ClientSetMove_Implementation);
const TRemoteFunction RpcClientSlideEnd("AJIPenguin.ClientSlideEnd", ERemoteCall::Client,
                                        &AJIPenguin::ClientSlideEnd_Implementation);
}  // namespace

void AJIPenguin::ServerRequestMove(FIntPoint From, FIntPoint To, EJIMoveKind Kind, EJIDir Facing) {
    RpcServerRequestMove.Call(this, From, To, Kind, Facing);
}

void AJIPenguin::ServerRequestHit(EJIDir Facing) { RpcServerRequestHit.Call(this, Facing); }

void AJIPenguin::ClientSetMove(const FJIMoveState& M) { RpcClientSetMove.Call(this, M); }

void AJIPenguin::ClientSlideEnd(FIntPoint Final) { RpcClientSlideEnd.Call(this, Final); }

// Runs on the owner and puts the host's record in place of its prediction, both for the rules and
// for the drawn motion.
void AJIPenguin::ClientSetMove_Implementation(const FJIMoveState& M) {
    // Has to come before the assignments below, while Move and PredTile still hold the prediction
    // that is being corrected.
    NoteCorrection(M);
    bPredReady = true;
    bPredSliding = false;
    // A queued dash or hit was meant for the predicted position, so it is dropped along with it.
    bDashQueued = false;
    bHitQueued = false;
    Move = M;
    PredTile = M.To;
    Tile = M.To;
    // The full duration is counted from arrival on the local clock, with nothing taken off for the
    // time the call travelled.
    PredEndAt = Now() + M.Duration;
    // A turn leaves the position as it is, so a motion under way is not restarted.
    if (M.Kind == EJIMoveKind::Turn) return;
    StartVisual(M.To, M.Kind, M.Duration);
    // The snap rule comes first because it acts as well as answers. If it did not place the
    // penguin and the record has no duration, the penguin glides over in 0.08 s: a correction by
    // one tile is then seen as a short pull, not a jump.
    if (!ApplySnapRule() && VisDuration <= 0.f) VisDuration = CorrectionMinDuration;
}

void AJIPenguin::ClientSlideEnd_Implementation(FIntPoint Final) {
    const float T = Now();
    // The prediction stopped on the same cell, so there is nothing to correct and the motion is
    // left alone.
    if (PredTile == Final) return;
    if (T < PredEndAt && Move.Kind != EJIMoveKind::Slide) return;  // the owner already left the slide
    bPredSliding = false;
    PredTile = Final;
    Tile = Final;
    // From and To both become the final cell, so the record describes a slide that is over and
    // later moves start from there.
    Move.From = Final;
    Move.To = Final;
    Move.Kind = EJIMoveKind::Slide;
    // The prediction ends together with the drawn pull, 0.08 s from now.
    PredEndAt = T + SlideEndPull;
    StartVisual(Final, EJIMoveKind::Slide, SlideEndPull);
}

// --- Change handlers ---

void AJIPenguin::OnRep_Move() {
    // On the host the tile belongs to the movement code and is not taken back from the record.
    if (!HasAuthority()) Tile = Move.To;
    if (Move.Kind == EJIMoveKind::Turn) return;
    StartVisual(Move.To, Move.Kind, Move.Duration);
    // Unlike in ClientSetMove, a move without duration is not stretched here.
    ApplySnapRule();
}

void AJIPenguin::OnRep_Away() { SetActorHiddenInGame(bAway); }

void AJIPenguin::OnRep_Scoop() { ScoopAt = Now(); }

// The auto swing in Tick measures its period from this time too.
void AJIPenguin::OnRep_Swing() { SwingStartedAt = Now(); }

void AJIPenguin::OnRep_Throw() { ThrowAt = Now(); }

// --- Accessors ---

FVector AJIPenguin::GetLabelLocation() const {
    // Without a root the label falls back to 150 units above the world origin.
    const USceneComponent* R = GetRootComponent();
    const FVector Base = R ? R->GetComponentLocation() : FVector();
    return Base + FVector(0.0, 0.0, LabelHeight);
}

// The authority first: it is a field of the penguin, the control a look at its controller.
bool AJIPenguin::IsPredictingOwner() const { return !HasAuthority() && IsLocallyControlled(); }

bool AJIPenguin::IsRemoteOnServer() const {
    // The controller is asked for explicitly, so a penguin that nobody controls does not count as
    // remote.
    return HasAuthority() && GetController() && !IsLocallyControlled();
}

UJIPenguinAnim* AJIPenguin::GetPenguinAnim() const {
    // The cast is repeated only when the mesh reports another instance. CheckedAnim is stored even
    // if the cast gives null, so an instance of another class is not cast again on every call.
    const UAnimInstance* Instance = Mesh ? Mesh->GetAnimInstance() : nullptr;
    // A mesh keeps every instance it made until it goes, so one address is always one instance.
    if (Instance != CheckedAnim) {
        CheckedAnim = Instance;
        PenguinAnim = const_cast<UJIPenguinAnim*>(Cast<UJIPenguinAnim>(Instance));
    }
    return PenguinAnim;
}

float AJIPenguin::GetServerTime() const {
    UWorld* W = GetWorld();
    if (!W) return 0.f;
    // With a game state this is the host's clock as known here, otherwise the local world time,
    // and 0 without a world. Do not mix it with Now(), which is always local and stamps the visual
    // and predicted times.
    if (const AGameStateBase* GS = W->GetGameState())
        return static_cast<float>(GS->GetServerWorldTimeSeconds());
    return static_cast<float>(W->GetTimeSeconds());
}

AJIGameState* AJIPenguin::GetJIGameState() const {
    UWorld* W = GetWorld();
    // Null as well when the world's game state is of another class.
    return W ? Cast<AJIGameState>(W->GetGameState()) : nullptr;
}

float AJIPenguin::Now() const {
    const UWorld* W = GetWorld();
    return W ? static_cast<float>(W->GetTimeSeconds()) : 0.f;
}

// --- Visual move ---

void AJIPenguin::StartVisual(FIntPoint Cell, EJIMoveKind Kind, float Duration) {
    // The motion starts where the penguin is drawn at this moment, not at the cell the move came
    // from, so a new move that cuts into a running one joins on without a jump.
    VisFrom = GetActorLocation();
    VisTo = CellToWorld(Cell);
    VisStartAt = Now();
    VisDuration = Duration;
    VisKind = Kind;
    if (Kind == EJIMoveKind::Dash) {
        // CurrentAnim is set even when there is no animation instance to play the clip.
        CurrentAnim = AnimJump;
        if (UJIPenguinAnim* Anim = GetPenguinAnim()) Anim->PlayClip(AnimJump, false, 1.f);
    }
}

// Must follow StartVisual, whose VisFrom, VisTo and VisKind it judges. It returns true when the
// penguin was placed at once, which ClientSetMove uses to leave the duration at zero.
bool AJIPenguin::ApplySnapRule() {
    const double Dx = VisTo.X - VisFrom.X;
    const double Dy = VisTo.Y - VisFrom.Y;
    // Four tiles straight give 160000, above the limit of 122500, and are placed at once; three
    // give 90000 and are drawn as a motion. A dash is never too far.
    const bool bFar = VisKind != EJIMoveKind::Dash && Dx * Dx + Dy * Dy > SnapDistanceSq;
    if (VisKind != EJIMoveKind::Teleport && !bFar) return false;
    VisDuration = 0.f;
    SetActorLocation(VisTo);
    // With both ends equal and no duration, nothing is left to interpolate from the old place.
    VisFrom = VisTo;
    // The flag is set only if the lag was on, so Tick knows whether it has something to restore.
    if (Arm && Arm->bEnableCameraLag) {
        Arm->bEnableCameraLag = false;
        bArmLagSuspended = true;
    }
    return true;
}
