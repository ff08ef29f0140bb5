/*
 * Gives this machine's own player a view, a HUD and mouse clicks. SetAsLocalPlayerController has
 * to run first: it turns on ticking and spawns the camera manager that the view calls forward to,
 * and ClientSetHUD does nothing before it. After that, Tick runs PlayerTick, InputKey passes mouse
 * buttons to the HUD, and possession turns the view to the new pawn.
 */
#include "engine/world/PlayerController.h"

#include "engine/world/HUD.h"
#include "engine/world/World.h"

namespace {
// One handler shared by all controllers; while it is null, ConsoleCommand returns an empty string.
FString (*GConsoleHandler)(const FString&) = nullptr;
}

APlayerController::APlayerController() {
    // Only the local player's controller has work in a frame (PlayerTick): it joins the ticking
    // actors when it becomes the local player, so a host's frame visits none of the remote ones.
    PrimaryActorTick.bCanEverTick = false;
    bReplicates = true;
    bOnlyRelevantToOwner = true;
}

bool APlayerController::IsLocalController() const { return bIsLocalPlayer; }

void APlayerController::SetAsLocalPlayerController() {
    bIsLocalPlayer = true;
    PrimaryActorTick.bCanEverTick = true;
    if (UWorld* W = GetWorld()) {
        W->AddTickingActor(this);
        W->AddLocalPlayerController(this);
    }
    // A repeated call keeps the camera manager that already exists.
    if (!PlayerCameraManager && GetWorld()) {
        FActorSpawnParameters Params;
        Params.Owner = this;
        PlayerCameraManager = GetWorld()->SpawnActor<APlayerCameraManager>(PlayerCameraManagerClass, FVector::ZeroVector(),
                                                                          FRotator::ZeroRotator(), Params);
        // Falls back to the base camera manager when the configured class yields none, for example
        // because it does not derive from APlayerCameraManager.
        if (!PlayerCameraManager)
            PlayerCameraManager = GetWorld()->SpawnActor<APlayerCameraManager>(FTransform(), Params);
        PlayerCameraManager->InitializeFor(this);
        // InitializeFor starts the view on the controller itself. A pawn possessed before this
        // player became local was skipped by OnPossess, so it is picked up here.
        if (APawn* P = GetPawn()) PlayerCameraManager->SetViewTarget(P);
    }
}

void APlayerController::ClientSetHUD(UClass* NewHUDClass) {
    if (!IsLocalController() || !GetWorld() || !NewHUDClass) return;
    if (MyHUD) MyHUD->Destroy();
    FActorSpawnParameters Params;
    Params.Owner = this;
    MyHUD = GetWorld()->SpawnActor<AHUD>(NewHUDClass, FVector::ZeroVector(), FRotator::ZeroRotator(), Params);
    // If the spawn fails, MyHUD is left null, as the earlier HUD has already been destroyed.
    if (MyHUD) MyHUD->PlayerOwner = this;
}

void APlayerController::Tick(float DeltaSeconds) {
    Super::Tick(DeltaSeconds);
    if (IsLocalController()) PlayerTick(DeltaSeconds);
}

void APlayerController::UpdateCameraManager(float DeltaSeconds) {
    if (IsValid(PlayerCameraManager)) PlayerCameraManager->UpdateCamera(DeltaSeconds);
}

bool APlayerController::InputKey(const FKey& Key, EInputEvent EventType, float, bool) {
    // Without a known mouse position there is nothing to test against the HUD, so the key counts
    // as unhandled, as it does for other keys or with clicks disabled.
    if (!Key.IsMouseButton() || !bEnableClickEvents || !IsValid(MyHUD) || !bHasMousePosition) return false;
    if (EventType != IE_Pressed && EventType != IE_Released) return false;
    return MyHUD->HandleClick(MousePosition, EventType == IE_Pressed);
}

bool APlayerController::GetMousePosition(float& LocationX, float& LocationY) const {
    if (!bHasMousePosition) return false;
    LocationX = static_cast<float>(MousePosition.X);
    LocationY = static_cast<float>(MousePosition.Y);
    return true;
}

void APlayerController::SetViewTarget(AActor* NewViewTarget, const FViewTargetTransitionParams& Params) {
    // A request made before the camera manager exists is dropped, not stored for later.
    if (IsValid(PlayerCameraManager)) PlayerCameraManager->SetViewTarget(NewViewTarget, Params);
}

void APlayerController::SetViewTargetWithBlend(AActor* NewViewTarget, float BlendTime,
                                               EViewTargetBlendFunction BlendFunc, float BlendExp, bool bLockOutgoing) {
    FViewTargetTransitionParams Params;
    // A BlendTime of 0, the default, makes this an immediate cut, and the other settings then have
    // no effect.
    Params.BlendTime = BlendTime;
    Params.BlendFunction = BlendFunc;
    Params.BlendExp = BlendExp;
    Params.bLockOutgoing = bLockOutgoing;
    SetViewTarget(NewViewTarget, Params);
}

AActor* APlayerController::GetViewTarget() const {
    return IsValid(PlayerCameraManager) ? PlayerCameraManager->GetViewTarget() : nullptr;
}

FString APlayerController::ConsoleCommand(const FString& Command, bool) {
    return GConsoleHandler ? GConsoleHandler(Command) : FString();
}

void APlayerController::SetConsoleCommandHandler(FString (*Handler)(const FString&)) { GConsoleHandler = Handler; }

void APlayerController::OnPossess(APawn* InPawn) {
    Super::OnPossess(InPawn);
    // Possession points the local view at the new pawn, as a fresh start would.
    if (IsLocalController()) SetViewTarget(InPawn);
}

void APlayerController::OnUnPossess() {
    Super::OnUnPossess();
}

void APlayerController::EndPlay(EEndPlayReason Reason) {
    // The HUD and camera manager go only when the controller itself is destroyed. Either may
    // already be gone by then, hence the IsValid checks.
    if (Reason == EEndPlayReason::Destroyed) {
        if (IsValid(MyHUD)) MyHUD->Destroy();
        if (IsValid(PlayerCameraManager)) PlayerCameraManager->Destroy();
    }
    Super::EndPlay(Reason);
}
