// The arena rules that the penguin's and the leopard's server moves ask: may a penguin enter a
// tile, may a dash pass over one, what happens on arrival, the hit and the ice tackle. They belong
// to the game mode on the host; the movers reach them only through this interface, so their move
// code does not depend on how the match rules are put together.
#pragma once

#include "game/module/JITypes.h"

class AJILeopard;
class AJIPenguin;
class UWorld;

class IJIMoveRules {
public:
    virtual ~IJIMoveRules() = default;
    virtual bool CanEnterTile(AJIPenguin* Penguin, FIntPoint Tile) = 0;
    virtual bool CanDashOverTile(FIntPoint Tile) = 0;
    // Told at the start of every move that is not a turn, after Tile became the destination.
    virtual void OnPenguinEnteredTile(AJIPenguin* Penguin) = 0;
    virtual void HandleHit(AJIPenguin* Penguin) = 0;
    // A slide on ice was stopped by the next cell.
    virtual void SnowTackle(AJIPenguin* Slider, FIntPoint Cell, EJIDir Dir) = 0;
    // The leopard arrived on a cell: it may take a landed pickup there.
    virtual void LeopardTakePickup(AJILeopard* Leopard) {}
};

namespace JIMoveRules {
// The rules of a world: a set override, else its game mode when that implements them, else none.
IJIMoveRules* Find(UWorld* World);
// Replaces the rules of one world (null restores the game mode's); the world does not own them.
void SetOverride(UWorld* World, IJIMoveRules* Rules);
}  // namespace JIMoveRules
