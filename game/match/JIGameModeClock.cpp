// The match rules read the world clock as a float, which holds milliseconds only for a few hours
// (at 30 days a float second is a quarter of a second wide), while a host runs for weeks. So while
// nobody plays - no human's penguin, no client connection, the lobby - a host whose clock has passed
// an hour starts it again from 0. Everything the rules keep in clock seconds goes with it: the bots
// are taken out and sent in again as new bots, the match schedules are cleared. A host started that
// far ahead restarts the clock in its game mode's BeginPlay, before anything read it, so it runs
// exactly like a fresh one. A single stretch of play longer than a few hours still loses precision
// until the next empty lobby.
#include "engine/core/Log.h"
#include "engine/net/NetDriver.h"
#include "engine/world/World.h"
#include "game/arena/JIGameState.h"
#include "game/characters/JIPenguin.h"
#include "game/match/JIGameMode.h"

namespace {
// Below this the clock's float steps stay under a quarter of a millisecond.
constexpr double RestartClockAfterSeconds = 3600.0;
}  // namespace

bool AJIGameMode::CanRestartClock() const {
    // Asked every frame: within the first hour the clock alone answers.
    const UWorld* World = GetWorld();
    if (!World || World->GetTimeSeconds() < RestartClockAfterSeconds) return false;
    const AJIGameState* GS = GetJIGameState();
    if (!GS) return false;
    // The relay client's waiting world keeps no match; its player's own timers stay as they are.
    if (GS->Phase != EJIPhase::Lobby || IsIdleRelayWorld()) return false;
    if (const UNetDriver* Driver = World->GetNetDriver(); Driver && !Driver->GetClientConnections().IsEmpty())
        return false;
    for (const AJIPenguin* P : World->GetActorsOfClass<AJIPenguin>())
        if (!P->bIsBot) return false;
    return true;
}

void AJIGameMode::RestartClock() {
    UWorld* World = GetWorld();
    AJIGameState* GS = GetJIGameState();
    if (!World || !GS) return;
    const double Was = World->GetTimeSeconds();

    // The bots' moves, cooldowns and think times are clock seconds: new bots start clean.
    const bool bHadBots = !BotTeams.IsEmpty();
    for (const TWeakObjectPtr<AJIPenguin>& Bot : BotTeams.GetKeys())
        if (AJIPenguin* P = Bot.Get()) P->Destroy();
    BotTeams.Empty();
    BotScratch.Ways.Empty();
    BotScratch.Pockets.Empty();
    Bombs.Empty();
    Snowballs.Empty();
    SnowmanRespawns.Empty();
    MatchStartAt = 0.f;
    LastFreezeAt = 0.f;
    NextAvalancheAt = 0.f;
    AvalancheNextRowAt = 0.f;
    GS->PhaseEnd = 0.f;
    GS->NextCannonAt = 0.f;
    GS->DuelUntil = 0.f;
    GS->NextSeagullAt = 0.f;
    GS->SystemLines.Empty();  // stamped with this machine's clock

    World->RestartClock();
    UE_LOG(LogJIGame, Display, "Nobody plays: the world clock starts again from 0 after %.0f s", Was);
    if (bHadBots) SyncBots();
}
