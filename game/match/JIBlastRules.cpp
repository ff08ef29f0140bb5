#include "game/match/JIBlastRules.h"

namespace JIBlastRules {

TArray<FIntPoint> BlastTiles(FIntPoint Centre, int32 Range, const FTileKindLookup& KindOf) {
    TArray<FIntPoint> Tiles;
    Tiles.Add(Centre);
    for (const EJIDir Dir : JIAllDirs) {
        const FIntPoint Step = DirDelta(Dir);
        for (int32 I = 1; I <= Range; ++I) {
            const FIntPoint Tile{Centre.X + Step.X * I, Centre.Y + Step.Y * I};
            const EJITileKind Kind = KindOf(Tile);
            if (IsBlastPassableKind(Kind)) {
                Tiles.Add(Tile);
                continue;
            }
            if (IsBlastBreakableKind(Kind)) Tiles.Add(Tile);
            break;
        }
    }
    return Tiles;
}

bool SparesForTeam(EJITeam VictimTeam, bool bVictimIsPlacer, EJITeam BombTeam) {
    return !bVictimIsPlacer && BombTeam != EJITeam::None && VictimTeam == BombTeam;
}

bool CreditsPlacer(bool bPlacerExists, EJITeam PlacerTeam, EJITeam VictimTeam) {
    return bPlacerExists && PlacerTeam != VictimTeam;
}

FString CauseText(uint8 Source, const FString* PlacerName) {
    if (Source == 1) return "the leopard's bomb";
    if (PlacerName) return FString::Printf("%s's bomb", **PlacerName);
    return "a cannon bomb";
}

}  // namespace JIBlastRules
