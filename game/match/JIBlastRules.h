// Shape and targets of a bomb's blast, independent of the world that asks.
#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "game/module/JITileKind.h"
#include "game/module/JITypes.h"

namespace JIBlastRules {

inline constexpr float FuseSeconds = 2.0f;  // from placing to the explosion
inline constexpr float ChainDelay = 0.12f;  // a bomb on a blast goes off this much later at most
inline constexpr float SlideStep = 0.08f;   // a kicked bomb moves one tile this often

using FTileKindLookup = std::function<EJITileKind(FIntPoint)>;

// The centre first, then the arms Down, Left, Up, Right: an arm covers walkable tiles, covers the
// first breakable tile and ends there, and ends before anything else (no tile, low props, solid).
TArray<FIntPoint> BlastTiles(FIntPoint Centre, int32 Range, const FTileKindLookup& KindOf);

// BlastTiles appended to Out, for callers that gather the blasts of many bombs in one array.
template <typename FKindOf>
void AppendBlastTiles(FIntPoint Centre, int32 Range, const FKindOf& KindOf, TArray<FIntPoint>& Out) {
    Out.Add(Centre);
    for (const EJIDir Dir : JIAllDirs) {
        const FIntPoint Step = DirDelta(Dir);
        for (int32 I = 1; I <= Range; ++I) {
            const FIntPoint Tile{Centre.X + Step.X * I, Centre.Y + Step.Y * I};
            const EJITileKind Kind = KindOf(Tile);
            if (IsBlastPassableKind(Kind)) {
                Out.Add(Tile);
                continue;
            }
            if (IsBlastBreakableKind(Kind)) Out.Add(Tile);
            break;
        }
    }
}

// A blast spares the bomb team's members, never the placer; a bomb of team None spares nobody.
bool SparesForTeam(EJITeam VictimTeam, bool bVictimIsPlacer, EJITeam BombTeam);

// Who a freeze by this bomb is credited to: the placer when it is still here and on another team.
bool CreditsPlacer(bool bPlacerExists, EJITeam PlacerTeam, EJITeam VictimTeam);

// The cause in "%s was frozen by %s.": Source 1 is the leopard; a bomb whose placer is gone reads
// as a cannon bomb.
FString CauseText(uint8 Source, const FString* PlacerName);

}  // namespace JIBlastRules
