// The lobby: pads, hat and map votes, the countdown, the launch of a match and the play start.
#include "engine/core/CommandLine.h"
#include "engine/core/Parse.h"
#include "engine/world/World.h"
#include "game/arena/JICatalogs.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JILeopard.h"
#include "game/characters/JIPenguin.h"
#include "game/match/JIGameMode.h"
#include "game/match/JILobbyRules.h"
#include "game/match/JIRoundRules.h"

using namespace JILobbyRules;

namespace {
constexpr float RoundSeconds = 100.f;  // one "Bomb Bay" round
constexpr float MatchSeconds = 300.f;  // every other map
constexpr float FirstCannonAfter = 10.f;
// Used on "Bomb Bay" alone; the other maps schedule an avalanche instead.
constexpr float FirstSeagullAfter = 6.f;
constexpr float FirstAvalancheAfter = 15.f;
// How many tiles PlaceTeams may shift a spawn sideways on arenas without a duel ring.
constexpr int32 SpawnSteps = 20;

// An index outside the catalog, such as the -1 that stands for no hat, gives an empty name.
const char* HatName(int32 Hat) {
    const TArray<FJIHatDef>& Hats = GetHatCatalog();
    return Hats.IsValidIndex(Hat) ? Hats[Hat].Name : "";
}

// The hat that leads the side's vote (lower pad on a tie), -1 without a vote.
int32 LeadingHat(const AJIGameMode& GM, const AJIGameState& GS, const TArray<AJIPenguin*>& Side) {
    // Votes hold pad positions, not catalog numbers. With an offer of {7, 2, 9}, a lead for pad 1
    // means hat 2.
    const int32 Lead = LeadingVote(GM.CollectVotes(Side, true), NumHatChoices);
    return GS.HatChoices.IsValidIndex(Lead) ? GS.HatChoices[Lead] : -1;
}

void SetHat(AJIPenguin* P, int32 Hat) {
    // LobbyTick calls this on each pass, so an unchanged hat returns before OnRep_Look is called.
    if (P->HatIndex == Hat) return;
    P->HatIndex = Hat;
    P->OnRep_Look();
}
}  // namespace

void AJIGameMode::OnPenguinEnteredTile(AJIPenguin* Penguin) {
    PenguinTakePickup(Penguin);  // a match penguin arriving on a landed item takes it
    AJIWorld* W = GetArenaWorld();
    const AJIGameState* GS = GetJIGameState();
    // Sides and votes are taken in zone 0 from penguins outside the match; anyone else has nothing
    // more to do here.
    if (!Penguin || Penguin->bInMatch || !W || !GS || W->ZoneOf(Penguin->Tile) != 0) return;
    const EJITeam Side = W->TeamOfTile(Penguin->Tile);
    // Stamped on a real change of side, before Team is overwritten. StartMatch hands this time to
    // BalanceSides, so moving about within one side must not renew it.
    if (Side != Penguin->Team) Penguin->TeamChangedAt = Now();
    Penguin->Team = Side;  // stepping off the pads clears the side
    const int32 HatPad = W->HatPadIndex(Penguin->Tile);
    // The vote stays after the penguin steps off the pad, until it steps on another. Pads beyond
    // the current offer are ignored.
    if (HatPad >= 0 && HatPad < GS->HatChoices.Num()) Penguin->VoteHat = HatPad;
    const int32 MapPad = W->MapPadIndex(Penguin->Tile);
    if (MapPad >= 0) Penguin->VoteMap = MapPad;
    Penguin->OnRep_Look();
}

// Votes already cast are kept as pad positions, so after a shuffle they stand for whatever hat now
// lies on that pad.
void AJIGameMode::ShuffleHatChoices() {
    AJIGameState* GS = GetJIGameState();
    if (!GS) return;
    GS->HatChoices = ShuffledHatOffer(GetHatCatalog().Num());
    GS->OnRep_HatChoices();
}

// Turns penguins into plain voters for the lobby rules, skipping null entries. The bot flag goes
// along with each vote, and bHat picks between hat and map votes.
TArray<int32> AJIGameMode::CollectVotes(const TArray<AJIPenguin*>& Penguins, bool bHat) const {
    TArray<FVoter> Voters;
    for (const AJIPenguin* P : Penguins)
        if (P) Voters.Add(FVoter{P->bIsBot, bHat ? P->VoteHat : P->VoteMap});
    return JILobbyRules::CollectVotes(Voters);
}

int32 AJIGameMode::PickVote(const TArray<int32>& Votes, int32 N) { return JILobbyRules::PickVote(Votes, N); }

// Rebuilds both sides from where the penguins stand now, so the countdown needs no record of who
// joined or left.
void AJIGameMode::LobbyTick() {
    AJIGameState* GS = GetJIGameState();
    AJIWorld* W = GetArenaWorld();
    if (!GS || !W) return;
    const float T = Now();

    const TArray<AJIPenguin*> Penguins = GetWorld()->GetActorsOfClass<AJIPenguin>();
    // The side of each penguin's tile, looked up once: None for those in the match.
    TArray<EJITeam> Sides;
    // Sides runs parallel to Penguins and gets one entry for each, including those skipped below;
    // the hat loop further down depends on the matching indexes.
    Sides.Reserve(Penguins.Num());
    TArray<AJIPenguin*> Red, Blue;
    for (AJIPenguin* P : Penguins) {
        const EJITeam Side = P->bInMatch ? EJITeam::None : W->TeamOfTile(P->Tile);
        Sides.Add(Side);
        // A penguin that is away does not count towards a side, but its tile's side is already
        // noted, so its hat is not removed while it stands on a pad.
        if (P->bInMatch || P->bAway) continue;
        if (Side == EJITeam::Red) Red.Add(P);
        if (Side == EJITeam::Blue) Blue.Add(P);
    }

    // Each side wears the hat that leads its vote.
    for (const TArray<AJIPenguin*>* Side : {&Red, &Blue}) {
        const int32 Hat = LeadingHat(*this, *GS, *Side);
        // An empty side has nobody to dress, so the hat found for it goes unused.
        for (AJIPenguin* P : *Side) SetHat(P, Hat);
    }
    // The line-up preview keeps the hats it puts on penguins off the pads.
    static const bool bLineup = FParse::Param(FCommandLine::Get(), "JILineup");
    if (!bLineup)
        for (int32 I = 0; I < Penguins.Num(); ++I)
            if (!Penguins[I]->bInMatch && Sides[I] == EJITeam::None) SetHat(Penguins[I], -1);

    const int32 OnPads = Red.Num() + Blue.Num();
    if (OnPads < LaunchThreshold) {
        // Falling below the threshold cancels a running countdown. When enough players return, it
        // starts again at its full length.
        if (GS->Phase == EJIPhase::Countdown) GS->Phase = EJIPhase::Lobby;
        GS->Banner = WaitingBanner(OnPads);
        return;
    }
    if (GS->Phase == EJIPhase::Lobby) {
        GS->Phase = EJIPhase::Countdown;
        GS->PhaseEnd = T + CountdownSeconds;
        SystemMessage("The game will launch any second.");
    }
    // Launches with the sides gathered in this same pass, so someone who stepped off a pad just
    // before is not drawn in.
    if (T >= GS->PhaseEnd) {
        StartMatch(Red, Blue);
        return;
    }
    GS->Banner = CountdownBanner(Red.Num(), Blue.Num(), GS->PhaseEnd - T);
}

// The lists are taken by value because null entries are removed from them before the seats are
// numbered.
void AJIGameMode::StartMatch(TArray<AJIPenguin*> Red, TArray<AJIPenguin*> Blue) {
    AJIGameState* GS = GetJIGameState();
    if (!GS || !GetArenaWorld()) return;
    const float T = Now();
    Red.Remove(nullptr);
    Blue.Remove(nullptr);

    // Sit-out and balance on seats whose ids index Everyone.
    TArray<AJIPenguin*> Everyone = Red;
    // Red comes first, then blue, and this order gives the seats their ids. With three red and two
    // blue, ids 0 to 2 are red and 3 to 4 are blue. Everyone must not be reordered after this.
    Everyone.Append(Blue);
    const auto Seats = [&Everyone](int32 From, int32 To) {
        TArray<FSeat> Out;
        for (int32 I = From; I < To; ++I) Out.Add(FSeat{I, Everyone[I]->bIsBot, Everyone[I]->TeamChangedAt});
        return Out;
    };
    // The rules see seats instead of penguins. They return the final sides, the moves made to even
    // them out, and at most one seat that sits out.
    const FLaunch Launch = BalanceSides(Seats(0, Red.Num()), Seats(Red.Num(), Everyone.Num()));
    if (Launch.SitOutId != INDEX_NONE)
        SystemMessage(FString::Printf("%s sits this round out (teams need an even number of players).",
                                      *Everyone[Launch.SitOutId]->DisplayName));
    for (const FLaunch::FMove& Move : Launch.Moves) {
        AJIPenguin* P = Everyone[Move.Seat.Id];
        if (P->bIsBot) {
            // A moved bot has its stored team choice updated, 1 for red and 2 for blue, if it has
            // an entry; a human player is named in a message instead.
            if (uint8* Choice = BotTeams.Find(P)) *Choice = Move.bToRed ? 1 : 2;
        } else {
            SystemMessage(FString::Printf("%s switches to team %s to even out the teams.", *P->DisplayName,
                                          Move.bToRed ? "red" : "blue"));
        }
    }
    // Turns seat ids back into penguins through Everyone.
    const auto Penguins = [&Everyone](const TArray<FSeat>& Side) {
        TArray<AJIPenguin*> Out;
        for (const FSeat& S : Side) Out.Add(Everyone[S.Id]);
        return Out;
    };
    const TArray<AJIPenguin*> RedSide = Penguins(Launch.Red);
    const TArray<AJIPenguin*> BlueSide = Penguins(Launch.Blue);
    TArray<AJIPenguin*> Both = RedSide;
    Both.Append(BlueSide);

    // Hats: the two teams never share one while the offer holds two different hats.
    const auto OfferedHat = [GS](int32 I) { return GS->HatChoices.IsValidIndex(I) ? GS->HatChoices[I] : -1; };
    // Kept in a variable because blue's votes are needed again if its hat clashes with red's.
    const TArray<int32> BlueVotes = CollectVotes(BlueSide, true);
    GS->RedHat = OfferedHat(PickVote(CollectVotes(RedSide, true), NumHatChoices));
    GS->BlueHat = OfferedHat(PickVote(BlueVotes, NumHatChoices));
    // Red keeps its pick on a clash, and blue's hat is chosen again from its own votes and the
    // rest of the offer.
    if (GS->BlueHat == GS->RedHat) GS->BlueHat = OtherBlueHat(BlueVotes, GS->HatChoices, GS->RedHat);

    GS->MapIndex = PickVote(CollectVotes(Both, false), NumMaps);
    int32 Forced = 0;
    // The command line overrides the vote. A number out of range is clamped, so a value that is
    // too large gives the last map.
    if (FParse::Value(FCommandLine::Get(), "JIMap=", Forced))
        GS->MapIndex = FMath::Clamp(Forced, 0, NumMaps - 1);
    // Left unset when the option is missing, so that ArenaFor can tell no request from a request
    // for 0.
    std::optional<int32> BombSize;
    if (FParse::Value(FCommandLine::Get(), "JIBombSize=", Forced)) BombSize = Forced;
    // Needs the final map and the head count after balancing, so it comes after both. The teams
    // and the leopard are placed below from CurrentArena.
    GS->ArenaIndex = ArenaFor(GS->MapIndex, Both.Num(), BombSize);

    ClearArenaEffects();
    GS->Winner = EJITeam::None;
    GS->Results.Empty();
    GS->Banner.Empty();
    Snowballs.Empty();
    GS->Round = 1;
    GS->RedRounds = 0;
    GS->BlueRounds = 0;
    GS->RoundWinner = EJITeam::None;
    GS->BombRange = 1;
    MatchPenguins.Empty();

    // Puts a penguin into the match with its counts and items at their starting values. PlaceTeams
    // finds players through MatchPenguins and Team, so both sides are enlisted before it runs.
    const auto Enlist = [this](AJIPenguin* P, EJITeam Team, int32 Hat) {
        P->Team = Team;
        P->bInMatch = true;
        P->Freezes = 0;
        P->Saves = 0;
        P->HatIndex = Hat;
        ResetMatchItems(P);
        P->BotNextBombAt = 0.f;
        MatchPenguins.Add(P);
    };
    for (AJIPenguin* P : RedSide) Enlist(P, EJITeam::Red, GS->RedHat);
    for (AJIPenguin* P : BlueSide) Enlist(P, EJITeam::Blue, GS->BlueHat);
    PlaceTeams();

    if (GS->MapIndex == BombBayMap) {
        const FIntPoint Tile = CurrentArena().LeopardTile;
        FActorSpawnParameters Params;
        Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
        // A tile is 100 world units wide, so tile (12,7) becomes (1200, 700, 0). AlwaysSpawn keeps
        // an overlap at that spot from stopping the spawn.
        AJILeopard* Spawned = GetWorld()->SpawnActor<AJILeopard>(FVector(Tile.X * 100.0, Tile.Y * 100.0, 0.0),
                                                                 FRotator::ZeroRotator(), Params);
        Leopard = Spawned;
        GS->Leopard = Spawned;
        if (Spawned) Spawned->Respawn(Tile);
        // On this map the match clock is set at launch; on the others StartPlaying sets it.
        MatchStartAt = T;
    }

    GS->Phase = EJIPhase::Starting;
    // The match is set up but nobody can move yet; StartPlaying lifts that and moves the phase on.
    GS->PhaseEnd = T + StartingSeconds;
    SystemMessage("Welcome to icebound players!");
    SystemMessage(
        FString::Printf("Map: %s. Red wears the %s, blue wears the %s.",
                        GetMapNames().IsValidIndex(GS->MapIndex) ? *GetMapNames()[GS->MapIndex] : "",
                        HatName(GS->RedHat), HatName(GS->BlueHat)));
    if (GS->MapIndex == BombBayMap)
        SystemMessage(
            FString::Printf("Space drops a bomb. Break your wall, beat the leopard, freeze the other team. "
                            "Best of %d rounds!",
                            JIRoundRules::BombBayRounds));
}

// The same starting values a beaten leopard gets: speed level 0, one bomb and no star.
void AJIGameMode::ResetMatchItems(AJIPenguin* P) {
    P->SpeedLevel = 0;
    P->BombMax = 1;
    P->bBoot = false;
    P->StarUntil = 0.f;
    P->Snowballs = 0;
    P->KnockedUntil = 0.f;
    P->SnowHits = 0;
    P->bGiantBall = false;
}

// Sets up each team on its own side and leaves the players locked in place until StartPlaying.
void AJIGameMode::PlaceTeams() {
    if (!GetArenaWorld() || !GetJIGameState()) return;
    const FJIArenaLayout& A = CurrentArena();
    for (const EJITeam Team : {EJITeam::Red, EJITeam::Blue}) {
        const bool bRed = Team == EJITeam::Red;
        const TArray<FIntPoint> Spawns = Shuffled(bRed ? A.RedSpawns : A.BlueSpawns);
        int32 K = 0;
        for (const TWeakObjectPtr<AJIPenguin>& Entry : MatchPenguins) {
            AJIPenguin* P = Entry.Get();
            if (!P || P->Team != Team) continue;
            // Spawns are handed out in shuffled order and wrap around: with four of them, the
            // fifth player gets the first again and will usually need the fallback below. Without
            // spawns the arena's origin is tried.
            FIntPoint Tile = Spawns.IsEmpty() ? A.Origin : Spawns[K % Spawns.Num()];
            ++K;
            if (!CanEnterTile(P, Tile)) {
                if (A.bHasDuelRing) {
                    // The team's three columns by its own wall, top to bottom.
                    const int32 G = bRed ? A.Origin.X + 1 : A.Origin.X + A.Size.X - 4;
                    // With an origin at X = 0 and a width of 20, red searches columns 1 to 3 and
                    // blue 16 to 18. The top and bottom rows are left out, and the first tile that
                    // can be entered ends both loops.
                    bool bFound = false;
                    for (int32 Y = A.Origin.Y + 1; Y <= A.Origin.Y + A.Size.Y - 2 && !bFound; ++Y)
                        for (int32 X = G; X < G + 3 && !bFound; ++X) {
                            Tile = {X, Y};
                            bFound = CanEnterTile(P, Tile);
                        }
                } else {
                    // Without a ring the spawn slides towards the enemy's side, right for red and
                    // left for blue, until a tile can be entered or the steps run out.
                    for (int32 Step = 0; Step < SpawnSteps && !CanEnterTile(P, Tile); ++Step)
                        Tile.X += bRed ? 1 : -1;
                }
            }
            P->bFrozen = false;
            P->OnRep_Frozen();
            P->bCanMove = false;  // nobody moves while the match or round is starting
            // Input and hits left over from before are dropped, or a queued step or a late hit
            // could take effect from the new position.
            P->bKeyHeld = false;
            P->bDashRequested = false;
            P->RequestQueue.Empty();
            P->PendingHitAt = -1.f;
            P->StarUntil = 0.f;
            // Red faces right and blue left, so the teams start out looking at each other.
            P->Teleport(Tile, bRed ? EJIDir::Right : EJIDir::Left);
            P->OnRep_Look();
        }
    }
}

void AJIGameMode::ClearArenaEffects() {
    AJIGameState* GS = GetJIGameState();
    if (!GS) return;
    GS->DestroyedTiles.Empty();
    GS->OnRep_Destroyed();
    // The bomb list belongs to the game mode and is published separately, so it must be emptied
    // before PublishBombs runs.
    Bombs.Empty();
    PublishBombs();
    GS->Pickups.Empty();
    GS->OnRep_Pickups();
    EndDuel();
}

// Called at the start of play on maps other than "Bomb Bay", so an avalanche still rolling from an
// earlier match does not carry on into this one.
void AJIGameMode::ResetSnowState() {
    SnowmanRespawns.Empty();
    AvalancheLane.Empty();
    AvalancheRow = FIntPoint(0, 0);
    AvalancheDir = EJIDir::Down;
    AvalancheRowsLeft = 0;
    AvalancheNextRowAt = 0.f;
}

void AJIGameMode::StartPlaying() {
    AJIGameState* GS = GetJIGameState();
    if (!GS) return;
    const float T = Now();
    int32 Launched = 0;
    // Releases the lock PlaceTeams put on each player. Entries whose penguin is gone are skipped
    // and do not count as launched.
    for (const TWeakObjectPtr<AJIPenguin>& Entry : MatchPenguins)
        if (AJIPenguin* P = Entry.Get()) {
            P->bCanMove = true;
            ++Launched;
        }
    GS->Phase = EJIPhase::Playing;
    // The freeze clock starts with play, so time spent in the starting phase does not count as
    // time without a freeze.
    LastFreezeAt = T;
    GS->NextCannonAt = T + FirstCannonAfter;
    if (IsBombBayMatch()) {
        // The limit here is for one round, whereas the other maps get a single limit for the whole
        // match.
        GS->PhaseEnd = T + RoundSeconds;
        GS->NextSeagullAt = T + FirstSeagullAfter;
        SystemMessage(FString::Printf("Round %d of %d - fight!", GS->Round, JIRoundRules::BombBayRounds));
    } else {
        GS->PhaseEnd = T + MatchSeconds;
        ResetSnowState();
        float AvalancheAfter = FirstAvalancheAfter;
        // Without the option the default of 15 s set above stays in place.
        FParse::Value(FCommandLine::Get(), "JIAvalanche=", AvalancheAfter);
        NextAvalancheAt = T + AvalancheAfter;
        MatchStartAt = T;
        if (IsSnowFortMatch())
            SystemMessage(
                "Space scoops a snowball off the snow (not off ice) and throws it. A hit knocks an enemy "
                "over for a "
                "second!");
        SystemMessage(FString::Printf("%d player(s) were launched, now fight!", Launched));
    }
    // A side that emptied while the match or round was starting must not leave a match against nobody.
    CheckRoundEnd(FString());
}
