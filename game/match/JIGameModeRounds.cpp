// The end of a round or match: the check after every freeze or departure, the "Bomb Bay" rounds,
// the results with the rankings hand-over, and everybody's return to the lobby.
#include "engine/core/App.h"
#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/world/World.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JILeopard.h"
#include "game/characters/JIPenguin.h"
#include "game/match/JIGameMode.h"
#include "game/match/JILobbyRules.h"
#include "game/match/JIRoundRules.h"

using namespace JIRoundRules;

namespace {
constexpr float RoundOverSeconds = 2.6f;
constexpr float ResultsSeconds = 7.f;
}  // namespace

// Does nothing while both teams have somebody unfrozen. Outside the Playing phase it returns at
// once, so further freezes after the deciding one cannot end the same round again.
void AJIGameMode::CheckRoundEnd(const FString& Cause) {
    const AJIGameState* GS = GetJIGameState();
    if (!GS || GS->Phase != EJIPhase::Playing) return;
    // Has to come before the count, which uses each entry without testing it for null.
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
    // If neither team has anybody up the result is None, a draw.
    const EJITeam Winner = RedUp > 0 ? EJITeam::Red : (BlueUp > 0 ? EJITeam::Blue : EJITeam::None);
    // A team that lost by being empty was not frozen by anybody.
    const int32 LoserMembers = Winner == EJITeam::Red ? Blue : (Winner == EJITeam::Blue ? Red : 1);
    // If all of blue left while red has two up, red wins against 0 members and the cause is
    // dropped. A draw uses 1 above, so it keeps its cause.
    const FString PassedCause = LoserMembers > 0 ? Cause : FString();
    // Another round needs members on both sides; if one team is empty the whole match ends, even
    // in "Bomb Bay".
    if (IsBombBayMatch() && Red > 0 && Blue > 0)
        EndRound(Winner, PassedCause);
    else
        EndMatch(Winner, PassedCause);
}

// Scores the round and clears the arena, then either hands over to EndMatch or holds everybody
// still until the next round.
void AJIGameMode::EndRound(EJITeam Winner, const FString& Cause) {
    AJIGameState* GS = GetJIGameState();
    if (!GS) return;
    GS->RoundWinner = Winner;
    if (Winner == EJITeam::Red) ++GS->RedRounds;
    if (Winner == EJITeam::Blue) ++GS->BlueRounds;
    SystemMessage(RoundEndLine(Winner, Cause, GS->Round, GS->RedRounds, GS->BlueRounds));
    EndDuel();
    Bombs.Empty();
    PublishBombs();
    GS->Pickups.Empty();
    GS->OnRep_Pickups();

    if (RoundsDecideMatch(GS->RedRounds, GS->BlueRounds, GS->Round)) {
        // The match goes to the leader by rounds, who need not have won this last one. The cause
        // stays empty because the round's line has just told it.
        EndMatch(LeaderByRounds(GS->RedRounds, GS->BlueRounds), FString());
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

// The round number goes up first, because the blast range and the message are both taken from the
// new number.
void AJIGameMode::NextRound() {
    AJIGameState* GS = GetJIGameState();
    if (!GS) return;
    GS->RoundWinner = EJITeam::None;
    ++GS->Round;
    GS->BombRange = BlastRangeForRound(GS->Round);
    ClearArenaEffects();
    if (AJILeopard* L = Leopard.Get(); L && GetArenaWorld()) L->Respawn(CurrentArena().LeopardTile);
    PlaceTeams();
    GS->Phase = EJIPhase::Starting;
    GS->PhaseEnd = Now() + JILobbyRules::StartingSeconds;
    SystemMessage(FString::Printf("Round %d - blasts reach %d tiles now.", GS->Round, GS->BombRange));
}

// Reached from CheckRoundEnd directly or by way of EndRound, so some of the clearing below may
// already have been done.
void AJIGameMode::EndMatch(EJITeam Winner, const FString& Cause) {
    AJIGameState* GS = GetJIGameState();
    if (!GS) return;
    GS->Winner = Winner;
    GS->Results.Empty();
    for (const TWeakObjectPtr<AJIPenguin>& Entry : MatchPenguins)
        if (AJIPenguin* P = Entry.Get()) {
            // The rows are copies taken now, because ReturnToLobby later resets the team and the
            // frozen state they show.
            GS->Results.Add(FJIResultRow{P->DisplayName, P->Team, P->Freezes, P->Saves, P->bFrozen});
            P->bKeyHeld = false;
        }
    SortResults(GS->Results);

    const bool bBombBay = IsBombBayMatch();
    SystemMessage(MatchEndLine(bBombBay, Winner, Cause, GS->RedRounds, GS->BlueRounds));
    if (bBombBay) {
        EndDuel();
        GS->Pickups.Empty();
        GS->OnRep_Pickups();
    }
    // Leaving Playing is what stops the callers that are still in the middle of a step: the
    // snowball and avalanche loops test the phase again after each hit or row.
    GS->Phase = EJIPhase::Results;
    GS->PhaseEnd = Now() + ResultsSeconds;
    Bombs.Empty();
    PublishBombs();
    Snowballs.Empty();

    // Rankings: humans only; a match of bots alone leaves the file alone.
    if (!bRankingsLoaded) LoadRankings();
    const FString Today = FDateTime::Now().ToString("%Y-%m-%d");
    bool bAnyHuman = false;
    for (const TWeakObjectPtr<AJIPenguin>& Entry : MatchPenguins) {
        AJIPenguin* P = Entry.Get();
        if (!P || P->bIsBot) continue;
        bAnyHuman = true;
        // In a draw nobody is credited with a win, though the match is still recorded for each
        // human.
        const bool bWon = Winner != EJITeam::None && P->Team == Winner;
        for (const FString& Line :
             FJIRankings::RecordMatch(RankRecords, P->DisplayName, bWon, P->Freezes, P->Saves, Today))
            SystemMessage(Line);
        // Runs after the record is updated, so the penguin's totals and weapon already include
        // this match.
        ApplyRankRecord(P);
    }
    if (bAnyHuman) {
        SaveRankings();
        PublishRankings();
    }

    // The count moves only when SimMatches is set, and the equality lets the exit be asked for
    // once.
    if (SimMatches > 0 && ++SimMatchesDone == SimMatches) {
        // The one line a simulated run ends with; the run is asked to end, not killed.
        FLog::WriteLine("LogJIGame", ELogVerbosity::Display, TacticStatsLine());
        FLog::Flush();
        FPlatformMisc::RequestExit(false);
    }
}

// Resets the penguins first and the shared match state afterwards, since MatchPenguins is needed
// for two passes before it is emptied.
void AJIGameMode::ReturnToLobby() {
    AJIGameState* GS = GetJIGameState();
    if (!GS) return;
    FIntPoint SpawnAt;
    const bool bSpawnAt = ReadSpawnAtOption(SpawnAt);
    for (const TWeakObjectPtr<AJIPenguin>& Entry : MatchPenguins)
        if (AJIPenguin* P = Entry.Get()) {
            P->bFrozen = false;
            P->bInMatch = false;
            P->OnRep_Frozen();
            P->bCanMove = true;
            P->Team = EJITeam::None;
            P->HatIndex = -1;
            FIntPoint Tile = RandomFreeLobbyTile();
            // The tile from the option applies to humans only; bots keep their random one.
            if (bSpawnAt && !P->bIsBot) Tile = SpawnAt;
            P->Teleport(Tile, EJIDir::Up);
            P->OnRep_Look();
        }
    // Covers every penguin, including those who sat out the match, so that old hat votes do not
    // carry over.
    for (AJIPenguin* P : GetWorld()->GetActorsOfClass<AJIPenguin>()) {
        P->VoteHat = -1;
        if (P->bIsBot) P->VoteMap = -1;  // players keep their map vote
        if (!P->bInMatch) {
            P->HatIndex = -1;
            P->OnRep_Look();
        }
    }
    for (const TWeakObjectPtr<AJIPenguin>& Entry : MatchPenguins)
        if (AJIPenguin* P = Entry.Get()) ResetMatchItems(P);

    MatchPenguins.Empty();
    ClearArenaEffects();
    if (AJILeopard* L = Leopard.Get()) L->Destroy();
    Leopard = nullptr;
    GS->Leopard = nullptr;
    Snowballs.Empty();
    ResetSnowState();

    GS->Round = 0;
    GS->Phase = EJIPhase::Lobby;
    SyncBots();
    ShuffleHatChoices();
    SystemMessage("Thank you for playing icebound.");
}
