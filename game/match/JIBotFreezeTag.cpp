// The freeze-tag brains. The new brain tries, in this order, and stops at the first that acts:
// strike the enemy in front, a nervous swing at one two tiles ahead, turn on one beside, thaw a
// frozen mate it can reach safely, walk toward a frozen mate, guard a frozen enemy, and chase the
// best target (rush, standoff, step in, go round, feint, dash in, approach). The old brain walks
// to its nearest frozen mate and fights only what stands beside it. Both act through the same
// input functions as a player's requests; only the new brain counts its tactics.
#include <climits>

#include "engine/core/Random.h"
#include "engine/world/World.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JITileMap.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JIPenguin.h"
#include "game/match/JIGameMode.h"

namespace {

struct FRange {
    float Min;
    float Max;
    float Draw() const { return Min + (Max - Min) * FMath::RandUnit(); }
};

// How each level plays; index = the bot level (easy, normal, hard).
struct FBrainLevel {
    float NervousMiss;      // chance of a swing at an enemy that moves two tiles ahead
    int32 ThawReach;        // most steps to a thaw tile
    float ThawMargin;       // seconds the bot wants over the nearest enemy
    float LeastThawSlack;   // below this the thaw is not tried
    FRange ThawSwingDelay;  // from arriving (or turning) to the thawing swing
    bool bAvoidOnThaw;      // keep off the tiles beside ready enemies on the way
    float StepInRate;       // step-in odds per second of standoff
    float StepInBase;
    FRange FeintGap;  // time to the next feint; none at level 0
    bool bDashIn;
    int32 OldMateReach;         // old brain: a mate farther than this lets an enemy beside come first
    float OldEnemyFirstChance;  // old brain: chance that an enemy beside comes first anyway
    FRange OldTurnWait;         // old brain: from turning to the hit
    FRange OldWalkWait;         // old brain: from a step to the hit
};

constexpr FBrainLevel Levels[3] = {
    {0.3f,
     4,
     0.135f,
     -0.6f,
     {0.175f, 0.35f},
     false,
     0.f,
     0.f,
     {0.f, 0.f},
     false,
     3,
     0.15f,
     {0.6f, 1.1f},
     {0.5f, 0.9f}},
    {0.18f,
     10,
     0.36f,
     -0.05f,
     {0.10f, 0.21f},
     true,
     0.035f,
     0.02f,
     {0.8f, 1.6f},
     false,
     7,
     0.15f,
     {0.3f, 0.7f},
     {0.3f, 0.6f}},
    {0.04f,
     14,
     0.45f,
     0.f,
     {0.03f, 0.09f},
     true,
     0.07f,
     0.05f,
     {0.5f, 1.1f},
     true,
     12,
     0.f,
     {0.1f, 0.3f},
     {0.1f, 0.25f}},
};

constexpr float StepTime = 0.3f;          // one walk step, as the thaw race counts it
constexpr float ReadyWithin = 0.35f;      // an enemy that can swing this soon shapes tiles A and B
constexpr float EarlyHit = 0.05f;         // the hit rule takes a hit this early
constexpr float ArrivalHitWindow = 0.2f;  // a moving bot may only queue a hit this close to arrival
constexpr int32 MyThawSearch = 30;
constexpr int32 FoeThawSearch = 14;
constexpr int32 FoeThawRadius = 18;  // enemies farther off race by distance alone
constexpr float QuietFor = 15.f;     // seconds without a freeze or thaw that make bots bolder
constexpr float CommitStepIn = 0.7f;
constexpr float CommitDashIn = 0.6f;

// The tiles at distance 2 around a tile, in the order the goals are tried.
constexpr FIntPoint Ring2[8] = {{-2, 0}, {-1, -1}, {-1, 1}, {0, -2}, {0, 2}, {1, -1}, {1, 1}, {2, 0}};

// The tiles into Out, whose storage is kept.
const TArray<FIntPoint>& RingAround(FIntPoint Centre, TArray<FIntPoint>& Out) {
    Out.clear();
    for (const FIntPoint& D : Ring2) Out.Add(Centre + D);
    return Out;
}

const TArray<FIntPoint>& Beside(FIntPoint Centre, TArray<FIntPoint>& Out) {
    Out.clear();
    for (const FIntPoint& D : JIDirDeltas) Out.Add(Centre + D);
    return Out;
}

FIntPoint FrontOf(const AJIPenguin* P) { return P->Tile + DirDelta(P->Move.Facing); }

bool IsIdle(const AJIPenguin* P, float T) { return T >= P->MoveEndAt; }

void ReleaseBotKey(AJIPenguin* Bot) { Bot->bKeyHeld = false; }

// The match penguins the new brain looks at, in match order: the bot, empty entries and away
// penguins left out. The lists are the scratch's, made anew at every decision.
struct FSides {
    TArray<AJIPenguin*>& UpFoes;
    TArray<AJIPenguin*>& FrozenFoes;
    TArray<AJIPenguin*>& FrozenMates;
    int32 UpMates = 1;  // the bot included
};

FSides SidesOf(const TArray<TWeakObjectPtr<AJIPenguin>>& Match, const AJIPenguin* Bot,
               FJIBotScratch& Scratch) {
    FSides S{Scratch.UpFoes, Scratch.FrozenFoes, Scratch.FrozenMates};
    S.UpFoes.clear();
    S.FrozenFoes.clear();
    S.FrozenMates.clear();
    for (const TWeakObjectPtr<AJIPenguin>& Weak : Match) {
        AJIPenguin* P = Weak.Get();
        if (!P || P == Bot || P->bAway) continue;
        if (P->Team == Bot->Team)
            P->bFrozen ? (void)S.FrozenMates.Add(P) : (void)++S.UpMates;
        else
            (P->bFrozen ? S.FrozenFoes : S.UpFoes).Add(P);
    }
    return S;
}

// The nearest penguin of the list to the tile, the first on ties; none for an empty list.
template <typename FKeep>
AJIPenguin* Nearest(const TArray<AJIPenguin*>& List, FIntPoint Tile, FKeep Keep) {
    AJIPenguin* Best = nullptr;
    for (AJIPenguin* P : List)
        if (Keep(P) && (!Best || TileDistance(P->Tile, Tile) < TileDistance(Best->Tile, Tile))) Best = P;
    return Best;
}

// A fresh enemy in reach starts a reaction delay; a committed bot reacts to its enemy at once
// (hard) or right after its move.
void React(AJIGameMode& GM, AJIPenguin* Bot, AJIPenguin* Foe, float T, int32 Level) {
    if (Bot->BotSeenFoe.Get() == Foe) return;
    Bot->BotSeenFoe = Foe;
    const bool bCommitted = Bot->BotCommitFoe.Get() == Foe && T < Bot->BotCommitUntil;
    if (!bCommitted)
        Bot->BotReactAt = T + GM.BotReactionDelay(Level);
    else if (Level == 2)
        Bot->BotReactAt = T;
    else
        Bot->BotReactAt = FMath::Max(Bot->MoveEndAt, T) + 0.08f + 0.12f * FMath::RandUnit();
}

void PullThinkTo(AJIPenguin* Bot, float At) { Bot->BotThinkAt = FMath::Min(Bot->BotThinkAt, At); }

}  // namespace

void AJIGameMode::BotBrainNew(AJIPenguin* Bot) {
    const float T = Now();
    const int32 Level = BotLevel();
    const FBrainLevel& L = Levels[Level];
    const FSides S = SidesOf(MatchPenguins, Bot, BotScratch);
    if (S.UpFoes.IsEmpty()) {
        ReleaseBotKey(Bot);
        return;
    }
    const bool bIdle = IsIdle(Bot, T);
    const FIntPoint Front = FrontOf(Bot);

    // Strike the enemy in front, once the reaction delay and the hit cooldown allow.
    AJIPenguin* const* InFront =
        S.UpFoes.FindByPredicate([&](AJIPenguin* E) { return E->OccupiesCell(Front, T); });
    if (InFront) {
        ReleaseBotKey(Bot);
        React(*this, Bot, *InFront, T, Level);
        PullThinkTo(Bot, bIdle ? Bot->BotReactAt : FMath::Max(Bot->MoveEndAt - 0.15f, Bot->BotReactAt));
        if (T >= Bot->BotReactAt && T >= Bot->NextHitAt - EarlyHit) {
            if (bIdle) {
                CountEvent("strike");
                BotSwing(Bot);
            } else if (Bot->MoveEndAt - T < ArrivalHitWindow && Bot->PendingHitAt < 0.f) {
                CountEvent("strike-on-arrival");
                HandleHit(Bot);  // the hit rule holds it until the move ends
            }
        }
        return;
    }
    Bot->BotSeenFoe = nullptr;

    // Nervous miss: an enemy two tiles ahead that has just started a move draws a swing at the air.
    if (bIdle && T >= Bot->NextHitAt) {
        const FIntPoint TwoAhead = Front + DirDelta(Bot->Move.Facing);
        AJIPenguin* Watched = nullptr;
        for (AJIPenguin* E : S.UpFoes)
            if (E->Tile == TwoAhead) Watched = E;
        if (Watched && IsWalkableKind(TileKind(Front))) {
            const bool bFresh =
                Bot->BotWatchedFoe.Get() == Watched && Watched->Move.Seq != Bot->BotWatchedSeq;
            Bot->BotWatchedFoe = Watched;
            Bot->BotWatchedSeq = Watched->Move.Seq;
            if (bFresh && FMath::RandUnit() < L.NervousMiss) {
                ReleaseBotKey(Bot);
                CountEvent("nervous-miss");
                HandleHit(Bot);
                return;
            }
        }
    }

    // An enemy beside: step away from one about to swing, else turn on it.
    const auto FacesBot = [&](const AJIPenguin* E) { return FrontOf(E) == Bot->Tile; };
    AJIPenguin* Side = nullptr;
    for (AJIPenguin* E : S.UpFoes)
        if (TileDistance(E->Tile, Bot->Tile) == 1 && (!Side || FacesBot(E))) Side = E;
    if (Side) {
        if (FacesBot(Side) && Side->NextHitAt - T < 0.15f && Level > 0 && bIdle &&
            Bot->NextHitAt - T > 0.12f && BotStepAway(Bot, S.UpFoes)) {
            CountEvent("step-away");
            return;
        }
        const EJIDir Dir = DirBetween(Bot->Tile, Side->Tile);
        BotFace(Bot, Dir);
        if (bIdle && Bot->Move.Facing == Dir) {
            React(*this, Bot, Side, T, Level);
            PullThinkTo(Bot, Bot->BotReactAt);
            if (T >= Bot->BotReactAt) BotSwing(Bot);
        }
        return;
    }

    // Tiles the ready enemies can strike at once (A) or after a turn (B).
    // Lists, not sets: a handful of tiles, read by Contains and by marking, where repeats do no harm.
    TArray<FIntPoint>& A = BotScratch.StrikeTiles;
    TArray<FIntPoint>& B = BotScratch.TurnTiles;
    A.clear();
    B.clear();
    for (const AJIPenguin* E : S.UpFoes) {
        if (E->NextHitAt - T > ReadyWithin) continue;
        A.Add(FrontOf(E));
        for (const FIntPoint& D : JIDirDeltas) B.Add(E->Tile + D);
    }
    const TArray<FIntPoint>* ThawAvoid = L.bAvoidOnThaw ? &B : nullptr;

    // Thaw: the tile beside a frozen mate that the bot reaches with the most time to spare before
    // any enemy can strike there.
    AJIPenguin* ThawMate = nullptr;
    FIntPoint ThawTile = JINoTile;
    if (!S.FrozenMates.IsEmpty()) {
        // The steps to each thaw tile, the bot's and the enemies', are searched toward that tile;
        // one grid of the tiles nobody may enter serves every search of the choice, made for the
        // first search that reads it.
        TJITileGrid<bool>* ShutGrid = nullptr;
        const auto Shut = [&]() -> TJITileGrid<bool>& {
            if (!ShutGrid) ShutGrid = &BotReachShut(Bot->Tile);
            return *ShutGrid;
        };
        const int32 MyReach = FMath::Min(MyThawSearch, L.ThawReach);
        float BestScore = 0.f;
        // The one goal of each enemy's search, in an array the searches share.
        TArray<FIntPoint>& Goal = BotScratch.ThawGoal;
        Goal.assign(1, JINoTile);
        const TArray<FIntPoint> None;
        // The bot's steps to the four tiles beside a mate come from one search.
        TArray<FIntPoint>& Around = BotScratch.ThawAround;
        Around.assign(4, JINoTile);
        TArray<int32>& MyStepsTo = BotScratch.ThawSteps;
        // In a grid that no walk leaves, the searches run in flat arrays over it and read whether a
        // tile may be entered from a pass grid of it; they give the same steps as BotStepsToAny.
        AJIWorld* Arena = GetArenaWorld();
        const int32 Zone = Arena->ZoneOf(Bot->Tile);
        const bool bFlat = Zone >= 0 && BotScratch.Kinds.KeepsToGrids(*Arena);
        FJIGridSteps& Grid = BotScratch.ThawGrid;
        if (bFlat) Grid.Reset(BotReachPass(Bot->Tile));
        int32 Beside[4];
        for (AJIPenguin* Mate : S.FrozenMates) {
            for (int32 K = 0; K < 4; ++K) Around[K] = Mate->Tile + JIDirDeltas[K];
            if (bFlat) {
                Grid.StepsBeside(Bot->Tile, Mate->Tile, MyReach, false, Beside);
                MyStepsTo.assign(Beside, Beside + 4);
            } else {
                BotStepsToAny(Bot, MyReach, Around, None, &Shut(), nullptr, nullptr, &MyStepsTo);
            }
            for (int32 K = 0; K < 4; ++K) {
                const FIntPoint Tile = Around[K];
                Goal[0] = Tile;
                const int32 MySteps = MyStepsTo[K];
                if (MySteps < 0) continue;
                const float MyTime = FMath::Max(Bot->MoveEndAt - T, 0.f) + StepTime * MySteps + 0.25f;
                // Whether the tile would win with this enemy time; a lower one never makes it win.
                const auto Wins = [&](float FoeTime) {
                    const float Slack = FoeTime - MyTime - L.ThawMargin;
                    return Slack >= L.LeastThawSlack && (!ThawMate || Slack - 0.1f * MySteps > BestScore);
                };
                const auto EnemyTime = [&](const AJIPenguin* E, int32 Reach) {
                    return FMath::Max(FMath::Max(E->MoveEndAt - T, 0.f) + StepTime * Reach, E->NextHitAt - T);
                };
                float FoeTime = 1e9f;
                for (int32 I = 0; I < S.UpFoes.Num() && Wins(FoeTime); ++I) {
                    AJIPenguin* E = S.UpFoes[I];
                    int32 Reach = 0;
                    if (TileDistance(E->Tile, Bot->Tile) > FoeThawRadius) {
                        Reach = FMath::Max(TileDistance(E->Tile, Tile) - 1, 0);
                    } else if (TileDistance(E->Tile, Tile) != 1) {
                        // No walk is shorter than the distance: an enemy that cannot beat the time
                        // so far even then leaves the least as it is, unsearched.
                        int32 Least = 99;
                        for (const FIntPoint& Step : JIDirDeltas)
                            Least = FMath::Min(Least, TileDistance(E->Tile, Tile + Step));
                        if (EnemyTime(E, Least) >= FoeTime) continue;
                        const int32 FoeSteps =
                            bFlat && Grid.Holds(E->Tile)
                                ? Grid.StepsBeside(E->Tile, Tile, FoeThawSearch, true, Beside)
                                : BotStepsToAny(E, FoeThawSearch, None, Goal, &Shut());
                        Reach = FoeSteps >= 0 ? FoeSteps : 99;
                    }
                    FoeTime = FMath::Min(FoeTime, EnemyTime(E, Reach));
                }
                const float Slack = FoeTime - MyTime - L.ThawMargin;
                const float Score = Slack - 0.1f * MySteps;
                if (Slack >= L.LeastThawSlack && (!ThawMate || Score > BestScore)) {
                    ThawMate = Mate;
                    ThawTile = Tile;
                    BestScore = Score;
                }
            }
        }
    }
    if (ThawMate) {
        if (Bot->Tile == ThawTile) {
            const EJIDir Dir = DirBetween(ThawTile, ThawMate->Tile);
            if (Bot->Move.Facing != Dir) {
                BotFace(Bot, Dir);
                Bot->BotActAt = T + L.ThawSwingDelay.Draw();
            }
            ReleaseBotKey(Bot);
            PullThinkTo(Bot, Bot->BotActAt);
            if (IsIdle(Bot, T) && Bot->Move.Facing == Dir && T >= Bot->BotActAt &&
                T >= Bot->NextHitAt - EarlyHit) {
                CountEvent("thaw-swing");
                BotSwing(Bot);
            }
            return;
        }
        TArray<FIntPoint>& Goal = BotScratch.OneGoal;
        Goal.assign(1, ThawTile);
        if (!BotMoveTo(Bot, Goal, ThawAvoid) && ThawAvoid) BotMoveTo(Bot, Goal);
        Bot->BotActAt = T + L.ThawSwingDelay.Draw();
        return;
    }

    // The target: near, busy or threatening the bot's frozen mates, not covered by its own mates.
    AJIPenguin* Target = nullptr;
    int32 BestScore = INT_MIN;
    int32 NearestFoe = INT_MAX;
    for (AJIPenguin* Z : S.UpFoes) {
        const int32 Away = TileDistance(Z->Tile, Bot->Tile);
        NearestFoe = FMath::Min(NearestFoe, Away);
        int32 Score = -Away;
        if (IsIdle(Z, T) &&
            S.FrozenFoes.ContainsByPredicate([&](const AJIPenguin* F) { return F->Tile == FrontOf(Z); }))
            Score += 6;  // about to thaw its mate
        if (Z->NextHitAt - T > 0.25f) Score += 2;
        if (S.FrozenMates.ContainsByPredicate(
                [&](const AJIPenguin* M) { return TileDistance(M->Tile, Z->Tile) <= 3; }))
            Score += 3;
        for (const AJIPenguin* O : S.UpFoes)
            if (O != Z && TileDistance(O->Tile, Z->Tile) <= 2) Score -= 2;
        if (Score > BestScore) {
            Target = Z;
            BestScore = Score;
        }
    }

    // With the enemies far off and play still lively: go to a frozen mate, or guard a frozen enemy.
    if (NearestFoe > 5 && Level > 0 && T - LastFreezeAt <= QuietFor) {
        AJIPenguin* Mate = Nearest(S.FrozenMates, Bot->Tile, [&](const AJIPenguin* M) {
            return TileDistance(M->Tile, Bot->Tile) <= L.ThawReach;
        });
        if (Mate && TileDistance(Mate->Tile, Bot->Tile) > 2 &&
            BotMoveTo(Bot, RingAround(Mate->Tile, BotScratch.ChaseGoals), &B))
            return;
        if (S.UpFoes.Num() < S.UpMates && !S.FrozenFoes.IsEmpty() && NearestFoe > 8 &&
            BotGuard(Bot, S.FrozenFoes, S.UpFoes, &B)) {
            CountEvent("guard-think");
            return;
        }
    }
    BotChase(Bot, Target, S.UpFoes, A, B);
}

void AJIGameMode::BotChase(AJIPenguin* Bot, AJIPenguin* Target, const TArray<AJIPenguin*>& Enemies,
                           const TArray<FIntPoint>& A, const TArray<FIntPoint>& B) {
    const int32 Level = BotLevel();
    const FBrainLevel& L = Levels[Level];
    if (Level == 0) {
        BotMoveTo(Bot, Beside(Target->Tile, BotScratch.ChaseGoals));  // rush
        return;
    }
    const float T = Now();
    const int32 D = TileDistance(Bot->Tile, Target->Tile);
    if (Bot->BotStandoffFoe.Get() != Target || D > 4) {
        Bot->BotStandoffFoe = Target;
        Bot->BotStandoffSince = T;
    }
    const float Standoff = T - Bot->BotStandoffSince;
    const auto BesideTarget = [&](FIntPoint Tile) { return TileDistance(Tile, Target->Tile) == 1; };

    if (D < 3) {
        ReleaseBotKey(Bot);
        if (!IsIdle(Bot, T)) return;

        // The safest tile beside the target that the bot can step onto.
        FIntPoint Best = Bot->Tile;
        int32 BestThreat = 3;
        for (const EJIDir Dir : JIAllDirs) {
            const FIntPoint Next = Bot->Tile + DirDelta(Dir);
            if (!BesideTarget(Next) || !CanEnterTile(Bot, Next)) continue;
            const float Arrive = T + (Dir == Bot->Move.Facing ? 0.3f : 0.39f) +
                                 (Next + DirDelta(Dir) == Target->Tile ? 0.f : 0.05f);
            const int32 Threat = ThreatLevel(Next, Enemies, Arrive);
            if (Threat < BestThreat) {
                Best = Next;
                BestThreat = Threat;
            }
        }

        float K = L.StepInRate * Standoff + L.StepInBase;
        float Reckless = Standoff > 8.f ? 0.03f : 0.f;
        if (T - LastFreezeAt > QuietFor) {
            K += 0.5f;
            Reckless = 0.08f;
        }
        const char* StepIn = nullptr;
        if (BestThreat == 0)
            StepIn = "step-in-safe";
        else if (BestThreat == 1 && FMath::RandUnit() < K)
            StepIn = "step-in-gamble";
        else if (BestThreat == 2 && FMath::RandUnit() < Reckless)
            StepIn = "step-in-reckless";
        if (StepIn) {
            Bot->BotCommitFoe = Target;
            Bot->BotCommitUntil = T + CommitStepIn;
            CountEvent(StepIn);
            BotStepTo(Bot, Best);
            return;
        }

        if (Best == Bot->Tile) {
            // Nothing beside the target is free: walk round to a tile from which one is.
            TArray<FIntPoint>& Goals = BotScratch.ChaseGoals;
            Goals.clear();
            for (const FIntPoint& Ring : Ring2) {
                const FIntPoint Tile = Target->Tile + Ring;
                if (Tile == Bot->Tile || !CanEnterTile(Bot, Tile)) continue;
                bool bOpening = false;
                for (const FIntPoint& D : JIDirDeltas)
                    if (!bOpening && BesideTarget(Tile + D) && CanEnterTile(Bot, Tile + D)) bOpening = true;
                if (bOpening) Goals.Add(Tile);
            }
            if (!Goals.IsEmpty() && BotMoveTo(Bot, Goals, &B)) {
                CountEvent("go-round");
                return;
            }
        }

        if (T >= Bot->BotNextFeintAt) {
            Bot->BotNextFeintAt = T + L.FeintGap.Draw();
            FIntPoint Feints[4];
            int32 NumFeints = 0;
            for (const FIntPoint& D : JIDirDeltas) {
                const FIntPoint Next = Bot->Tile + D;
                const int32 Gap = TileDistance(Next, Target->Tile);
                if ((Gap == 2 || Gap == 3) && CanEnterTile(Bot, Next) && !B.Contains(Next) &&
                    !IsBombDanger(Next, 1.9f))
                    Feints[NumFeints++] = Next;
            }
            if (NumFeints > 0) {
                CountEvent("feint");
                BotStepTo(
                    Bot,
                    Feints[FMath::Min(static_cast<int32>(NumFeints * FMath::RandUnit()), NumFeints - 1)]);
                return;
            }
        }

        // Face the tile the target would step onto, else the best step-in tile, else the target.
        FIntPoint Watch = Best == Bot->Tile ? Target->Tile : Best;
        const FIntPoint TargetStep = FrontOf(Target);
        if (TileDistance(TargetStep, Bot->Tile) == 1) Watch = TargetStep;
        BotFace(Bot, DirBetween(Bot->Tile, Watch));
        return;
    }

    // Dash in: the target exactly three tiles straight ahead, the landing free and safe.
    const FIntPoint Step = DirDelta(Bot->Move.Facing);
    if (L.bDashIn && D == 3 && IsIdle(Bot, T) && T >= Bot->DashReadyAt &&
        DirBetween(Bot->Tile, Target->Tile) == Bot->Move.Facing && Target->Tile == Bot->Tile + Step * 3) {
        const FIntPoint Over = Bot->Tile + Step;
        const FIntPoint Landing = Bot->Tile + Step * 2;
        const bool bOverFree = IsDashPassableKind(TileKind(Over)) &&
                               !GetWorld()->GetActorsOfClass<AJIPenguin>().ContainsByPredicate(
                                   [&](const AJIPenguin* P) { return !P->bAway && P->Tile == Over; });
        if (bOverFree && CanEnterTile(Bot, Landing) && ThreatLevel(Landing, Enemies, T + 0.29f) == 0) {
            Bot->BotCommitFoe = Target;
            ReleaseBotKey(Bot);
            Bot->BotCommitUntil = T + CommitDashIn;
            CountEvent("dash-in");
            HandleDash(Bot);
            return;
        }
    }

    // Approach to two tiles off, keeping out of the ready enemies' reach where possible.
    const TArray<FIntPoint>& Goals = RingAround(Target->Tile, BotScratch.ChaseGoals);
    if (!BotMoveTo(Bot, Goals, &B)) BotMoveTo(Bot, Goals, &A);
}

void AJIGameMode::BotBrainOld(AJIPenguin* Bot) {
    const float T = Now();
    const int32 Level = BotLevel();
    const FBrainLevel& L = Levels[Level];
    TArray<AJIPenguin*> FrozenMates;
    TArray<AJIPenguin*> UpFoes;
    for (const TWeakObjectPtr<AJIPenguin>& Weak : MatchPenguins) {
        AJIPenguin* P = Weak.Get();
        if (!P || P == Bot) continue;
        if (P->Team == Bot->Team && P->bFrozen) FrozenMates.Add(P);
        if (P->Team != Bot->Team && !P->bFrozen) UpFoes.Add(P);
    }
    const auto Any = [](const AJIPenguin*) { return true; };
    AJIPenguin* Mate = Nearest(FrozenMates, Bot->Tile, Any);
    AJIPenguin* Target = Mate;
    if (!Mate || TileDistance(Mate->Tile, Bot->Tile) > L.OldMateReach ||
        (L.OldEnemyFirstChance > 0.f && FMath::RandUnit() < L.OldEnemyFirstChance)) {
        AJIPenguin* Foe = Nearest(UpFoes, Bot->Tile, Any);
        if (Foe && (!Mate || TileDistance(Foe->Tile, Bot->Tile) == 1)) Target = Foe;
    }
    if (!Target) {
        ReleaseBotKey(Bot);
        return;
    }
    if (TileDistance(Target->Tile, Bot->Tile) == 1) {
        const EJIDir Dir = DirBetween(Bot->Tile, Target->Tile);
        ReleaseBotKey(Bot);
        if (Dir != Bot->Move.Facing) {
            BotFace(Bot, Dir);
            Bot->BotActAt = T + L.OldTurnWait.Draw();
        } else if (T >= Bot->BotActAt) {
            if (Level > 0 || FMath::RandUnit() < 0.65f) {
                HandleHit(Bot);  // thaws the mate or freezes the enemy
            } else {
                Bot->BotActAt = T + 0.6f;
                Bot->Swing();  // a miss
            }
        }
        return;
    }
    BotMoveTo(Bot, Beside(Target->Tile, BotScratch.ChaseGoals));
    Bot->BotActAt = T + L.OldWalkWait.Draw();
}
