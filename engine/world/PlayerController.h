// The controller of a human player: its view (camera manager), its HUD and its input.
//
// Input reaches InputKey from the window (engine/render) on the game thread. The base InputKey
// turns mouse-button presses over a HUD hit box into NotifyHitBoxClick, so a subclass passes it the
// keys it does not handle.
#pragma once

#include "engine/world/Controller.h"
#include "engine/world/InputTypes.h"
#include "engine/world/PlayerCameraManager.h"

class AHUD;

class APlayerController : public AController {
    DECLARE_CLASS(APlayerController, AController)
public:
    APlayerController();

    // Local player: this machine's own player. Its camera manager and HUD exist only here.
    bool IsLocalController() const override;
    bool IsLocalPlayerController() const { return IsLocalController(); }
    // Makes this the machine's local player and spawns its camera manager.
    void SetAsLocalPlayerController();
    // Spawns the local player's HUD of that class (replacing an earlier one).
    void ClientSetHUD(UClass* NewHUDClass);
    AHUD* GetHUD() const { return MyHUD; }
    template <class T>
    T* GetHUD() const {
        return Cast<T>(MyHUD);
    }

    // Per-frame work on the local player's machine, from Tick.
    virtual void PlayerTick(float DeltaTime) {}
    void Tick(float DeltaSeconds) override;
    // Runs the camera manager's update (the world does it after every actor ticked).
    void UpdateCameraManager(float DeltaSeconds);

    // Input. Returns true when the key was handled.
    virtual bool InputKey(const FKey& Key, EInputEvent EventType, float AmountDepressed = 1.f, bool bGamepad = false);
    // Mouse position in viewport pixels, kept by the window; false when there is no mouse.
    bool GetMousePosition(float& LocationX, float& LocationY) const;
    void SetMousePosition(float X, float Y) {
        MousePosition = FVector2D(X, Y);
        bHasMousePosition = true;
    }
    void SetInputMode(const FInputModeGameOnly& Mode) { InputMode = Mode; }
    const FInputModeGameOnly& GetInputMode() const { return InputMode; }
    bool bShowMouseCursor = false;
    bool bEnableClickEvents = true;

    // View
    void SetViewTarget(AActor* NewViewTarget, const FViewTargetTransitionParams& Params = {});
    void SetViewTargetWithBlend(AActor* NewViewTarget, float BlendTime = 0.f,
                                EViewTargetBlendFunction BlendFunc = VTBlend_Linear, float BlendExp = 0.f,
                                bool bLockOutgoing = false);
    AActor* GetViewTarget() const;

    // Runs a console command ("t.MaxFPS 60") through the console hook the program installs.
    FString ConsoleCommand(const FString& Command, bool bWriteToLog = true);
    static void SetConsoleCommandHandler(FString (*Handler)(const FString&));

    UClass* PlayerCameraManagerClass = APlayerCameraManager::StaticClass();
    APlayerCameraManager* PlayerCameraManager = nullptr;
    AHUD* MyHUD = nullptr;
    // The connection that owns this controller on the host; null for the local player (engine/net).
    UNetConnection* NetConnection = nullptr;

protected:
    void OnPossess(APawn* InPawn) override;
    void OnUnPossess() override;
    void EndPlay(EEndPlayReason Reason) override;

private:
    bool bIsLocalPlayer = false;
    bool bHasMousePosition = false;
    FVector2D MousePosition;
    FInputModeGameOnly InputMode;
};
