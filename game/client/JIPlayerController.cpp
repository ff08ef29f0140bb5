// Construction, start, the key table, typing and the local settings.
#include "game/client/JIPlayerController.h"

#include "engine/core/CommandLine.h"
#include "engine/core/ConfigCache.h"
#include "engine/core/Parse.h"
#include "engine/world/HUD.h"
#include "engine/world/World.h"
#include "game/arena/JICatalogs.h"
#include "game/arena/JIGameState.h"
#include "game/characters/JIPenguin.h"
#include "game/client/JICameraManager.h"
#include "game/client/JIGameInstance.h"
#include "game/match/JINameRules.h"

namespace {
// Shift + digit, US layout, by digit.
constexpr const char* ShiftedDigits = ")!@#$%^&*(";

// Shift + punctuation, US layout.
struct FShiftedChar {
    // Plain is the character a key gives without Shift, Shifted the one with it.
    char Plain;
    char Shifted;
};
// Letters and digits are missing because CharForKey deals with them before it looks here. A key
// without an entry, such as the space bar, gives its plain character with Shift too.
constexpr FShiftedChar ShiftedPunctuation[] = {
    {'\'', '"'}, {',', '<'}, {'-', '_'},  {'.', '>'}, {'/', '?'}, {';', ':'},
    {'=', '+'},  {'[', '{'}, {'\\', '|'}, {']', '}'}, {'`', '~'},
};

// Arrow keys and the direction each one holds.
struct FArrowKey {
    // A pointer, not a copy: the address of a key is valid even before the key object is
    // constructed, so this table does not depend on the order in which global objects are
    // initialised.
    const FKey* Key;
    EJIDir Dir;
};
const FArrowKey ArrowKeys[] = {
    {&EKeys::Up, EJIDir::Up},
    {&EKeys::Down, EJIDir::Down},
    {&EKeys::Left, EJIDir::Left},
    {&EKeys::Right, EJIDir::Right},
};

bool IsAnyOf(const FKey& Key, std::initializer_list<const FKey*> Keys) {
    for (const FKey* K : Keys)
        if (Key == *K) return true;
    return false;
}

// Counts characters, not bytes, so a multi-byte character in a name loaded from the settings is
// removed whole. Empty text stays empty.
void RemoveLastChar(FString& Text) {
    const int32 N = Text.CharLen();
    if (N > 0) Text = Text.LeftChars(N - 1);
}
}  // namespace

AJIPlayerController::AJIPlayerController() {
    PlayerCameraManagerClass = AJICameraManager::StaticClass();
    bShowMouseCursor = true;
    bEnableClickEvents = true;
}

void AJIPlayerController::BeginPlay() {
    Super::BeginPlay();
    // Settings, input mode and name belong to the player at this machine. A controller that stands
    // for a remote player stops here.
    if (!IsLocalController()) return;
    LoadSettings();
    // The click that gives the window the mouse is passed on to the game instead of being used up
    // by the capture.
    SetInputMode(FInputModeGameOnly().SetConsumeCaptureMouseDown(false));
    bShowMouseCursor = true;

    FString Value;
    if (FParse::Value(FCommandLine::Get(), "PixelStreamingID=", Value)) {
        // A non-empty id marks a streamed session for the rest of this class: names are then
        // neither saved nor filled into the name box.
        PixelStreamingId = Value;
        ConsoleCommand("scalability 1");
        ConsoleCommand("t.MaxFPS 60");
    }
    FString Name;
    // A name on the command line wins over the saved one and is not written to the settings here.
    if (!FParse::Value(FCommandLine::Get(), "JIName=", Name)) Name = SavedName();
    // Sent as given: the host cleans every name it receives.
    if (!Name.IsEmpty()) ServerSetName(Name);
}

void AJIPlayerController::EndPlay(EEndPlayReason Reason) { Super::EndPlay(Reason); }

// ---------------------------------------------------------------------------------------------
// Keys

bool AJIPlayerController::InputKey(const FKey& Key, EInputEvent EventType, float AmountDepressed,
                                   bool bGamepad) {
    // Shift is tracked in every mode and still goes on: it may be the dash key.
    if (IsAnyOf(Key, {&EKeys::LeftShift, &EKeys::RightShift})) {
        // CharForKey reads this flag to choose capitals and symbols. It has to be kept up to date
        // during play as well, since Shift may already be down when a text box opens.
        if (EventType == IE_Pressed) bShiftHeld = true;
        if (EventType == IE_Released) bShiftHeld = false;
    }
    // Once the versions differ, U starts the updater in every mode and is never typed.
    UJIGameInstance* GI = UJIGameInstance::Get(this);
    // Stands before the typing branch, or an open text box would take the U. While the versions
    // match, the key falls through and is an ordinary letter.
    if (Key == EKeys::U && EventType == IE_Pressed && GI && GI->bOutdated) {
        GI->StartUpdater();
        return true;
    }
    // An open text box takes every event, so neither the play keys nor the base class see it. That
    // includes key releases, which is why opening a box calls ReleaseMovement.
    if (bNameEntry || bChatOpen) return TypingKey(Key, EventType);
    if (PlayKey(Key, EventType)) return true;
    return Super::InputKey(Key, EventType, AmountDepressed, bGamepad);
}

bool AJIPlayerController::TypingKey(const FKey& Key, EInputEvent EventType) {
    // A held key types again; every other event is swallowed.
    if (EventType != IE_Pressed && EventType != IE_Repeat) return true;
    // The name box wins when both are open, and all the choices below follow the same order.
    FString& Buffer = bNameEntry ? NameBuffer : ChatBuffer;
    if (Key == EKeys::Enter) {
        if (bNameEntry)
            SubmitName();
        else
            SendChat(true);
    } else if (Key == EKeys::Escape) {
        if (bNameEntry) {
            // A required name cannot be cancelled; the key is swallowed and the box stays.
            if (!bNameRequired) bNameEntry = false;
        } else {
            bChatOpen = false;
            ChatBuffer.Empty();
        }
    } else if (Key == EKeys::BackSpace) {
        RemoveLastChar(Buffer);
    } else {
        // Zero for keys without a printable character, so function keys and the like add nothing
        // to the text.
        const uint16 C = CharForKey(Key);
        const int32 Limit = bNameEntry ? MaxNameChars : MaxChatChars;
        const bool bTypable = bNameEntry ? C != 0 : (C > 31 && C != 127);
        // CharForKey gives ASCII only, so one character is one byte.
        if (bTypable && Buffer.CharLen() < Limit) Buffer += FString(1, static_cast<char>(C));
    }
    return true;
}

// Returns true when the key is used up; false hands it to the base class. The order of the tests
// decides what a key does when it has two meanings: bomb before snowball before dash.
bool AJIPlayerController::PlayKey(const FKey& Key, EInputEvent EventType) {
    // Auto-repeat is dropped for all keys, or a held Tab would keep toggling the menu and a held
    // dash key would keep dashing.
    if (EventType == IE_Repeat) return true;
    for (const FArrowKey& Arrow : ArrowKeys) {
        if (Key == *Arrow.Key) {
            PushHeldDir(Arrow.Dir, EventType);
            return true;
        }
    }
    const bool bPressed = EventType == IE_Pressed;
    // The press hits at once and notes the time. bHitHeld then stays set until the key is released
    // or ReleaseMovement clears it.
    if (IsAnyOf(Key, {&EKeys::LeftControl, &EKeys::RightControl})) {
        if (bPressed) {
            bHitHeld = true;
            Hit();
            LastHitAt = Now();
        } else if (EventType == IE_Released) {
            bHitHeld = false;
        }
        return true;
    }
    const bool bDashKey = Key == DashKey;
    const bool bSpace = Key == EKeys::SpaceBar;
    // While bombs are allowed, both Space and the dash key drop one, so there is no dash then. A
    // blocked mouse button fails this test and the dash test, and so reaches the base class as an
    // ordinary click.
    if ((bSpace || bDashKey) && CanBombNow() && !IsBlockedMouseKey(Key)) {
        if (bPressed) ServerBomb();
        return true;
    }
    // Only Space throws, so another dash key still dashes on this map. If Space is the dash key
    // itself, the snowball wins while throwing is allowed.
    if (bSpace && CanThrowSnowball()) {
        if (bPressed) ServerSnowball();
        return true;
    }
    if (bDashKey && !IsBlockedMouseKey(Key)) {
        if (bPressed) {
            AJIPenguin* P = GetPenguin();
            // A penguin that predicts its own moves handles the dash itself. In the other cases,
            // including no penguin at all, the request goes straight to the server.
            if (P && P->IsPredictingOwner())
                P->OnDashPressed();
            else
                ServerDash();
        }
        return true;
    }
    // What follows acts on presses only. Releases of those keys are left to the base class.
    if (!bPressed) return false;

    if (Key == EKeys::Enter) {
        bChatOpen = true;
        ChatBuffer.Empty();
        // The arrow releases will go to TypingKey from now on. Without this the penguin would keep
        // walking while the player types.
        ReleaseMovement();
        return true;
    }
    // Keys whose press runs one action in play.
    using FAction = void (*)(AJIPlayerController&);
    // The actions are plain function pointers, so the lambdas must not capture anything; the
    // controller comes in as the argument.
    struct FKeyAction {
        const FKey* Key;
        FAction Action;
    };
    static const FKeyAction Actions[] = {
        {&EKeys::Tab, [](AJIPlayerController& PC) { PC.ToggleMenu(); }},
        {&EKeys::Escape, [](AJIPlayerController& PC) { PC.ToggleMenu(); }},
        {&EKeys::Q, [](AJIPlayerController& PC) { PC.CycleWeapon(1); }},
        {&EKeys::E, [](AJIPlayerController& PC) { PC.CycleGlow(1); }},
        {&EKeys::F2, [](AJIPlayerController& PC) { PC.CycleDashKey(); }},
        {&EKeys::B, [](AJIPlayerController& PC) { PC.CycleBotCount(); }},
        {&EKeys::N, [](AJIPlayerController& PC) { PC.CycleBotLevel(); }},
        {&EKeys::V, [](AJIPlayerController& PC) { PC.ToggleWatchCamera(); }},
    };
    for (const FKeyAction& A : Actions) {
        if (Key == *A.Key) {
            A.Action(*this);
            return true;
        }
    }
    const bool bCloser = IsAnyOf(Key, {&EKeys::MouseScrollUp, &EKeys::PageUp});
    const bool bFarther = IsAnyOf(Key, {&EKeys::MouseScrollDown, &EKeys::PageDown});
    if (bCloser || bFarther) {
        AJIPenguin* P = GetPenguin();
        // With nothing to zoom, the key is not used up and goes on to the base class.
        if (!P) return false;
        P->AddZoom(bCloser ? -150.f : 150.f);
        return true;
    }
    return false;
}

// With the menu open every mouse button is blocked, otherwise only one over a hit box. Keyboard
// keys are never blocked, so a dash key on the keyboard keeps working with the menu open.
bool AJIPlayerController::IsBlockedMouseKey(const FKey& Key) const {
    return Key.IsMouseButton() && (bMenuOpen || IsMouseOverHitBox());
}

void AJIPlayerController::PushHeldDir(EJIDir Dir, EInputEvent EventType) {
    if (EventType != IE_Pressed && EventType != IE_Released) return;
    // Removing first keeps each direction in the list once and puts a new press last. Hold Left,
    // then Up: the list is Left, Up and the penguin goes up. Release Up and Left takes over again
    // without a new press.
    HeldDirs.Remove(Dir);
    if (EventType == IE_Pressed) HeldDirs.Add(Dir);
    ApplyHeldDirs();
}

void AJIPlayerController::ApplyHeldDirs() {
    const bool bHeld = !HeldDirs.IsEmpty();
    // The most recent key still held decides. Down is only a filler when none is held, and goes
    // out with bHeld false.
    const EJIDir Dir = bHeld ? HeldDirs.Last() : EJIDir::Down;
    AJIPenguin* P = GetPenguin();
    if (P && P->IsPredictingOwner())
        P->OnMoveKey(Dir, bHeld);
    else
        ServerMove(Dir, bHeld);
}

// Applying the emptied list is what sends the stop. Clearing the list alone would leave the last
// direction in force.
void AJIPlayerController::ReleaseMovement() {
    HeldDirs.Empty();
    bHitHeld = false;
    ApplyHeldDirs();
}

// Gives 0 or printable ASCII from 32 to 126. TypingKey relies on this when it stores the result in
// a single char.
uint16 AJIPlayerController::CharForKey(const FKey& Key) const {
    const uint32* KeyCode = nullptr;
    const uint32* CharCode = nullptr;
    FInputKeyManager::Get().GetCodesFromKey(Key, KeyCode, CharCode);
    const uint32 Code = CharCode ? *CharCode : 0;
    if (Code == 0) return 0;
    // Letter codes are upper case, so without Shift they are moved down: 'A' is 65, and 65 - 65 +
    // 97 gives 'a'.
    if (Code >= 'A' && Code <= 'Z') return static_cast<uint16>(bShiftHeld ? Code : Code - 'A' + 'a');
    // The digit is the index into ShiftedDigits: Shift and 2 gives the third character, '@'.
    if (Code >= '0' && Code <= '9') return static_cast<uint16>(bShiftHeld ? ShiftedDigits[Code - '0'] : Code);
    if (bShiftHeld) {
        for (const FShiftedChar& S : ShiftedPunctuation)
            if (Code == static_cast<uint32>(S.Plain)) return static_cast<uint16>(S.Shifted);
    }
    return Code >= 32 && Code <= 126 ? static_cast<uint16>(Code) : 0;
}

// ---------------------------------------------------------------------------------------------
// Typing

FString AJIPlayerController::SanitizeName(const FString& Text) { return JINameRules::CleanName(Text); }

void AJIPlayerController::SubmitName() {
    const FString Name = SanitizeName(NameBuffer);
    // The check runs on the cleaned name, not on what was typed. When it fails, the box stays open
    // with the text untouched, so the player can correct it.
    if (!JINameRules::IsUsableName(Name)) {
        NameError = "At least 2 letters or numbers";
        return;
    }
    bNameEntry = false;
    NameError.Empty();
    // Saved before OnNameChosen is called, so the stored name is already current by then. Without
    // a penguin nothing is sent from here.
    if (PixelStreamingId.IsEmpty()) SaveName(Name);
    if (GetPenguin()) ServerSetName(Name);
    if (UJIGameInstance* GI = UJIGameInstance::Get(this)) GI->OnNameChosen();
}

void AJIPlayerController::SendChat(bool bSend) {
    if (!bChatOpen) return;
    bChatOpen = false;
    // Copied before the buffer is emptied, so the next chat starts blank whether or not this text
    // is sent.
    const FString Text = ChatBuffer;
    ChatBuffer.Empty();
    if (!bSend || Text.IsEmpty()) return;
    static constexpr int32 NameCommandLen = 6;  // "/name "
    // A name changed through chat is also stored for the next start. "/name Bob" matches on its
    // first 6 characters and "Bob" is cleaned and saved. The whole line is still sent on below.
    if (PixelStreamingId.IsEmpty() && Text.Len() >= NameCommandLen &&
        Text.Left(NameCommandLen).Equals("/name ", ESearchCase::IgnoreCase))
        SaveName(SanitizeName(Text.Mid(NameCommandLen)));
    ServerSay(Text);
}

// The menu closes, and the box starts with the saved name, or empty in a streamed session. An
// error from an earlier attempt is cleared.
void AJIPlayerController::OpenNameEntry(bool bRequired) {
    bNameRequired = bRequired;
    bNameEntry = true;
    bMenuOpen = false;
    NameBuffer = PixelStreamingId.IsEmpty() ? SavedName() : FString();
    NameError.Empty();
    if (GetPenguin()) ReleaseMovement();
}

// ---------------------------------------------------------------------------------------------
// Settings

const TArray<FKey>& AJIPlayerController::DashKeyChoices() {
    // The order is the one CycleDashKey steps through. LoadSettings accepts only keys from this
    // list, so removing one makes players who saved it fall back to the default.
    static const TArray<FKey> Choices = {
        EKeys::F1,
        EKeys::LeftMouseButton,
        EKeys::RightMouseButton,
        EKeys::MiddleMouseButton,
        EKeys::ThumbMouseButton,
        EKeys::ThumbMouseButton2,
        EKeys::SpaceBar,
        EKeys::LeftShift,
    };
    return Choices;
}

FString AJIPlayerController::SavedName() const {
    FString Name;
    GConfig->GetString(SettingsSection, "Name", Name, GGameUserSettingsIni);
    return Name;
}

void AJIPlayerController::SaveName(const FString& Name) {
    GConfig->SetString(SettingsSection, "Name", Name, GGameUserSettingsIni);
    SaveUserSettingsFile();
}

void AJIPlayerController::LoadSettings() {
    FString KeyName;
    if (GConfig->GetString(SettingsSection, "DashKey", KeyName, GGameUserSettingsIni)) {
        // A saved key that is not among the choices is ignored and DashKey keeps the value it had.
        for (const FKey& Choice : DashKeyChoices())
            if (Choice.GetFName() == FName(KeyName)) DashKey = Choice;
    }
    GConfig->GetInt(SettingsSection, "Weapon", WeaponSetting, GGameUserSettingsIni);
    GConfig->GetInt(SettingsSection, "Glow", GlowSetting, GGameUserSettingsIni);
    // The file may hold any number, for example from a longer catalog. Clamping keeps both values
    // usable as catalog indices, provided the catalogs are not empty.
    WeaponSetting = FMath::Clamp(WeaponSetting, 0, GetWeaponCatalog().Num() - 1);
    GlowSetting = FMath::Clamp(GlowSetting, 0, GetGlowCatalog().Num() - 1);
}

void AJIPlayerController::SaveSettings() {
    GConfig->SetString(SettingsSection, "DashKey", DashKey.ToString(), GGameUserSettingsIni);
    GConfig->SetInt(SettingsSection, "Weapon", WeaponSetting, GGameUserSettingsIni);
    GConfig->SetInt(SettingsSection, "Glow", GlowSetting, GGameUserSettingsIni);
    SaveUserSettingsFile();
}

// False keeps the file's values in memory after writing, so later reads still find them.
void AJIPlayerController::SaveUserSettingsFile() { GConfig->Flush(false, GGameUserSettingsIni); }

void AJIPlayerController::CycleWeapon(int32 Step) {
    const int32 N = GetWeaponCatalog().Num();
    const AJIPenguin* P = GetPenguin();
    const int32 Wins = P ? P->TotalWins : 0;
    const int32 Games = P ? P->TotalGames : 0;
    // Steps past locked weapons and gives up after N tries, so it ends even when nothing is
    // unlocked. Without a penguin the totals count as zero.
    for (int32 I = 0; I < N; ++I) {
        // Wraps in both directions. With 5 weapons, a step of 1 from 4 gives 10 % 5 = 0, and a
        // step of -1 from 0 gives 4.
        WeaponSetting = ((N + WeaponSetting + Step) % N + N) % N;
        if (IsWeaponUnlocked(WeaponSetting, Wins, Games)) break;
    }
    SaveSettings();
    ServerSetLook(WeaponSetting, GlowSetting);
}

void AJIPlayerController::CycleGlow(int32 Step) {
    const int32 N = GetGlowCatalog().Num();
    GlowSetting = ((N + GlowSetting + Step) % N + N) % N;
    SaveSettings();
    // The server call carries weapon and glow together, so the unchanged one is sent along.
    ServerSetLook(WeaponSetting, GlowSetting);
}

void AJIPlayerController::CycleDashKey() {
    const TArray<FKey>& Choices = DashKeyChoices();
    // A current key outside the list leaves -1, and the next choice is then the first one. From
    // the last of the 8 choices, 8 % 8 leads back to the first as well.
    int32 Index = -1;
    for (int32 I = 0; I < Choices.Num(); ++I)
        if (Choices[I] == DashKey) Index = I;
    DashKey = Choices[(Index + 1) % Choices.Num()];
    SaveSettings();
}

void AJIPlayerController::CycleBotCount() {
    // The count runs from 0 to 10 and then back to 0. It starts from the shared game state, not
    // from a local copy, and the unchanged level goes with it.
    if (const AJIGameState* GS = GetJIGameState()) ServerSetBots((GS->BotTarget + 1) % 11, GS->BotLevel);
}

void AJIPlayerController::CycleBotLevel() {
    if (const AJIGameState* GS = GetJIGameState()) ServerSetBots(GS->BotTarget, (GS->BotLevel + 1) % 3);
}

void AJIPlayerController::ToggleMenu() { bMenuOpen = !bMenuOpen; }

// ---------------------------------------------------------------------------------------------
// Queries

AJIGameState* AJIPlayerController::GetJIGameState() const {
    return GetWorld() ? GetWorld()->GetGameState<AJIGameState>() : nullptr;
}

float AJIPlayerController::Now() const {
    return GetWorld() ? static_cast<float>(GetWorld()->GetTimeSeconds()) : 0.f;
}

AJIPenguin* AJIPlayerController::GetPenguin() const { return GetPawn<AJIPenguin>(); }

// The penguin's display name comes first, since the host may have cleaned the name that was sent.
// The saved name serves only until there is a penguin.
FString AJIPlayerController::GetShownName() const {
    if (const AJIPenguin* P = GetPenguin()) return P->DisplayName;
    return SavedName();
}

// True only for a penguin in the match, on the given map and in one of the listed phases. A
// missing game state or penguin counts as no.
bool AJIPlayerController::MatchKeyActive(int32 MapIndex, std::initializer_list<EJIPhase> Phases) const {
    const AJIGameState* GS = GetJIGameState();
    const AJIPenguin* P = GetPenguin();
    if (!GS || !P || !P->bInMatch || GS->MapIndex != MapIndex) return false;
    for (EJIPhase Phase : Phases)
        if (GS->Phase == Phase) return true;
    return false;
}

bool AJIPlayerController::CanBombNow() const {
    // Bombs remain allowed after a round ends, unlike snowballs below. In that phase the dash key
    // therefore still drops bombs on this map.
    return MatchKeyActive(3, {EJIPhase::Starting, EJIPhase::Playing, EJIPhase::RoundOver});
}

bool AJIPlayerController::CanThrowSnowball() const {
    return MatchKeyActive(4, {EJIPhase::Starting, EJIPhase::Playing});
}

bool AJIPlayerController::IsMouseOverHitBox() const {
    float X = 0, Y = 0;
    // Without a mouse position or a HUD nothing can be covered, so the button keeps its play
    // action.
    if (!GetMousePosition(X, Y) || !IsValid(MyHUD)) return false;
    return MyHUD->GetHitBoxes().FindTopAt(FVector2D(X, Y)) != nullptr;
}
