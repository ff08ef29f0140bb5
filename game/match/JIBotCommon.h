// Small helpers that the map brains of the bots share (host only).
#pragma once

#include "game/characters/JIPenguin.h"

namespace JIBot {

// A bot stops by letting go of its direction key.
inline void ReleaseKey(AJIPenguin* Bot) { Bot->bKeyHeld = false; }

inline bool IsIdle(const AJIPenguin* Bot, float Now) { return Now >= Bot->MoveEndAt; }

inline bool Faces(const AJIPenguin* Bot, EJIDir Dir) { return Bot->Move.Facing == Dir; }

// A penguin of the other team that is neither frozen nor away.
inline bool IsUnfrozenEnemy(const AJIPenguin* P, const AJIPenguin* Bot) {
    return P && P != Bot && P->Team != Bot->Team && !P->bFrozen && !P->bAway;
}

// The other team's match penguins that are neither frozen nor away, in list order.
inline TArray<AJIPenguin*> UnfrozenEnemies(const TArray<TWeakObjectPtr<AJIPenguin>>& Penguins,
                                           const AJIPenguin* Bot) {
    TArray<AJIPenguin*> Out;
    Out.reserve(Penguins.size());
    for (const TWeakObjectPtr<AJIPenguin>& Weak : Penguins)
        if (AJIPenguin* P = Weak.Get(); IsUnfrozenEnemy(P, Bot)) Out.Add(P);
    return Out;
}

}  // namespace JIBot
