// The phases around play (lobby, rounds, match end), rankings, bots, the "Bomb Bay" extras and the
// "Snowball Fort" rules. These bodies are the least the frame needs: the phase transitions and the
// statistics of simulated matches; the lobby votes, rankings file, bots, pickups, duel, leopard,
// cannons and snow rules hang here as they arrive.
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/world/World.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JILeopard.h"
#include "game/characters/JIPenguin.h"
#include "game/match/JIGameMode.h"

namespace {
constexpr float StartingSeconds = 3.f;
constexpr float RoundSeconds = 100.f;  // one "Bomb Bay" round
constexpr float MatchSeconds = 300.f;  // every other map
constexpr float RoundOverSeconds = 2.6f;
constexpr float ResultsSeconds = 7.f;
constexpr float CannonEvery = 10.f;
}  // namespace

// --- Lobby, votes and match start ---

void AJIGameMode::LobbyTick() {}

void AJIGameMode::StartMatch() {
    AJIGameState* GS = GetJIGameState();
    if (!GS) return;
    GS->Phase = EJIPhase::Starting;
    GS->PhaseEnd = Now() + StartingSeconds;
}

void AJIGameMode::StartPlaying() {
    AJIGameState* GS = GetJIGameState();
    if (!GS) return;
    const float T = Now();
    MatchStartAt = T;
    GS->Phase = EJIPhase::Playing;
    GS->PhaseEnd = T + (GS->MapIndex == 3 ? RoundSeconds : MatchSeconds);
    GS->NextCannonAt = T + CannonEvery;
}

void AJIGameMode::ShuffleHatChoices() {}
void AJIGameMode::PlaceTeams() {}
void AJIGameMode::OnPenguinEnteredTile(AJIPenguin*) {}

// --- Rounds and match end ---

void AJIGameMode::CheckRoundEnd(const FString& Cause) {
    const AJIGameState* GS = GetJIGameState();
    if (!GS || GS->Phase != EJIPhase::Playing) return;
    MatchPenguins.RemoveAll([](const TWeakObjectPtr<AJIPenguin>& P) { return !P.IsValid(); });
    int32 Red = 0, RedUp = 0, Blue = 0, BlueUp = 0;
    for (const TWeakObjectPtr<AJIPenguin>& Entry : MatchPenguins) {
        const AJIPenguin* P = Entry.Get();
        if (P->Team == EJITeam::Red) {
            ++Red;
            RedUp += P->bFrozen ? 0 : 1;
        } else if (P->Team == EJITeam::Blue) {
            ++Blue;
            BlueUp += P->bFrozen ? 0 : 1;
        }
    }
    if (RedUp > 0 && BlueUp > 0) return;
    const EJITeam Winner = RedUp > 0 ? EJITeam::Red : (BlueUp > 0 ? EJITeam::Blue : EJITeam::None);
    // A team that lost by being empty was not frozen by anybody.
    const int32 LoserMembers = Winner == EJITeam::Red ? Blue : (Winner == EJITeam::Blue ? Red : 1);
    const FString PassedCause = LoserMembers > 0 ? Cause : FString();
    if (IsBombBayMatch() && Red > 0 && Blue > 0)
        EndRound(Winner, PassedCause);
    else
        EndMatch(Winner, PassedCause);
}

void AJIGameMode::EndRound(EJITeam Winner, const FString&) {
    AJIGameState* GS = GetJIGameState();
    if (!GS) return;
    GS->RoundWinner = Winner;
    if (Winner == EJITeam::Red) ++GS->RedRounds;
    if (Winner == EJITeam::Blue) ++GS->BlueRounds;
    Bombs.Empty();
    PublishBombs();
    if (GS->RedRounds > 2 || GS->BlueRounds > 2 || GS->Round > 4) {
        const EJITeam MatchWinner = GS->RedRounds > GS->BlueRounds
                                        ? EJITeam::Red
                                        : (GS->BlueRounds > GS->RedRounds ? EJITeam::Blue : EJITeam::None);
        EndMatch(MatchWinner, FString());
        return;
    }
    for (const TWeakObjectPtr<AJIPenguin>& Entry : MatchPenguins)
        if (AJIPenguin* P = Entry.Get()) {
            P->bKeyHeld = false;
            P->bCanMove = false;
        }
    GS->Phase = EJIPhase::RoundOver;
    GS->PhaseEnd = Now() + RoundOverSeconds;
}

void AJIGameMode::NextRound() {
    AJIGameState* GS = GetJIGameState();
    if (!GS) return;
    GS->RoundWinner = EJITeam::None;
    ++GS->Round;
    GS->BombRange = std::max(1, std::min(GS->Round / 2 + 1, 3));
    Bombs.Empty();
    PublishBombs();
    PlaceTeams();
    GS->Phase = EJIPhase::Starting;
    GS->PhaseEnd = Now() + StartingSeconds;
}

void AJIGameMode::EndMatch(EJITeam Winner, const FString&) {
    AJIGameState* GS = GetJIGameState();
    if (!GS) return;
    GS->Winner = Winner;
    GS->Phase = EJIPhase::Results;
    GS->PhaseEnd = Now() + ResultsSeconds;
    Bombs.Empty();
    PublishBombs();
    Snowballs.Empty();

    if (SimMatches > 0 && ++SimMatchesDone == SimMatches) {
        // The one line a simulated run ends with; the run is asked to end, not killed.
        FLog::WriteLine("LogJIGame", ELogVerbosity::Display, TacticStatsLine());
        FLog::Flush();
        FPlatformMisc::RequestExit(false);
    }
}

void AJIGameMode::ReturnToLobby() {
    AJIGameState* GS = GetJIGameState();
    if (!GS) return;
    for (const TWeakObjectPtr<AJIPenguin>& Entry : MatchPenguins)
        if (AJIPenguin* P = Entry.Get()) {
            P->bFrozen = false;
            P->bInMatch = false;
            P->OnRep_Frozen();
            P->bCanMove = true;
            P->Team = EJITeam::None;
            P->Teleport(RandomFreeLobbyTile(), EJIDir::Up);
            P->OnRep_Look();
        }
    MatchPenguins.Empty();
    Bombs.Empty();
    PublishBombs();
    GS->Round = 0;
    GS->Phase = EJIPhase::Lobby;
    SyncBots();
    ShuffleHatChoices();
}

// --- Rankings ---

void AJIGameMode::LoadRankings() { bRankingsLoaded = true; }
void AJIGameMode::SaveRankings() {}
void AJIGameMode::PublishRankings() {}
void AJIGameMode::ApplyRankRecord(AJIPenguin*) {}

// --- Bots ---

void AJIGameMode::SyncBots() {}
void AJIGameMode::BotThink(AJIPenguin*) {}

// --- Bomb Bay extras ---

void AJIGameMode::LaunchSeagull() {}
void AJIGameMode::CollectPickups() {}
void AJIGameMode::EndDuel() {}

bool AJIGameMode::IsDuelling(const AActor* Actor) const {
    const AJIGameState* GS = GetJIGameState();
    if (!GS || !Actor || GS->DuelUntil <= Now()) return false;
    return DuellistA.Get() == Actor || DuellistB.Get() == Actor;
}

void AJIGameMode::TickLeopard() {}
void AJIGameMode::LeopardBlown(AJILeopard*, const FString&) {}
void AJIGameMode::HitLeopard(AJILeopard*, AJIPenguin*) {}

// --- Cannon Cove and Snowball Fort ---

void AJIGameMode::FireCannons() {
    if (AJIGameState* GS = GetJIGameState()) GS->NextCannonAt = Now() + CannonEvery;
}

void AJIGameMode::SnowTick() {}
void AJIGameMode::SnowTackle(AJIPenguin*, FIntPoint, EJIDir) {}
