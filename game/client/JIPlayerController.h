// The player's controller: keys and mouse, typing (name box and chat line), local settings and the
// player's requests to the server.
//
// Every key reaches InputKey, which picks by a fixed table what it does in the current input mode
// (name box, chat line or play, tested in that order). Arrow keys keep a stack of held directions;
// the newest held one drives the penguin. Settings live in the user-settings file, section
// "JollyIcebound" (keys "Name", "DashKey", "Weapon", "Glow"), and are saved after every change.
//
// The Server... calls are reliable requests from the owning client; their _Implementation bodies run
// on the host and hand the request to the game mode or the penguin. Their parameters come from the
// network: directions are range-checked and indices clamped before any rule sees them.
// Game thread only.
#pragma once

#include "engine/world/PlayerController.h"
#include "game/module/JITypes.h"

class ACameraActor;
class AJIGameState;
class AJIPenguin;

class AJIPlayerController : public APlayerController {
    DECLARE_CLASS(AJIPlayerController, APlayerController)
public:
    static constexpr const char* SettingsSection = "JollyIcebound";
    static constexpr int32 MaxNameChars = 16;
    static constexpr int32 MaxChatChars = 120;

    AJIPlayerController();

    void BeginPlay() override;
    void EndPlay(EEndPlayReason Reason) override;
    void PlayerTick(float DeltaTime) override;
    bool InputKey(const FKey& Key, EInputEvent EventType, float AmountDepressed = 1.f,
                  bool bGamepad = false) override;

    // Bodies of the server calls, run on the host.
    virtual void ServerSetAway_Implementation(bool bAway);
    virtual void ServerSetBots_Implementation(int32 Count, int32 Level);
    virtual void ServerSetName_Implementation(const FString& Name);
    virtual void ServerSetLook_Implementation(int32 InWeapon, int32 InGlow);
    virtual void ServerSay_Implementation(const FString& Text);
    virtual void ServerSnowball_Implementation();
    virtual void ServerBomb_Implementation();
    virtual void ServerDash_Implementation();
    virtual void ServerHit_Implementation();
    virtual void ServerMove_Implementation(EJIDir Dir, bool bPressed);

    // Reliable server calls: sent from a remote owner, run here on the host.
    void ServerSetAway(bool bAway);
    void ServerSetBots(int32 Count, int32 Level);
    void ServerSetName(const FString& Name);
    void ServerSetLook(int32 InWeapon, int32 InGlow);
    void ServerSay(const FString& Text);
    void ServerSnowball();
    void ServerBomb();
    void ServerDash();
    void ServerHit();
    void ServerMove(EJIDir Dir, bool bPressed);

    // --- Input ---
    void PushHeldDir(EJIDir Dir, EInputEvent EventType);
    void ApplyHeldDirs();
    // The character the key types (US layout, Shift honoured); 0 for none.
    uint16 CharForKey(const FKey& Key) const;
    static FString SanitizeName(const FString& Text);
    void SubmitName();
    void SendChat(bool bSend);
    void OpenNameEntry(bool bRequired);
    void Hit();
    void ToggleWatchCamera();

    // --- Settings ---
    void LoadSettings();
    void SaveSettings();
    static void SaveUserSettingsFile();
    void CycleWeapon(int32 Step);
    void CycleGlow(int32 Step);
    void CycleDashKey();
    void CycleBotCount();
    void CycleBotLevel();
    void ToggleMenu();
    static const TArray<FKey>& DashKeyChoices();

    // --- Queries (also the HUD's) ---
    AJIPenguin* GetPenguin() const;
    FString GetShownName() const;
    bool CanBombNow() const;
    bool CanThrowSnowball() const;
    bool IsMouseOverHitBox() const;

    // --- State (local to the owning machine) ---
    FKey DashKey = EKeys::F1;
    int32 WeaponSetting = 1;
    int32 GlowSetting = 0;
    bool bMenuOpen = false;
    bool bChatOpen = false;
    bool bWatching = false;
    bool bNameEntry = false;
    bool bNameRequired = false;
    FString NameBuffer;
    FString NameError;
    FString ChatBuffer;
    float ViewOffsetY = 0.f;  // written by the HUD, read by the camera manager
    TArray<EJIDir> HeldDirs;  // oldest first
    bool bHitHeld = false;
    bool bShiftHeld = false;
    float LastHitAt = -10.f;
    bool bLookSent = false;
    float NextShotAt = 0.f;
    float NextAutoWalkAt = 0.f;
    float AutoWalkUntil = -1.f;  // when a timed "JIAutoWalk=" stops; 0 walks on
    float TypeNameStartAt = -1.f;
    float NextSayAt = -1.f;
    FString PixelStreamingId;
    int32 LastViewerCount = -1;
    float NextViewerCheckAt = 0.f;
    int32 ShotIndex = 0;
    ACameraActor* SpectateCam = nullptr;
    ACameraActor* IntroCam = nullptr;

private:
    // The world's game state when it is the game's, else null.
    AJIGameState* GetJIGameState() const;
    float Now() const;
    // A match penguin on the given map in one of the given phases (the bomb and snowball keys).
    bool MatchKeyActive(int32 MapIndex, std::initializer_list<EJIPhase> Phases) const;
    bool IsBlockedMouseKey(const FKey& Key) const;
    bool TypingKey(const FKey& Key, EInputEvent EventType);
    bool PlayKey(const FKey& Key, EInputEvent EventType);
    // Empties the held directions, lets go of the hit key and sends the movement release.
    void ReleaseMovement();
    void SaveName(const FString& Name);
    FString SavedName() const;
    ACameraActor* SpawnViewCamera();
};
