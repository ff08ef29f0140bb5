/*
 * Keeps a flat, row-by-row copy of the map's tile kinds, so that a bot search can read a tile
 * without a map lookup. The inline Get in the header answers from the copy and falls through to
 * GetOther, which has Index rebuild it once the map object, its change count or its revision
 * differs from what was noted. KeepsToGrids caches its own verdict under separate stamps, so a
 * mere change of kind does not make it walk the entries again.
 */
#include "game/match/JIBotTileKinds.h"

#include "game/arena/JITileMap.h"

void FJIBotTileKinds::Index(const FJITileMap& InMap) {
    // The box is worked out only for another map object; a later change of the same map recopies
    // the kinds into the old box.
    if (Map != &InMap) {
        Map = &InMap;
        Box = {InMap.Zones.Origin[0], InMap.Zones.Origin[0]};
        for (int32 G = 0; G < NumArenaGrids; ++G) {
            const FIntPoint Origin = InMap.Zones.Origin[G];
            const FIntPoint Last = Origin + InMap.Zones.Size[G] - FIntPoint(1, 1);
            Box.Min = {FMath::Min(Box.Min.X, Origin.X), FMath::Min(Box.Min.Y, Origin.Y)};
            Box.Max = {FMath::Max(Box.Max.X, Last.X), FMath::Max(Box.Max.Y, Last.Y)};
        }
        Width = Box.Max.X - Box.Min.X + 1;
        Height = Box.Max.Y - Box.Min.Y + 1;
    }
    Kinds.assign(static_cast<size_t>(Width) * static_cast<size_t>(Height), EJITileKind::None);
    for (const auto& Pair : InMap.TileKinds) {
        const FIntPoint Rel = Pair.Key - Box.Min;
        // Without this test a key right of the box would land in the next row, and one below it
        // past the end of the array.
        if (Rel.X >= 0 && Rel.Y >= 0 && Rel.X < Width && Pair.Key.Y <= Box.Max.Y)
            Kinds[static_cast<size_t>(Rel.Y * Width + Rel.X)] = Pair.Value;
    }
    // Runs after the kinds are copied, so a raised wall overrides the kind stored for its tile.
    for (const FIntPoint& Wall : InMap.DuelWallTiles) {
        const FIntPoint Rel = Wall - Box.Min;
        if (Rel.X >= 0 && Rel.Y >= 0 && Rel.X < Width && Wall.Y <= Box.Max.Y)
            Kinds[static_cast<size_t>(Rel.Y * Width + Rel.X)] = EJITileKind::Solid;
    }
    Copied = InMap.TileKinds.ChangeCount();
    CopiedRevision = InMap.Revision;
}

EJITileKind FJIBotTileKinds::GetOther(const FJITileMap& InMap, FIntPoint Tile) {
    if (&InMap != Map || InMap.TileKinds.ChangeCount() != Copied || InMap.Revision != CopiedRevision)
        Index(InMap);
    const FIntPoint Rel = Tile - Box.Min;
    if (Rel.X < 0 || Rel.Y < 0 || Rel.X >= Width || Tile.Y > Box.Max.Y) return InMap.GetTileKind(Tile);
    return Kinds[static_cast<size_t>(Rel.Y * Width + Rel.X)];
}

bool FJIBotTileKinds::KeepsToGrids(const FJITileMap& InMap) {
    if (ClosedMap == &InMap && ClosedEntries == InMap.TileKinds.Num() &&
        ClosedRevision == InMap.EntryRevision)
        return bClosed;
    ClosedMap = &InMap;
    ClosedEntries = InMap.TileKinds.Num();
    ClosedRevision = InMap.EntryRevision;
    bClosed = true;
    for (int32 A = 0; A < NumArenaGrids && bClosed; ++A) {
        const FIntPoint MinA = InMap.Zones.Origin[A];
        const FIntPoint MaxA = MinA + InMap.Zones.Size[A];  // one past the last tile
        for (int32 B = A + 1; B < NumArenaGrids && bClosed; ++B) {
            // Max is exclusive and the comparison strict: a grid on columns 0 to 3 has a Max of 4,
            // so a neighbour starting at 4 touches it and fails, while one starting at 5 passes.
            const FIntPoint MinB = InMap.Zones.Origin[B];
            const FIntPoint MaxB = MinB + InMap.Zones.Size[B];
            // Apart when a gap of a tile or more lies between them on one axis.
            bClosed = MaxA.X < MinB.X || MaxB.X < MinA.X || MaxA.Y < MinB.Y || MaxB.Y < MinA.Y;
        }
    }
    for (const auto& Pair : InMap.TileKinds)
        if (bClosed && InMap.ZoneOf(Pair.Key) < 0) bClosed = false;
    return bClosed;
}
