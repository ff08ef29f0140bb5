// Arena rules for penguin tests: a tile may be entered when the arena calls it walkable and no
// listed mover holds it; calls that matter to a test are counted.
#pragma once

#include "game/arena/JIWorld.h"
#include "game/characters/JIMoveRules.h"

class FStubMoveRules : public IJIMoveRules {
public:
    AJIWorld* Arena = nullptr;
    TSet<FIntPoint> Occupied;
    int32 Entered = 0;
    int32 Hits = 0;
    TArray<FIntPoint> Tackles;

    bool CanEnterTile(AJIPenguin*, FIntPoint T) override {
        return IsWalkableKind(Arena->GetTileKind(T)) && !Occupied.Contains(T);
    }
    bool CanDashOverTile(FIntPoint T) override { return IsDashPassableKind(Arena->GetTileKind(T)); }
    void OnPenguinEnteredTile(AJIPenguin*) override { ++Entered; }
    void HandleHit(AJIPenguin*) override { ++Hits; }
    void SnowTackle(AJIPenguin*, FIntPoint Cell, EJIDir) override { Tackles.Add(Cell); }
};
