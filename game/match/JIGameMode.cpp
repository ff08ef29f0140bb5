/*
 * Drives the match from a single per-frame Tick. BeginPlay applies the command-line switches
 * before it fills the bot roster and publishes the rankings. Tick then holds the game state,
 * restarts the clock if allowed, runs the step of the current phase, lets the bots think and
 * finally announces newcomers. The timed steps compare the world time with times stored in the
 * game state, so a step that falls due between two frames runs on the next one. The accessors at
 * the end give the rules their game state, arena and map tests.
 */
#include "game/match/JIGameMode.h"

#include "engine/core/App.h"
#include "engine/core/CommandLine.h"
#include "engine/core/ConsoleManager.h"
#include "engine/core/Log.h"
#include "engine/core/Parse.h"
#include "engine/world/World.h"
#include "game/arena/JICatalogs.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JILeopard.h"
#include "game/characters/JIPenguin.h"
#include "game/client/JIGameInstance.h"
#include "game/client/JIHUD.h"
#include "game/client/JIPlayerController.h"

namespace {
constexpr float SeagullEvery = 12.f;

// The hats of the line-up bots, in line order.
constexpr int32 LineupHats[] = {1, 15, 10, 13, 6, 4};

// Returns false and leaves Out alone when the switch is absent, so callers set their default
// beforehand.
bool CommandLineInt(const char* Key, int32& Out) { return FParse::Value(FCommandLine::Get(), Key, Out); }
}  // namespace

AJIGameMode::AJIGameMode() {
    GameStateClass = AJIGameState::StaticClass();
    PlayerControllerClass = AJIPlayerController::StaticClass();
    HUDClass = AJIHUD::StaticClass();
    DefaultPawnClass = nullptr;
    // The match advances only in Tick, which the engine does not call without this flag.
    PrimaryActorTick.bCanEverTick = true;
}

// ---------------------------------------------------------------------------------------------
// Start-up

void AJIGameMode::BeginPlay() {
    Super::BeginPlay();
    if (CanRestartClock()) RestartClock();
    LimitFrameRateWithoutRendering();
    ShuffleHatChoices();

    AJIGameState* GS = GetJIGameState();
    int32 Value = 0;
    // Out-of-range values are pulled in rather than refused: a bot count of 25 becomes 10.
    // SimMatches below is taken as typed.
    if (GS && CommandLineInt("JIBots=", Value)) GS->BotTarget = FMath::Clamp(Value, 0, 10);
    if (CommandLineInt("JISim=", Value)) SimMatches = Value;
    if (GS && CommandLineInt("JIBotLevel=", Value)) GS->BotLevel = FMath::Clamp(Value, 0, 2);

    if (!IsIdleRelayWorld()) {
        SyncBots();
        if (!bRankingsLoaded) LoadRankings();
        PublishRankings();
    }
    if (FParse::Param(FCommandLine::Get(), "JILineup")) RunLineup();
}

void AJIGameMode::LimitFrameRateWithoutRendering() {
    // A host that draws nothing would otherwise spin without a frame limit.
    static const bool bNullRhi = FParse::Param(FCommandLine::Get(), "nullrhi");
    const UWorld* World = GetWorld();
    if (!bNullRhi && World && World->IsRendering()) return;
    IConsoleVariable* MaxFps = IConsoleManager::Get().FindConsoleVariable("t.MaxFPS");
    // Only an unset limit (zero or less) is replaced, so one that is already configured stands.
    if (MaxFps && MaxFps->GetFloat() <= 0.f) MaxFps->Set(*FString::Printf("%g", 60.0), ECVF_SetByCode);
}

// Stands the bots in a diagonal line beside the human, each with another weapon and hat, to
// compare their looks. Does nothing without a human penguin; with several, the last one listed is
// used.
void AJIGameMode::RunLineup() {
    AJIPenguin* Human = nullptr;
    for (AJIPenguin* P : GetWorld()->GetActorsOfClass<AJIPenguin>())
        if (!P->bIsBot) Human = P;
    if (!Human) return;

    int32 FirstWeapon = 1;
    CommandLineInt("JILineupWeapon=", FirstWeapon);
    int32 ForcedHat = 0;
    // The result is kept apart from the value so that a forced hat of 0 differs from no switch at
    // all.
    const bool bForcedHat = CommandLineInt("JIHat=", ForcedHat);
    const int32 NumWeapons = GetWeaponCatalog().Num();

    int32 Count = 0;
    for (auto& Entry : BotTeams) {
        AJIPenguin* Bot = Entry.Key.Get();
        if (!Bot) continue;
        ++Count;
        // Each bot stands one tile further along the diagonal: from a human at (10, 10) the first
        // goes to (11, 9) and the second to (12, 8).
        Bot->Teleport({Human->Tile.X + Count, Human->Tile.Y - Count}, static_cast<EJIDir>(Count % 4));
        // Wraps round the catalog, negative start values included: with 5 weapons and a start of
        // 1, the fifth bot gets (4 + 1) % 5 = 0.
        Bot->WeaponIndex =
            NumWeapons > 0 ? ((Count - 1 + FirstWeapon) % NumWeapons + NumWeapons) % NumWeapons : 0;
        Bot->GlowIndex = 0;
        Bot->HatIndex = bForcedHat ? ForcedHat : LineupHats[(Count - 1) % 6];
        Bot->OnRep_Look();
    }
    Human->Teleport(Human->Tile, EJIDir::Down);
}

// ---------------------------------------------------------------------------------------------
// The per-frame step

void AJIGameMode::Tick(float DeltaSeconds) {
    Super::Tick(DeltaSeconds);
    AJIGameState* GS = GetJIGameState();
    if (!GS || !GetArenaWorld()) return;
    // Lives until Tick returns, so the bots and the join messages below also use the held pointer;
    // its destructor puts back the earlier one.
    const FGameStateHeld Held(*this, GS);

    if (CanRestartClock()) RestartClock();
    // Read after the possible restart, or the phase tests would compare against the old clock.
    const float T = Now();
    switch (GS->Phase) {
        case EJIPhase::Lobby:
        case EJIPhase::Countdown:
            LobbyTick();
            break;
        case EJIPhase::Starting:
            if (T >= GS->PhaseEnd) StartPlaying();
            break;
        case EJIPhase::Playing:
            PlayingStep(T);
            break;
        case EJIPhase::Results:
            if (T >= GS->PhaseEnd) ReturnToLobby();
            break;
        case EJIPhase::RoundOver:
            if (T >= GS->PhaseEnd) NextRound();
            break;
        default:
            break;
    }

    // Bots think in every phase, also in a frame in which the phase changed. They walk a copy of
    // the roster, which a decision may change; the copy's storage is kept from frame to frame.
    BotRoster.clear();
    for (const auto& Entry : BotTeams) BotRoster.Add(Entry.Key);
    // The entries are weak pointers, so a bot destroyed by an earlier bot's decision is skipped
    // here.
    for (const TWeakObjectPtr<AJIPenguin>& Bot : BotRoster)
        if (AJIPenguin* P = Bot.Get()) BotThink(P);

    AnnounceJoins(T);
}

void AJIGameMode::PlayingStep(float T) {
    AJIGameState* GS = GetJIGameState();
    // Time is tested first, so once it has run out no bomb, pickup or snow step of this frame can
    // change the count.
    if (T >= GS->PhaseEnd) {
        int32 RedUp = 0, BlueUp = 0;
        for (const TWeakObjectPtr<AJIPenguin>& Entry : MatchPenguins) {
            const AJIPenguin* P = Entry.Get();
            if (!P || P->bFrozen) continue;
            if (P->Team == EJITeam::Red) ++RedUp;
            if (P->Team == EJITeam::Blue) ++BlueUp;
        }
        SystemMessage("Time is up!");
        // The side with more unfrozen penguins wins, and equal numbers give None: 3 against 2 goes
        // to the larger side, 2 against 2 to nobody.
        const EJITeam Winner =
            RedUp > BlueUp ? EJITeam::Red : (BlueUp > RedUp ? EJITeam::Blue : EJITeam::None);
        if (IsBombBayMatch())
            EndRound(Winner, "The clock");
        else
            EndMatch(Winner, "The clock");
        return;
    }

    // Reads the phase afresh at each call, because a step may end the round or match; the
    // remaining steps must not run after that.
    const auto StillPlaying = [GS] { return GS->Phase == EJIPhase::Playing; };
    if (IsBombBayMatch()) {
        SlideKickedBombs();
        if (T >= GS->NextSeagullAt) {
            LaunchSeagull();
            // Counted from the actual launch, not the due time: due at 30 but run at 30.2, the
            // next comes at 42.2. A long frame therefore launches one seagull, not several.
            GS->NextSeagullAt = T + SeagullEvery;
        }
        CollectPickups();
        // A DuelUntil of 0 means no duel is running, hence the first test.
        if (GS->DuelUntil > 0.f && T >= GS->DuelUntil) EndDuel();
        if (Leopard.IsValid()) TickLeopard();
        if (!StillPlaying()) return;
    }
    if (IsSnowFortMatch()) {
        SnowTick();
        if (!StillPlaying()) return;
    }
    if (GS->MapIndex == 1 && T >= GS->NextCannonAt) FireCannons();
    ExplodeDueBombs();
}

void AJIGameMode::AnnounceJoins(float T) {
    for (AJIPenguin* P : GetWorld()->ActorsOf<AJIPenguin>()) {
        // A positive time marks a message still to come; setting it to -1 makes each one appear
        // once.
        if (P->JoinAnnounceAt > 0.f && P->JoinAnnounceAt <= T) {
            P->JoinAnnounceAt = -1.f;
            SystemMessage(FString::Printf("%s waddled in.", *P->DisplayName));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Accessors

float AJIGameMode::Now() const {
    const UWorld* World = GetWorld();
    // Narrowed to float, whose steps grow with the clock: at one hour they are about 0.00024
    // seconds.
    return World ? static_cast<float>(World->GetTimeSeconds()) : 0.f;
}

AJIGameState* AJIGameMode::FindJIGameState() const {
    const UWorld* World = GetWorld();
    AGameStateBase* Base = World ? World->GetGameState() : nullptr;
    if (!Base) return nullptr;
    // The rules ask many times a frame for one game state: its class is checked once. The id tells a
    // new object at a freed one's address.
    if (Base != GameStateSeen.Base || Base->GetUniqueID() != GameStateSeen.Id)
        GameStateSeen = {Base, Base->GetUniqueID(), Cast<AJIGameState>(Base)};
    // May be null: a game state of another class is remembered as a failed cast, so callers must
    // test the result.
    return GameStateSeen.State;
}

AJIWorld* AJIGameMode::GetArenaWorld() const {
    const AJIGameState* GS = GetJIGameState();
    return GS ? GS->World : nullptr;
}

const FJIArenaLayout& AJIGameMode::CurrentArena() const {
    const AJIWorld* W = GetArenaWorld();
    // An index past the end gives the last layout: with 3 layouts, 7 becomes 2. Neither pointer is
    // tested, and at least one layout must exist.
    const int32 Index = FMath::Clamp(GetJIGameState()->ArenaIndex, 0, W->Layouts.Num() - 1);
    return W->Layouts[Index];
}

bool AJIGameMode::IsBombBayMatch() const {
    const AJIGameState* GS = GetJIGameState();
    // Compares phases by number, so it relies on the declaration order of EJIPhase: those from
    // Starting onward count. IsSnowFortMatch depends on the same order.
    return GS && GS->MapIndex == 3 && static_cast<uint8>(GS->Phase) >= static_cast<uint8>(EJIPhase::Starting);
}

bool AJIGameMode::IsSnowFortMatch() const {
    const AJIGameState* GS = GetJIGameState();
    return GS && GS->MapIndex == 4 && static_cast<uint8>(GS->Phase) >= static_cast<uint8>(EJIPhase::Starting);
}

bool AJIGameMode::IsIdleRelayWorld() const {
    // The world a relay client waits in before it joins: no penguins, bots or rankings there.
    const UWorld* World = GetWorld();
    if (!World || World->GetNetMode() != NM_Standalone) return false;
    const UJIGameInstance* GI = Cast<UJIGameInstance>(World->GetGameInstance());
    return GI && GI->bOnline;
}

void AJIGameMode::SystemMessage(const FString& Text) {
    AJIGameState* GS = GetJIGameState();
    if (!GS) return;
    // The text is passed as an argument, not as the format, so a percent sign in a player's name
    // is printed as it is.
    UE_LOG(LogJIGame, Log, "%s", *Text);
    GS->MulticastSystem(Text);
}

// A new key starts at 0, so its first event makes it 1.
void AJIGameMode::CountEvent(const FString& Key) { ++TacticStats.FindOrAdd(FName(Key)); }

FString AJIGameMode::TacticStatsLine() const {
    FString Line;
    for (const auto& Entry : TacticStats) Line += FString::Printf(" %s=%d", *Entry.Key, Entry.Value);
    return Line;
}
