// The per-frame work of the local controller, the intro and watch cameras, and the server calls.
#include "engine/core/CommandLine.h"
#include "engine/core/Parse.h"
#include "engine/core/Random.h"
#include "engine/net/RemoteFunction.h"
#include "engine/render/Screenshot.h"
#include "engine/stream/StreamingModule.h"
#include "engine/world/CameraActor.h"
#include "engine/world/World.h"
#include "game/arena/JICatalogs.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JIPenguin.h"
#include "game/client/JIGameInstance.h"
#include "game/client/JIPlayerController.h"
#include "game/match/JIGameMode.h"
#include "game/module/JINetTypes.h"

namespace {
// Test and unattended-machine switches, read once per process and shared by every controller.
struct FControllerSwitches {
    bool bAutoWalk = false;
    float AutoWalkSeconds = 0.f;  // "JIAutoWalk=N" walks for N seconds of the penguin's life, then stands
    TArray<FString> SayLines;     // consumed as they are said
    FString TypeName;
    float ShotInterval = 0.f;

    FControllerSwitches() {
        const char* Cmd = FCommandLine::Get();
        // The bare switch leaves AutoWalkSeconds at 0, which PlayerTick takes as walking without
        // end. The valued form counts only when the number is above zero.
        bAutoWalk = FParse::Param(Cmd, "JIAutoWalk") ||
                    (FParse::Value(Cmd, "JIAutoWalk=", AutoWalkSeconds) && AutoWalkSeconds > 0.f);
        FString Say;
        // "JISay=hi|bye" becomes two lines, said one after the other; empty pieces between bars
        // are dropped.
        if (FParse::Value(Cmd, "JISay=", Say, false)) {
            SayLines = Say.ParseIntoArray("|", true);
        }
        FParse::Value(Cmd, "JITypeName=", TypeName);
        FParse::Value(Cmd, "JIShots=", ShotInterval);
    }
};

// The static is built on the first call, so the command line must be in place by then. The object
// is not const because PlayerTick removes each line from SayLines once it is said.
FControllerSwitches& Switches() {
    static FControllerSwitches S;
    return S;
}

bool IsMatchPhase(EJIPhase Phase) {
    return Phase == EJIPhase::Starting || Phase == EJIPhase::Playing || Phase == EJIPhase::Results;
}

// Directions come from the network: anything but the four values is refused.
bool IsValidDir(EJIDir Dir) { return static_cast<uint8>(Dir) <= static_cast<uint8>(EJIDir::Right); }

const TRemoteFunction RpcServerSetAway("AJIPlayerController.ServerSetAway", ERemoteCall::Server,
                                       &AJIPlayerController::ServerSetAway_Implementation);
const TRemoteFunction RpcServerSetBots("AJIPlayerController.ServerSetBots", ERemoteCall::Server,
                                       &AJIPlayerController::ServerSetBots_Implementation);
const TRemoteFunction RpcServerSetName("AJIPlayerController.ServerSetName", ERemoteCall::Server,
                                       &AJIPlayerController::ServerSetName_Implementation);
const TRemoteFunction RpcServerSetLook("AJIPlayerController.ServerSetLook", ERemoteCall::Server,
                                       &AJIPlayerController::ServerSetLook_Implementation);
const TRemoteFunction RpcServerSay("AJIPlayerController.ServerSay", ERemoteCall::Server,
                                   &AJIPlayerController::ServerSay_Implementation);
const TRemoteFunction RpcServerSnowball("AJIPlayerController.ServerSnowball", ERemoteCall::Server,
                                        &AJIPlayerController::ServerSnowball_Implementation);
const TRemoteFunction RpcServerBomb("AJIPlayerController.ServerBomb", ERemoteCall::Server,
                                    &AJIPlayerController::ServerBomb_Implementation);
const TRemoteFunction RpcServerDash("AJIPlayerController.ServerDash", ERemoteCall::Server,
                                    &AJIPlayerController::ServerDash_Implementation);
const TRemoteFunction RpcServerHit("AJIPlayerController.ServerHit", ERemoteCall::Server,
                                   &AJIPlayerController::ServerHit_Implementation);
const TRemoteFunction RpcServerMove("AJIPlayerController.ServerMove", ERemoteCall::Server,
                                    &AJIPlayerController::ServerMove_Implementation);

// Null without a world, on a client (the game mode exists only on the host) or under another game
// mode class. The server bodies then drop the request.
AJIGameMode* RulesOf(const AActor* Actor) {
    UWorld* World = Actor->GetWorld();
    return World ? Cast<AJIGameMode>(World->GetAuthGameMode()) : nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Frame

void AJIPlayerController::PlayerTick(float DeltaTime) {
    Super::PlayerTick(DeltaTime);
    // On the host this also turns away the controllers of remote players, so everything below runs
    // only on the machine that owns the controller.
    if (!IsLocalController() || !GetWorld()) return;
    const float T = Now();
    FControllerSwitches& S = Switches();
    AJIPenguin* P = GetPenguin();
    AJIGameState* GS = GetJIGameState();

    // Waits for the penguin because ServerSetLook_Implementation ignores a request that finds
    // none. The flag makes this a single send per controller.
    if (!bLookSent && P) {
        bLookSent = true;
        ServerSetLook(WeaponSetting, GlowSetting);
    }
    // A held hit key repeats at most 20 times a second, however high the frame rate. LastHitAt
    // starts at -10, so the first hit is not held back.
    if (bHitHeld && T - LastHitAt >= 0.05f) {
        LastHitAt = T;
        Hit();
    }
    // A negative AutoWalkUntil means the clock has not started; it starts when a penguin first
    // exists. With "JIAutoWalk=8" and a penguin first seen at T = 5 the walk ends at 13, while 0
    // means no end.
    if (S.bAutoWalk && P && AutoWalkUntil < 0.f)
        AutoWalkUntil = S.AutoWalkSeconds > 0.f ? T + S.AutoWalkSeconds : 0.f;
    // Once the time is up this branch is taken on every tick, which keeps the walking branch below
    // from starting again. The directions are released only the first time, while the list still
    // holds one.
    if (S.bAutoWalk && P && AutoWalkUntil > 0.f && T >= AutoWalkUntil) {
        if (!HeldDirs.IsEmpty()) {
            HeldDirs.Empty();
            ApplyHeldDirs();
        }
    } else if (S.bAutoWalk && P && T >= NextAutoWalkAt) {
        // Walking alternates between one random direction for 0.35 to 1.2 seconds and a pause of
        // 0.4 seconds. Each change of HeldDirs is followed by ApplyHeldDirs, since editing the
        // list alone moves nothing.
        if (!HeldDirs.IsEmpty()) {
            HeldDirs.Empty();
            ApplyHeldDirs();
            NextAutoWalkAt = T + 0.4f;
        } else {
            // Both ends of the range count, so 0 to 3 covers exactly the values IsValidDir accepts
            // on the host.
            HeldDirs.Add(static_cast<EJIDir>(FMath::RandRange(0, 3)));
            ApplyHeldDirs();
            NextAutoWalkAt = T + FMath::FRandRange(0.35f, 1.2f);
        }
    }
    if (!S.SayLines.IsEmpty() && P) {
        // The first tick with a penguin only sets the timer. With a penguin first seen at T = 10
        // the lines go out at about 13, 14.5, 16 and so on until the list is empty.
        if (NextSayAt < 0.f) {
            NextSayAt = T + 3.f;
        } else if (T >= NextSayAt) {
            ServerSay(S.SayLines[0]);
            S.SayLines.RemoveAt(0);
            NextSayAt = T + 1.5f;
        }
    }
    // The name is submitted once the box has been open for more than three seconds. Resetting the
    // start time makes a box that is still open, or opens later, wait again before the same name
    // is entered.
    if (bNameEntry && !S.TypeName.IsEmpty()) {
        if (TypeNameStartAt < 0.f) TypeNameStartAt = T;
        if (T - TypeNameStartAt > 3.f) {
            NameBuffer = S.TypeName;
            SubmitName();
            TypeNameStartAt = -1.f;
        }
    }
    // Before the relay client's first join: the name box it needs, and a view of the lobby.
    // The game instance is looked at only by a controller without a pawn in a standalone world.
    const UJIGameInstance* GI = nullptr;
    // GI is assigned inside the condition, after the cheaper tests. When bWaitingOnline is true GI
    // is therefore not null, which the next line relies on.
    const bool bWaitingOnline = !GetPawn() && GetWorld()->GetNetMode() == NM_Standalone &&
                                (GI = UJIGameInstance::Get(this)) != nullptr && GI->bOnline;
    if (bWaitingOnline && !bNameEntry && !GI->bNameChosen) OpenNameEntry(true);
    // The world may turn up some ticks after the controller, so this is tried until a camera
    // exists; from then on IntroCam keeps it from being spawned again.
    if (bWaitingOnline && !IntroCam && GS && GS->World) {
        IntroCam = SpawnViewCamera();
        if (IntroCam) {
            const FRotator Rotation(-38.f, 225.f, 0.f);
            // Backing off against the view direction keeps the aim on a point 60 above the lobby
            // centre. At a pitch of -38 degrees, 2600 units back puts the camera about 1600 higher
            // than that point.
            IntroCam->SetActorLocationAndRotation(
                GS->World->LobbyCentre + FVector(0, 0, 60) - Rotation.Vector() * 2600.f, Rotation);
            SetViewTarget(IntroCam);
        }
    }
    if (!PixelStreamingId.IsEmpty() && T >= NextViewerCheckAt && P) {
        NextViewerCheckAt = T + 1.f;
        int32 Viewers = 0;
        // A module that is not loaded, or a streamer that is not found, leaves the count at 0 and
        // is treated like having no viewers.
        if (FModuleManager::Get().IsModuleLoaded(FStreamingModule::ModuleName)) {
            const auto* Module = FModuleManager::GetModulePtr<FStreamingModule>(FStreamingModule::ModuleName);
            if (const FStreamer* Streamer = Module->FindStreamer(PixelStreamingId))
                Viewers = Streamer->GetConnectedPlayers().Num();
        }
        // Only the step between nobody and somebody matters: going from 1 viewer to 3 does
        // nothing, from 3 to 0 reports away. LastViewerCount starts at -1, so the first check
        // reports in either case.
        if ((Viewers > 0) != (LastViewerCount > 0) || LastViewerCount < 0) {
            ServerSetAway(Viewers == 0);
            if (Viewers > 0) {
                OpenNameEntry(false);
            } else {
                // No viewer is left to release keys or close boxes, so this local state is cleared
                // here and the next viewer does not inherit it.
                HeldDirs.Empty();
                bHitHeld = bMenuOpen = bChatOpen = bNameEntry = false;
            }
        }
        LastViewerCount = Viewers;
    }
    if (S.ShotInterval > 0.f && T >= NextShotAt) {
        const FString File = FString::Printf("JI_%04d.png", ShotIndex);
        ++ShotIndex;
        NextShotAt = T + S.ShotInterval;
        FScreenshotRequest::RequestScreenshot(File, false, false);
    }
    // The switch applies only to a penguin that is not in the running match. It is tested on every
    // tick, so a watch view closed by hand during the match opens again.
    if (GS && IsMatchPhase(GS->Phase) && !bWatching && P && !P->bInMatch &&
        FParse::Param(FCommandLine::Get(), "JIWatch"))
        ToggleWatchCamera();
    if (bWatching) {
        if (GS && GS->Phase == EJIPhase::Lobby) {
            ToggleWatchCamera();
        } else if (SpectateCam && PlayerCameraManager &&
                   PlayerCameraManager->GetViewTarget() != SpectateCam &&
                   PlayerCameraManager->GetPendingViewTarget() != SpectateCam) {
            // The engine moved the view (a new possession, say): take it back.
            SetViewTargetWithBlend(SpectateCam, 0.25f, VTBlend_Linear, 0.f, false);
        }
    }
}

// A penguin that predicts its owner's actions takes the press itself; in every other case,
// including no penguin, the request goes straight to the host.
void AJIPlayerController::Hit() {
    AJIPenguin* P = GetPenguin();
    if (P && P->IsPredictingOwner())
        P->OnHitPressed();
    else
        ServerHit();
}

ACameraActor* AJIPlayerController::SpawnViewCamera() {
    ACameraActor* Cam = GetWorld()->SpawnActor<ACameraActor>();
    if (Cam && Cam->GetCameraComponent()) {
        // This angle is narrow, so both users place the camera thousands of units away to fit the
        // scene. Changing it means adjusting their distances as well.
        Cam->GetCameraComponent()->SetFieldOfView(32.f);
        Cam->GetCameraComponent()->SetConstraintAspectRatio(false);
    }
    return Cam;
}

// Flips between the arena view and the pawn, so callers must check bWatching first. Without a game
// state or world it returns before the flag changes.
void AJIPlayerController::ToggleWatchCamera() {
    const AJIGameState* GS = GetJIGameState();
    if (!GS || !GS->World) return;
    bWatching = !bWatching;
    if (!bWatching) {
        if (APawn* Pawn = GetPawn()) SetViewTargetWithBlend(Pawn, 0.4f, VTBlend_Linear, 0.f, false);
        return;
    }
    if (!SpectateCam) SpectateCam = SpawnViewCamera();
    if (!SpectateCam) return;
    const TArray<FJIArenaLayout>& Layouts = GS->World->Layouts;
    // This test has to come before the clamp: an empty list would give an upper bound of -1 and no
    // valid element to read.
    if (Layouts.IsEmpty()) return;
    const FJIArenaLayout& Arena = Layouts[FMath::Clamp(GS->ArenaIndex, 0, Layouts.Num() - 1)];
    // Arenas up to 24 by 16 are seen from 4300 units. Larger ones push the camera back in
    // proportion: 24 by 24 gives a factor of 1.5 and 6450 units.
    float Distance = 4300.f * FMath::Max(1.f, FMath::Max(static_cast<float>(Arena.Size.Y) / 16.f,
                                                         static_cast<float>(Arena.Size.X) / 24.f));
    // Without the switch Distance keeps the computed value; with it, the given number replaces
    // that value, even below 4300.
    FParse::Value(FCommandLine::Get(), "JIWatchDist=", Distance);
    const FRotator Rotation(-42.f, 225.f, 0.f);
    // The camera is kept between uses but placed anew each time the view opens, because the arena
    // may have changed since.
    SpectateCam->SetActorLocationAndRotation(Arena.Centre - Rotation.Vector() * Distance, Rotation);
    SetViewTargetWithBlend(SpectateCam, 0.4f, VTBlend_Linear, 0.f, false);
}

// ---------------------------------------------------------------------------------------------
// Server calls

void AJIPlayerController::ServerSetAway(bool bAway) { RpcServerSetAway.Call(this, bAway); }
void AJIPlayerController::ServerSetBots(int32 Count, int32 Level) {
    RpcServerSetBots.Call(this, Count, Level);
}
void AJIPlayerController::ServerSetName(const FString& Name) { RpcServerSetName.Call(this, Name); }
void AJIPlayerController::ServerSetLook(int32 InWeapon, int32 InGlow) {
    RpcServerSetLook.Call(this, InWeapon, InGlow);
}
void AJIPlayerController::ServerSay(const FString& Text) { RpcServerSay.Call(this, Text); }
void AJIPlayerController::ServerSnowball() { RpcServerSnowball.Call(this); }
void AJIPlayerController::ServerBomb() { RpcServerBomb.Call(this); }
void AJIPlayerController::ServerDash() { RpcServerDash.Call(this); }
void AJIPlayerController::ServerHit() { RpcServerHit.Call(this); }
void AJIPlayerController::ServerMove(EJIDir Dir, bool bPressed) { RpcServerMove.Call(this, Dir, bPressed); }

void AJIPlayerController::ServerSetAway_Implementation(bool bAway) {
    if (AJIGameMode* GM = RulesOf(this)) GM->SetAway(GetPenguin(), bAway, false);
}

void AJIPlayerController::ServerSetBots_Implementation(int32 Count, int32 Level) {
    if (AJIGameMode* GM = RulesOf(this)) GM->SetBots(Count, Level, GetPenguin());
}

void AJIPlayerController::ServerSetName_Implementation(const FString& Name) {
    if (AJIGameMode* GM = RulesOf(this)) GM->RenamePenguin(GetPenguin(), Name);
}

void AJIPlayerController::ServerSay_Implementation(const FString& Text) {
    if (AJIGameMode* GM = RulesOf(this)) GM->HandleChat(GetPenguin(), Text);
}

void AJIPlayerController::ServerSnowball_Implementation() {
    if (AJIGameMode* GM = RulesOf(this)) GM->HandleSnowball(GetPenguin());
}

void AJIPlayerController::ServerBomb_Implementation() {
    if (AJIGameMode* GM = RulesOf(this)) GM->HandleBomb(GetPenguin());
}

void AJIPlayerController::ServerDash_Implementation() {
    if (AJIGameMode* GM = RulesOf(this)) GM->HandleDash(GetPenguin());
}

void AJIPlayerController::ServerHit_Implementation() {
    if (AJIGameMode* GM = RulesOf(this)) GM->HandleHit(GetPenguin());
}

void AJIPlayerController::ServerMove_Implementation(EJIDir Dir, bool bPressed) {
    if (!IsValidDir(Dir)) return;
    // Movement goes directly to the penguin, unlike the action requests above, which pass through
    // the game mode.
    if (AJIPenguin* P = GetPenguin()) P->HandleMoveInput(Dir, bPressed);
}

void AJIPlayerController::ServerSetLook_Implementation(int32 InWeapon, int32 InGlow) {
    AJIPenguin* P = GetPenguin();
    if (!P) return;
    const int32 Weapon = FMath::Clamp(InWeapon, 0, GetWeaponCatalog().Num() - 1);
    // The wish is stored even when the weapon is still locked. WeaponIndex then keeps its old
    // value, so asking for a locked weapon does not change the one in hand.
    P->DesiredWeapon = Weapon;
    if (IsWeaponUnlocked(Weapon, P->TotalWins, P->TotalGames)) P->WeaponIndex = Weapon;
    P->GlowIndex = FMath::Clamp(InGlow, 0, GetGlowCatalog().Num() - 1);
    // Replication calls this only on clients, so the host calls it by hand to apply the new look
    // to its own copy.
    P->OnRep_Look();
}
