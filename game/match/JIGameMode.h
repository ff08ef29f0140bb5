// The host's rule object: one per map on the host (and in a standalone world).
//
// It owns every match rule and is the only writer of the match record (AJIGameState) and of the
// penguins' match fields. Its per-frame Tick is the only scheduler of the match: it switches on the
// phase and compares the world time with stored times; no engine timers drive match rules. All of
// it runs on the host's game thread (tick, remote-call bodies of the controllers, bot decisions),
// so nothing here locks.
//
// The members are grouped by the rules that own them; the bodies live in one file per topic:
//   JIGameMode.cpp       frame, start-up switches, tick, accessors, messages, statistics
//   JIGameModeJoin.cpp   login, names, away and leaving
//   JIGameModeTiles.cpp  which tile a mover may enter or dash over
//   JIGameModeBombs.cpp  bombs, blasts, freezing, pushing, snowmen
//   JIGameModeHits.cpp   the hit key: thaw, freeze, kick, leopard, snowman
//   JIGameModeLobby.cpp  lobby pads, votes, countdown, match start and play start
//   JIGameModeRounds.cpp end check, "Bomb Bay" rounds, match end, back to the lobby
//   JIGameModeRankings.cpp the rankings file, the board and the weapon locks
//   JIGameModeChat.cpp   chat lines, chat commands and the bot roster
//   JIGameModeMatch.cpp  pickups, duel, leopard, snow
//   JIBotBrain.cpp       the bots' frame, lobby walk and votes, senses and small moves
//   JIBotFreezeTag.cpp   the freeze-tag brains (new and old) and the chase
//   JIBotBombBay.cpp     the "Bomb Bay" brain of the bots
//   JIBotSnow.cpp        the "Snowball Fort" brain of the bots
#pragma once

#include "engine/world/GameModeBase.h"
#include "game/arena/JIArenaLayout.h"
#include "game/characters/JIMoveRules.h"
#include "game/match/JIBotTileGrid.h"
#include "game/match/JIRankings.h"
#include "game/module/JITileKind.h"
#include "game/module/JITypes.h"

class AController;
class AJIGameState;
class AJILeopard;
class AJIPenguin;
class AJIWorld;
class APlayerController;

// One bomb or cannon shell on the server. Only placed bombs (bPlaced) block tiles, are shown to
// clients and can be kicked.
struct FJIBombRecord {
    int32 Id = 0;
    FIntPoint Tile;
    float ExplodeAt = 0.f;  // server seconds
    int32 Range = 1;
    bool bPlaced = true;
    TWeakObjectPtr<AJIPenguin> Owner;  // empty for the leopard's bombs and for shells
    EJITeam Team = EJITeam::None;
    uint8 Source = 0;  // 0 a penguin or a cannon, 1 the leopard
    bool bSliding = false;
    EJIDir SlideDir = EJIDir::Down;
    float NextSlideAt = 0.f;
};

// One snowball in flight.
struct FJISnowball {
    int32 Id = 0;
    FIntPoint Cell;
    EJIDir Dir = EJIDir::Down;
    float NextStepAt = 0.f;
    int32 StepsLeft = 8;
    TWeakObjectPtr<AJIPenguin> Thrower;
    EJITeam Team = EJITeam::None;
    bool bGiant = false;
};

// The direction from A toward B; ties go to the x axis and equal tiles give Left.
EJIDir DirBetween(FIntPoint A, FIntPoint B);

class AJIGameMode : public AGameModeBase, public IJIMoveRules {
    DECLARE_CLASS(AJIGameMode, AGameModeBase)
public:
    AJIGameMode();

    // --- Engine overrides ---
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;
    void PostLogin(APlayerController* NewPlayer) override;
    void Logout(AController* Exiting) override;
    void RestartPlayer(AController* NewPlayer) override;
    FString InitNewPlayer(APlayerController* NewPlayerController, const FUniqueNetIdRepl& UniqueId,
                          const FString& Options, const FString& Portal = FString()) override;

    // --- Accessors and tests ---
    AJIGameState* GetJIGameState() const { return FrameGameState ? FrameGameState : FindJIGameState(); }
    AJIWorld* GetArenaWorld() const;
    // The layout of the arena being played; call only while the arena world exists.
    const FJIArenaLayout& CurrentArena() const;
    bool IsBombBayMatch() const;
    bool IsSnowFortMatch() const;
    // The standalone world in which a relay client waits before it joins.
    bool IsIdleRelayWorld() const;
    AJILeopard* GetLiveLeopard() const;
    // Sends a system line to every machine (and logs it on the host).
    void SystemMessage(const FString& Text);
    void CountEvent(const FString& Key);
    // " key=count" for every counter, in the order they were first counted.
    FString TacticStatsLine() const;
    // Server world time as the rules read it.
    float Now() const;
    // While nobody plays, a clock past an hour starts again from 0 (JIGameModeClock.cpp).
    bool CanRestartClock() const;
    void RestartClock();

    // --- Joining, naming and leaving ---
    AJIPenguin* SpawnPenguin(const FString& Name, bool bBot);
    void SetAway(AJIPenguin* Penguin, bool bNewAway, bool bSilent);
    void RenamePenguin(AJIPenguin* Penguin, const FString& Name);
    bool IsNameTaken(const AJIPenguin* Ignore, const FString& Name) const;
    FIntPoint RandomFreeLobbyTile();
    bool ReadSpawnAtOption(FIntPoint& OutTile) const;
    // "x,y" as the spawn-at option gives it; false without a comma.
    static bool ParseTileOption(const FString& Value, FIntPoint& OutTile);

    // --- Tile rules (the penguin's server moves ask these) ---
    bool CanEnterTile(AJIPenguin* Penguin, FIntPoint Tile) override;
    bool CanDashOverTile(FIntPoint Tile) override;
    void OnPenguinEnteredTile(AJIPenguin* Penguin) override;
    void HandleHit(AJIPenguin* Hitter) override;
    void SnowTackle(AJIPenguin* Slider, FIntPoint Cell, EJIDir Dir) override;
    bool IsCellFree(FIntPoint Tile, const AActor* Mover) const;
    // The same with the world's penguins as the caller listed them (when given), for one that asks
    // many cells at one moment.
    bool IsCellFree(FIntPoint Tile, const AActor* Mover, const TArray<AJIPenguin*>* Penguins) const;
    bool LeopardOccupiesCell(const AJILeopard* InLeopard, FIntPoint Tile, float InNow) const;
    bool HasBombAt(FIntPoint Tile) const;
    EJITileKind TileKind(FIntPoint Tile) const;

    // --- Bombs and freezing ---
    TArray<FIntPoint> BlastTiles(FIntPoint Centre, int32 Range) const;
    bool PlaceBomb(FIntPoint Tile, AJIPenguin* Owner, uint8 Source);
    void PublishBombs();
    void HandleBomb(AJIPenguin* Penguin);
    void HandleDash(AJIPenguin* Penguin);
    void Explode(int32 Index);
    void FreezePenguin(AJIPenguin* Victim, AJIPenguin* Credited, const FString& Cause, bool bIgnoreStar);
    bool PushPenguin(AJIPenguin* Penguin, FIntPoint Tile);
    void SmashSnowman(FIntPoint Tile);
    // Per-frame steps of the playing phase.
    void SlideKickedBombs();
    void ExplodeDueBombs();

    // --- Lobby, votes and match start ---
    void LobbyTick();
    // The VoteHat (bHat) or VoteMap values of the penguins; bots' votes only where no human votes.
    TArray<int32> CollectVotes(const TArray<AJIPenguin*>& Penguins, bool bHat) const;
    // A random choice 0..N-1 among those with the most votes.
    static int32 PickVote(const TArray<int32>& Votes, int32 N);
    void StartMatch(TArray<AJIPenguin*> Red, TArray<AJIPenguin*> Blue);
    void StartPlaying();
    void ShuffleHatChoices();
    void PlaceTeams();

    // --- Rounds and match end ---
    void CheckRoundEnd(const FString& Cause);
    void EndRound(EJITeam Winner, const FString& Cause);
    void NextRound();
    void EndMatch(EJITeam Winner, const FString& Cause);
    void ReturnToLobby();

    // --- Rankings ---
    FString RankingsPath() const;
    void LoadRankings();
    void SaveRankings();
    void PublishRankings();
    void ApplyRankRecord(AJIPenguin* Penguin);

    // --- Chat and bots ---
    void HandleChat(AJIPenguin* Penguin, const FString& Text);
    void SetBots(int32 Count, int32 Level, AJIPenguin* Penguin);
    void SyncBots();
    AJIPenguin* SpawnBot();
    void BotThink(AJIPenguin* Bot);
    // Bot senses and moves (JIBotBrain.cpp).
    float BotReactionDelay(int32 Level) const;
    TSet<FIntPoint> BombDangerTiles(float Horizon) const;
    // Whether BombDangerTiles (Horizon) holds the tile, without building the set.
    bool IsBombDanger(FIntPoint Tile, float Horizon) const;
    // Marks the tiles of BombDangerTiles (Horizon) in the grid.
    void MarkBombDanger(TJITileGrid<bool>& Grid, float Horizon) const;
    TSet<FIntPoint> BotBlockedTiles(const AJIPenguin* Bot) const;
    bool BotMoveTo(AJIPenguin* Bot, const TArray<FIntPoint>& Goals, const TArray<FIntPoint>* Avoid = nullptr);
    bool BotFlee(AJIPenguin* Bot, const TSet<FIntPoint>& Danger);
    bool BotStepTo(AJIPenguin* Bot, FIntPoint Tile);
    FJITileSteps ReachableTiles(AJIPenguin* Bot, int32 Limit) const;
    // The same search into Out, whose storage it reuses. Stop, when given, is asked of each tile as
    // it is reached and ends the search at the first it accepts; the call then returns true. Shut,
    // when given, is BotShutTiles of every penguin (the searcher's own tile is never entered again)
    // that searches of one moment share; the search adds the tiles it finds it cannot walk on.
    bool ReachableTiles(AJIPenguin* Bot, int32 Limit, FJITileSteps& Out,
                        const std::function<bool(FIntPoint)>& Stop = {},
                        TJITileGrid<bool>* Shut = nullptr) const;
    // The fewest steps that ReachableTiles (Bot, Limit, Out, {}, Shut) gives one of the goals (the
    // Tiles and the tiles beside the Centres), -1 when it reaches none; found without searching the rest.
    // Way, when given, receives the tiles of one such walk from the bot's tile to the goal. Pocket,
    // when given, receives the tiles a search took and those it was refused beside them when it
    // ran to its end without a goal and left no tile out for the limit; else it is emptied. Each,
    // when given (without Way and Pocket), receives the fewest steps to every one of the Tiles
    // (-1 for one not reached), from the one search going on until it took them all.
    int32 BotStepsToAny(AJIPenguin* Bot, int32 Limit, const TArray<FIntPoint>& Tiles,
                        const TArray<FIntPoint>& Centres, TJITileGrid<bool>* Shut = nullptr,
                        TArray<FIntPoint>* Way = nullptr, FJIBotPocket* Pocket = nullptr,
                        TArray<int32>* Each = nullptr) const;
    // BotStepsToAny (...) >= 0, at the cost of one look along the walk it found the time before
    // while that walk still leads to a goal, or, for a bot found shut in the time before, one look
    // round the edge of its pocket while that edge still holds and no goal lies inside.
    bool BotCanReachAny(AJIPenguin* Bot, int32 Limit, const TArray<FIntPoint>& Tiles,
                        const TArray<FIntPoint>& Centres) const;
    // The scratch grid of the tiles in the window that a search of the bot may not enter: those
    // blocked for it, those in danger within Horizon and the avoided ones.
    TJITileGrid<bool>& BotShutTiles(const FJITileWindow& W, const AJIPenguin* Bot, float Horizon,
                                    const TArray<FIntPoint>* Avoid) const;
    // The Shut grid that ReachableTiles searches of one moment share, over the grid of Near.
    TJITileGrid<bool>& BotReachShut(FIntPoint Near) const;
    // The scratch pass grid over W, the whole of a grid that no walk leaves: its walkable tiles open
    // but for those BotShutTiles (W, Bot, Horizon, Avoid) shuts.
    FJIPassGrid& BotPassGrid(const FJITileWindow& W, const AJIPenguin* Bot, float Horizon,
                             const TArray<FIntPoint>* Avoid) const;
    // The scratch pass grid of the way through walls over W, the whole of a grid that no walk
    // leaves: its breakable walls open, and its walkable tiles but for those others take.
    FJIPassGrid& BotWallPassGrid(const FJITileWindow& W, const AJIPenguin* Bot) const;
    // BotReachShut as a pass grid, for the grid of Near when no walk leaves it.
    FJIPassGrid& BotReachPass(FIntPoint Near) const;
    // GetTileKind as the bots' searches read it (JIBotTileKinds.h).
    EJITileKind BotTileKind(const AJIWorld* Arena, FIntPoint Tile) const;
    // 2 when a listed penguin beside the tile faces it and can act before T, 1 when one only stands beside.
    int32 ThreatLevel(FIntPoint Tile, const TArray<AJIPenguin*>& Enemies, float T) const;
    void BotFace(AJIPenguin* Bot, EJIDir Dir);
    void BotSwing(AJIPenguin* Bot);
    void BotPlayStep(AJIPenguin* Bot);
    void BotLobbyStep(AJIPenguin* Bot);
    // A step to the neighbour farthest from the nearest listed enemy (more than 1 away).
    bool BotStepAway(AJIPenguin* Bot, const TArray<AJIPenguin*>& Enemies);
    // Stands beside an unguarded frozen penguin of the list, facing the enemy nearest to it.
    bool BotGuard(AJIPenguin* Bot, const TArray<AJIPenguin*>& Frozen, const TArray<AJIPenguin*>& Enemies,
                  const TArray<FIntPoint>* Avoid);
    // The level the bots play at: 0 easy, 1 normal, 2 hard.
    int32 BotLevel() const;
    // Freeze-tag brains (JIBotFreezeTag.cpp); the other maps' brains fall back on BotBrainNew.
    void BotBrainNew(AJIPenguin* Bot);
    void BotBrainOld(AJIPenguin* Bot);
    // A and B: the tiles in front of and beside the enemies that can swing soon.
    void BotChase(AJIPenguin* Bot, AJIPenguin* Target, const TArray<AJIPenguin*>& Enemies,
                  const TArray<FIntPoint>& A, const TArray<FIntPoint>& B);
    // "Bomb Bay" brain (JIBotBombBay.cpp).
    void BotChooseGoal(AJIPenguin* Bot);
    // True when the bot, shut in by wall blocks, waited for its bomb, bombed a wall or walked to one.
    bool BotWallTactics(AJIPenguin* Bot);
    // A bomb on the bot's tile when it can still escape; counts Key when placed.
    bool BotPlaceBomb(AJIPenguin* Bot, const FString& Key);
    // After a bomb of Range on Tile, a tile outside every 3 s danger is reachable in time.
    bool BotHasEscape(AJIPenguin* Bot, FIntPoint Tile, int32 Range);
    // "Snowball Fort" brain (JIBotSnow.cpp).
    void BotSnowBrain(AJIPenguin* Bot);

    // --- Bomb Bay: pickups, seagull, duel, leopard ---
    void LaunchSeagull();
    // A free drop cell of the middle band, or JINoTile when none is left.
    FIntPoint PickDropCell(const TArray<FIntPoint>& Chosen) const;
    void CollectPickups();
    void LeopardTakePickup(AJILeopard* InLeopard) override;
    // Hands the first landed item on the penguin's cell to it (a match penguin arriving there).
    void PenguinTakePickup(AJIPenguin* Penguin);
    // Exactly one of the takers is given.
    void ApplyPickup(AJIPenguin* Penguin, AJILeopard* InLeopard, EJIItem Item, bool bFromPresent);
    void StartDuel(AJIPenguin* Taker);
    void EndDuel();
    bool IsDuelling(const AActor* Actor) const;
    FIntPoint FindFreeCellNear(const TSet<FIntPoint>& Avoid, FIntPoint Start, const AActor* Mover) const;
    void TickLeopard();
    void LeopardBlown(AJILeopard* InLeopard, const FString& Cause);
    void HitLeopard(AJILeopard* InLeopard, AJIPenguin* Hitter);
    TSet<FIntPoint> LeopardDangerCells(AJILeopard* InLeopard);
    // True when the leopard walked, jumped or turned to wait for a jump.
    // Goals holds NumGoals cells; Avoid, when given, the cells not to step on.
    bool MoveLeopardToward(AJILeopard* InLeopard, const TJITileGrid<bool>& Goals, int32 NumGoals,
                           const TJITileGrid<bool>* Avoid);
    // The leopard the brain drives (the match start spawns it).
    void SetLeopard(AJILeopard* InLeopard);

    // --- Cannon Cove and Snowball Fort ---
    void FireCannons();
    FIntPoint ChooseCannonTarget();
    void HandleSnowball(AJIPenguin* Penguin);
    // One step of a ball; true when the ball ends.
    bool SnowballHit(FJISnowball& Ball);
    void SnowballFlights();
    void SnowKnock(AJIPenguin* Victim, EJIDir Dir);
    void StartAvalanche();
    void AvalancheSweep();
    void SnowTick();

    // --- State (host only) ---
    int32 SimMatches = 0;
    int32 SimMatchesDone = 0;
    TMap<FName, int32> TacticStats;
    int32 NextPenguinNumber = 1;
    TMap<TWeakObjectPtr<APlayerController>, FString> RequestedNames;
    TSet<TWeakObjectPtr<APlayerController>> SeatedPlayers;
    int32 ParkedCount = 0;
    TMap<TWeakObjectPtr<AJIPenguin>, uint8> BotTeams;  // 0 undecided, 1 red, 2 blue
    int32 NextBotNumber = 0;
    TArray<TWeakObjectPtr<AJIPenguin>> MatchPenguins;
    float MatchStartAt = 0.f;
    FJIRankTable RankRecords;
    bool bRankingsLoaded = false;
    // An existing file could not be read: it is never written over by this run.
    bool bRankingsUnreadable = false;
    TArray<FJIBombRecord> Bombs;
    int32 NextBombId = 1;
    float LastFreezeAt = 0.f;
    int32 NextPickupId = 1;
    TWeakObjectPtr<AJIPenguin> DuellistA;
    TWeakObjectPtr<AJIPenguin> DuellistB;
    TArray<FJISnowball> Snowballs;
    int32 NextSnowballId = 1;
    TMap<FIntPoint, float> SnowmanRespawns;
    float NextAvalancheAt = 0.f;
    TSet<FIntPoint> AvalancheLane;
    FIntPoint AvalancheRow;
    EJIDir AvalancheDir = EJIDir::Down;
    int32 AvalancheRowsLeft = 0;
    float AvalancheNextRowAt = 0.f;
    // The freeze-tag brain switch, read at its first use: -1 not yet, 0 none, 1 "JIBrainOld", 2 "JIBrainAB".
    int8 BrainSwitch = -1;
    // What the bots' searches reuse (JIBotTileGrid.h).
    mutable FJIBotScratch BotScratch;
    // What the leopard's search reuses: the tile each reached tile came from (Steps 1 after a
    // jump, 0 after a walk, -1 unreached) and the queue.
    TJITileGrid<FJISearchNode> LeopardReached;
    TArray<FIntPoint> LeopardQueue;
    // What a think of the leopard lists, in storage kept from one think to the next: its targets,
    // the world's penguins, the cells it fears, its goals, and blast tiles.
    TArray<AJIPenguin*> LeopardTargets;
    TArray<AJIPenguin*> LeopardPenguins;
    TJITileGrid<bool> LeopardDanger{false};
    TJITileGrid<bool> LeopardGoals{false};
    TArray<FIntPoint> LeopardCells;
    // The match penguins as the frame's pickup step listed them, in storage kept from frame to frame.
    TArray<AJIPenguin*> PickupTakers;

private:
    // The per-match pickup and snow fields back to their start values.
    static void ResetMatchItems(AJIPenguin* Penguin);
    // The "Snowball Fort" avalanche and snowman state as at play start.
    void ResetSnowState();
    // Broken tiles stand again; no bombs, pickups or duel remain.
    void ClearArenaEffects();
    void PlayingStep(float InNow);
    void AnnounceJoins(float InNow);
    void RunLineup();
    void LimitFrameRateWithoutRendering();
    // The live leopard has its cell on the tile (never true when Mover is the leopard itself).
    bool LiveLeopardOnCell(FIntPoint Tile, const AActor* Mover) const;
    // A blast beats the live leopard when it stands on one of the tiles without a running star.
    void BlastLeopard(const TArray<FIntPoint>& Tiles, const FString& Cause);
    // BotStepsToAny over Pass, when given: BotPassGrid (W, Bot, PlayDangerHorizon, nullptr) of the
    // search's window, made by the caller and unchanged since (Shut then null).
    int32 BotStepsThrough(AJIPenguin* Bot, int32 Limit, const TArray<FIntPoint>& Tiles,
                          const TArray<FIntPoint>& Centres, TJITileGrid<bool>* Shut, const FJIPassGrid* Pass,
                          TArray<FIntPoint>* Way, FJIBotPocket* Pocket, TArray<int32>* Each) const;

    TWeakObjectPtr<AJILeopard> Leopard;
    // The roster as this frame's bots walk it (Tick).
    TArray<TWeakObjectPtr<AJIPenguin>> BotRoster;
    // The world's game state as FindJIGameState last checked it.
    struct FGameStateSeen {
        const AGameStateBase* Base = nullptr;
        uint32 Id = 0;
        AJIGameState* State = nullptr;
    };
    mutable FGameStateSeen GameStateSeen;
    AJIGameState* FindJIGameState() const;
    // The game state held for a frame or a decision, during which the world keeps its own; else none.
    AJIGameState* FrameGameState = nullptr;
    // Holds the game state for the scope (a frame's tick, a bot's decision): the rules' many asks
    // read it from here.
    struct FGameStateHeld {
        AJIGameMode& Mode;
        AJIGameState* Was;
        FGameStateHeld(AJIGameMode& InMode, AJIGameState* State) : Mode(InMode), Was(InMode.FrameGameState) {
            Mode.FrameGameState = State;
        }
        ~FGameStateHeld() { Mode.FrameGameState = Was; }
    };
};
