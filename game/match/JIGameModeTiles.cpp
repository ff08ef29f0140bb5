// Which tile a penguin may enter or dash over, and which cell is free for a mover.
#include "engine/world/World.h"
#include "game/arena/JIGameState.h"
#include "game/arena/JIWorld.h"
#include "game/characters/JILeopard.h"
#include "game/characters/JIPenguin.h"
#include "game/match/JIGameMode.h"

EJITileKind AJIGameMode::TileKind(FIntPoint Tile) const {
    const AJIWorld* W = GetArenaWorld();
    // Through the bots' index of the map: the same kind, from fewer lines than the hash map.
    return W ? BotScratch.Kinds.Get(*W, Tile) : EJITileKind::None;
}

bool AJIGameMode::HasBombAt(FIntPoint Tile) const {
    return Bombs.ContainsByPredicate([&](const FJIBombRecord& B) { return B.bPlaced && B.Tile == Tile; });
}

bool AJIGameMode::CanEnterTile(AJIPenguin* Penguin, FIntPoint Tile) {
    if (!IsWalkableKind(TileKind(Tile))) return false;
    // Away penguins count too: they stand off the map.
    for (const AJIPenguin* Other : GetWorld()->ActorsOf<AJIPenguin>())
        if (Other != Penguin && Other->Tile == Tile) return false;
    if (HasBombAt(Tile)) return false;
    return !LiveLeopardOnCell(Tile, nullptr);
}

bool AJIGameMode::CanDashOverTile(FIntPoint Tile) {
    if (!IsDashPassableKind(TileKind(Tile))) return false;
    for (const AJIPenguin* Other : GetWorld()->ActorsOf<AJIPenguin>())
        if (!Other->bAway && Other->Tile == Tile) return false;
    return true;
}

bool AJIGameMode::IsCellFree(FIntPoint Tile, const AActor* Mover) const {
    return IsCellFree(Tile, Mover, nullptr);
}

bool AJIGameMode::IsCellFree(FIntPoint Tile, const AActor* Mover, const TArray<AJIPenguin*>* Penguins) const {
    if (!IsWalkableKind(TileKind(Tile)) || HasBombAt(Tile)) return false;
    const auto Takes = [&](const AJIPenguin* Other) {
        return Other != Mover && !Other->bAway && Other->Tile == Tile;
    };
    if (Penguins) {
        for (const AJIPenguin* Other : *Penguins)
            if (Takes(Other)) return false;
    } else {
        for (const AJIPenguin* Other : GetWorld()->ActorsOf<AJIPenguin>())
            if (Takes(Other)) return false;
    }
    return !LiveLeopardOnCell(Tile, Mover);
}

AJILeopard* AJIGameMode::GetLiveLeopard() const {
    AJILeopard* L = Leopard.Get();
    return L && !L->bDead ? L : nullptr;
}

bool AJIGameMode::LiveLeopardOnCell(FIntPoint Tile, const AActor* Mover) const {
    const AJILeopard* L = GetLiveLeopard();
    return L && L != Mover && L->Tile == Tile;
}

bool AJIGameMode::LeopardOccupiesCell(const AJILeopard* InLeopard, FIntPoint Tile, float InNow) const {
    if (!InLeopard || InLeopard->bDead) return false;
    if (InLeopard->Tile == Tile) return true;
    // Still on the cell it leaves during the first half of a move.
    return InLeopard->Move.From == Tile && InNow < InLeopard->MoveEndAt &&
           InLeopard->MoveEndAt - InNow > InLeopard->Move.Duration * 0.5f;
}
