// The "Snowball Fort" brain of the bots: out of an avalanche lane, sidestep balls, finish and chase
// knocked-down enemies, throw along a line, smash snowmen and scoop; everything else is freeze tag.
#include "engine/core/Random.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JIPenguin.h"
#include "game/match/JIBotCommon.h"
#include "game/match/JIGameMode.h"

using namespace JIBot;

namespace {

constexpr int32 LaneEscapeColumns = 3;
constexpr int32 LaneEscapeRows = 1;
constexpr int32 DodgeLookAhead = 6;
constexpr float DodgeChance[3] = {0.15f, 0.45f, 0.75f};
constexpr float GiantDodgeChance = 0.9f;
constexpr int32 FallenReach = 4;
// The bot means to arrive this long before a knocked-down enemy gets up.
constexpr float FallenSpare = 0.15f;
constexpr int32 ThrowRange = 8;
constexpr int32 GiantThrowRange = 20;
constexpr int32 CrowdedDistance = 2;
constexpr float ScoopChance[3] = {0.3f, 0.7f, 0.7f};

bool IsDown(const AJIPenguin* P, float Now) { return Now < P->KnockedUntil; }

// How many tiles ahead of the ball the tile lies on its line, or 0 when it is not ahead on the line.
int32 TilesAheadOfBall(const FJISnowball& Ball, FIntPoint Tile) {
    const FIntPoint D = DirDelta(Ball.Dir);
    const FIntPoint Off = Tile - Ball.Cell;
    const int32 Across = D.X != 0 ? Off.Y : Off.X;
    const int32 Ahead = Off.X * D.X + Off.Y * D.Y;
    return Across == 0 && Ahead > 0 ? Ahead : 0;
}

}  // namespace

void AJIGameMode::BotSnowBrain(AJIPenguin* Bot) {
    AJIGameState* GS = GetJIGameState();
    AJIWorld* Arena = GetArenaWorld();
    if (!GS || !Arena) return;
    const float T = Now();
    const int32 Level = BotLevel();
    const bool bIdle = IsIdle(Bot, T);

    if (AvalancheLane.Contains(Bot->Tile)) {
        TArray<FIntPoint> Goals;
        for (int32 I = -LaneEscapeColumns; I <= LaneEscapeColumns; ++I)
            for (int32 J = -LaneEscapeRows; J <= LaneEscapeRows; ++J) {
                const FIntPoint Tile{Bot->Tile.X + I, Bot->Tile.Y + J};
                if (!AvalancheLane.Contains(Tile) && IsWalkableKind(Arena->GetTileKind(Tile)))
                    Goals.Add(Tile);
            }
        if (!Goals.IsEmpty() && BotMoveTo(Bot, Goals)) return;
    }

    // Each enemy ball is judged once: a failed roll is not tried again for it.
    if (bIdle) {
        for (int32 I = 0; I < Snowballs.Num(); ++I) {
            const FJISnowball& Ball = Snowballs[I];
            if (Ball.Team == Bot->Team || Ball.Id == Bot->BotDodgedBall) continue;
            const int32 Ahead = TilesAheadOfBall(Ball, Bot->Tile);
            if (Ahead < 1 || Ahead > DodgeLookAhead) continue;
            Bot->BotDodgedBall = Ball.Id;
            if (!FMath::RandChance(Ball.bGiant ? GiantDodgeChance : DodgeChance[Level])) continue;
            const FIntPoint D = DirDelta(Ball.Dir);
            TArray<FIntPoint> Sides;
            for (const FIntPoint Side : {FIntPoint{Bot->Tile.X - D.Y, Bot->Tile.Y - D.X},
                                         FIntPoint{Bot->Tile.X + D.Y, Bot->Tile.Y + D.X}})
                if (CanEnterTile(Bot, Side)) Sides.Add(Side);
            if (Sides.IsEmpty()) continue;
            // The step may start moves that change the list of balls; nothing of it is read after.
            if (BotStepTo(Bot, Sides[FMath::RandPick(Sides.Num())])) {
                CountEvent("snow-dodge");
                return;
            }
        }
    }

    const TArray<AJIPenguin*> Enemies = UnfrozenEnemies(MatchPenguins, Bot);
    for (AJIPenguin* Enemy : Enemies) {
        if (!IsDown(Enemy, T) || TileDistance(Enemy->Tile, Bot->Tile) != 1) continue;
        const EJIDir Toward = DirBetween(Bot->Tile, Enemy->Tile);
        if (Faces(Bot, Toward)) {
            ReleaseKey(Bot);
            if (T >= Bot->NextHitAt) BotSwing(Bot);
        } else {
            BotFace(Bot, Toward);
        }
        return;
    }

    bool bAnyDown = false;
    for (const AJIPenguin* Enemy : Enemies) bAnyDown |= IsDown(Enemy, T);
    if (bAnyDown) {
        const FJITileSteps& Reach = BotScratch.Reach;
        ReachableTiles(Bot, FallenReach, BotScratch.Reach);
        const float PerTile = Bot->WalkStep();
        TArray<FIntPoint> Goals;
        for (const AJIPenguin* Enemy : Enemies) {
            if (!IsDown(Enemy, T)) continue;
            for (const FIntPoint& D : JIDirDeltas) {
                const int32* Steps = Reach.Find(Enemy->Tile + D);
                if (Steps && Enemy->KnockedUntil - T + FallenSpare > PerTile * *Steps)
                    Goals.Add(Enemy->Tile + D);
            }
        }
        if (!Goals.IsEmpty() && BotMoveTo(Bot, Goals)) {
            CountEvent("snow-chase");
            return;
        }
    }

    if (Bot->Snowballs > 0 || Bot->bGiantBall) {
        const bool bGiant = Bot->bGiantBall;
        const int32 Range = bGiant ? GiantThrowRange : ThrowRange;
        AJIPenguin* Target = nullptr;
        EJIDir Line = Bot->Move.Facing;
        for (int32 Turn = 0; Turn < 4 && !Target; ++Turn) {
            Line = static_cast<EJIDir>((static_cast<uint8>(Bot->Move.Facing) + Turn) % 4);
            for (int32 Dist = 1; Dist <= Range; ++Dist) {
                const FIntPoint Tile = Bot->Tile + DirDelta(Line) * Dist;
                AJIPenguin* On = nullptr;
                for (const TWeakObjectPtr<AJIPenguin>& Weak : MatchPenguins)
                    if (AJIPenguin* P = Weak.Get(); P && P != Bot && P->Tile == Tile) On = P;
                // A frozen penguin stops an ordinary ball; a knocked-down enemy lets it fly over.
                if (On && On->bFrozen && !bGiant) break;
                if (On && !On->bFrozen && Enemies.Contains(On) && (bGiant || !IsDown(On, T))) {
                    Target = On;
                    break;
                }
                const EJITileKind Kind = Arena->GetTileKind(Tile);
                if (!IsWalkableKind(Kind) && !(bGiant && Kind == EJITileKind::Snowman)) break;
            }
        }
        if (!Target) {
            Bot->BotSnowAimFoe = nullptr;
            BotBrainNew(Bot);
            return;
        }
        if (Bot->BotSnowAimFoe != Target) {
            Bot->BotSnowAimFoe = Target;
            Bot->BotThrowAt = T + BotReactionDelay(Level);
        }
        if (T < Bot->BotThrowAt || !bIdle) {
            BotBrainNew(Bot);
            return;
        }
        if (!Faces(Bot, Line)) {
            BotFace(Bot, Line);
            return;
        }
        ReleaseKey(Bot);
        // Only a ball that left the hand counts: the key is refused during its cooldown.
        const uint8 Throws = Bot->ThrowCount;
        HandleSnowball(Bot);
        if (Bot->ThrowCount != Throws) CountEvent(bGiant ? "snow-giant" : "snow-throw");
        return;
    }

    if (!bIdle) {
        BotBrainNew(Bot);
        return;
    }
    for (const FIntPoint& D : JIDirDeltas) {
        const FIntPoint Tile = Bot->Tile + D;
        if (Arena->GetTileKind(Tile) != EJITileKind::Snowman) continue;
        const EJIDir Toward = DirBetween(Bot->Tile, Tile);
        if (!Faces(Bot, Toward)) {
            BotFace(Bot, Toward);
            return;
        }
        ReleaseKey(Bot);
        if (T >= Bot->NextHitAt) {
            BotSwing(Bot);
            // An easy bot's swing may miss: only a smashed snowman counts.
            if (Arena->GetTileKind(Tile) != EJITileKind::Snowman) CountEvent("snow-snowman");
        }
        return;
    }
    for (const AJIPenguin* Enemy : Enemies)
        if (TileDistance(Enemy->Tile, Bot->Tile) <= CrowdedDistance) {
            BotBrainNew(Bot);
            return;
        }
    if (Arena->GetTileKind(Bot->Tile) != EJITileKind::Ice && T >= Bot->NextSnowballAt &&
        FMath::RandChance(ScoopChance[Level])) {
        ReleaseKey(Bot);
        const uint8 Scoops = Bot->ScoopCount;
        HandleSnowball(Bot);
        if (Bot->ScoopCount != Scoops) CountEvent("snow-scoop");
        return;
    }
    BotBrainNew(Bot);
}
