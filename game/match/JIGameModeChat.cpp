// Chat lines, chat commands and the roster of bots that follows the wanted number.
#include "engine/core/Random.h"
#include "engine/world/World.h"
#include "game/arena/JICatalogs.h"
#include "game/arena/JIGameState.h"
#include "game/characters/JIPenguin.h"
#include "game/match/JIChatRules.h"
#include "game/match/JIGameMode.h"

using namespace JIChatRules;

// Turns a chat line into an action and keeps the bots in step with the wanted number. ParseChat
// picks the action; a bot command goes through SetBots, which stores the target and level in the
// game state, and on to SyncBots, which spawns or removes bots until BotTeams matches. BotTeams is
// the roster that is counted, so SpawnBot must add each new bot to it.
void AJIGameMode::HandleChat(AJIPenguin* Penguin, const FString& Text) {
    AJIGameState* GS = GetJIGameState();
    if (!Penguin || !GS) return;
    const FChatAction Action = ParseChat(Text, GS->BotTarget, GS->BotLevel);
    switch (Action.Kind) {
        case EChatKind::Say:
            GS->MulticastChat(Penguin, Penguin->DisplayName, Action.Text, Penguin->Team);
            break;
        case EChatKind::Rename:
            RenamePenguin(Penguin, Action.Text);
            break;
        case EChatKind::SetBots:
            SetBots(Action.Count, Action.Level, Penguin);
            break;
        case EChatKind::Help:
            SystemMessage(Action.Text);
            break;
        case EChatKind::Nothing:
            break;
    }
}

// Out-of-range numbers are clamped, not refused. A null Penguin is announced as "Server".
void AJIGameMode::SetBots(int32 Count, int32 Level, AJIPenguin* Penguin) {
    AJIGameState* GS = GetJIGameState();
    if (!GS) return;
    Count = FMath::Clamp(Count, 0, MaxBots);
    Level = FMath::Clamp(Level, 0, MaxBotLevel);
    // Compared before the new values are stored, so repeating the current setting prints no line.
    // SyncBots still runs and can refill a short roster.
    if (Count != GS->BotTarget || Level != GS->BotLevel)
        SystemMessage(FString::Printf("%s set bots to %d (%s).", Penguin ? *Penguin->DisplayName : "Server",
                                      Count, LevelWord(Level)));
    GS->BotTarget = Count;
    GS->BotLevel = Level;
    SyncBots();
}

void AJIGameMode::SyncBots() {
    // A relay client's waiting world has no bots; its server's world has them.
    if (IsIdleRelayWorld()) return;
    const AJIGameState* GS = GetJIGameState();
    // During a match the roster stands still; the lobby return catches up.
    if (!GS || (GS->Phase != EJIPhase::Lobby && GS->Phase != EJIPhase::Countdown &&
                GS->Phase != EJIPhase::RoundOver))
        return;
    // Each successful SpawnBot adds one entry to BotTeams. A failed one must leave the loop, or
    // the count would never rise and the loop would not end.
    while (BotTeams.Num() < GS->BotTarget)
        if (!SpawnBot()) return;
    while (BotTeams.Num() > GS->BotTarget) {
        const TWeakObjectPtr<AJIPenguin> Last = BotTeams.GetKeys().Last();
        // The entry goes even if its bot no longer exists, so the count falls each time round.
        // With five bots and a target of two, three entries are removed.
        BotTeams.Remove(Last);
        if (AJIPenguin* Bot = Last.Get()) {
            // The scratch data is keyed by the bot's pointer, so it is cleared before Destroy
            // leaves that pointer stale.
            BotScratch.Ways.Remove(Bot);
            BotScratch.Pockets.Remove(Bot);
            Bot->Destroy();
        }
    }
}

AJIPenguin* AJIGameMode::SpawnBot() {
    // The number is used up even if the spawn fails, so it is not handed out again.
    const FString Name = BotName(NextBotNumber++);
    AJIPenguin* Bot = SpawnPenguin(Name, true);
    if (!Bot) return nullptr;
    // A bot carries a weapon that a newcomer may carry.
    TArray<int32> Weapons;
    // Index 0 is skipped, and the two zeros ask for what is unlocked with no progress at all. If
    // nothing qualifies, index 1 is used.
    for (int32 I = 1; I < GetWeaponCatalog().Num(); ++I)
        if (IsWeaponUnlocked(I, 0, 0)) Weapons.Add(I);
    Bot->WeaponIndex = Weapons.IsEmpty() ? 1 : Weapons[FMath::RandPick(Weapons.Num())];
    const int32 Glows = GetGlowCatalog().Num();
    Bot->GlowIndex = Glows > 0 ? FMath::RandPick(Glows) : 0;
    Bot->OnRep_Look();
    BotTeams.Add(Bot, 0);
    return Bot;
}
