/*
 * Answers questions about one bomb's blast from the arguments alone, keeping no state between
 * calls.
 */
#include "game/match/JIBlastRules.h"

namespace JIBlastRules {

TArray<FIntPoint> BlastTiles(FIntPoint Centre, int32 Range, const FTileKindLookup& KindOf) {
    TArray<FIntPoint> Tiles;
    AppendBlastTiles(Centre, Range, KindOf, Tiles);
    return Tiles;
}

bool SparesForTeam(EJITeam VictimTeam, bool bVictimIsPlacer, EJITeam BombTeam) {
    return !bVictimIsPlacer && BombTeam != EJITeam::None && VictimTeam == BombTeam;
}

bool CreditsPlacer(bool bPlacerExists, EJITeam PlacerTeam, EJITeam VictimTeam) {
    // Two None teams count as equal here, so unlike in SparesForTeam, None gets no special case
    // and earns no credit.
    return bPlacerExists && PlacerTeam != VictimTeam;
}

FString CauseText(uint8 Source, const FString* PlacerName) {
    // Checked first, so Source 1 ignores any PlacerName passed with it.
    if (Source == 1) return "the leopard's bomb";
    if (PlacerName) return FString::Printf("%s's bomb", **PlacerName);
    return "a cannon bomb";
}

}  // namespace JIBlastRules
