/*
 * Turns the letter grids into one tile map for the lobby (grid 0) and the arenas (arena A is grid
 * A + 1), and answers what stands on a tile. The constructor sets the zones, parses the grids, and
 * then derives centres and duel rings from the result. PristineKinds keeps the parsed state, from
 * which ApplyDestroyedTiles rebuilds the live kinds on each call. Duel walls are a separate set
 * laid over the map, so they never alter the kinds beneath. Both of these updates raise Revision.
 */
#include "game/arena/JITileMap.h"

namespace {

// Where each grid lies in the common tile map: stacked along Y with gaps, Cannon Cove two columns
// in, so that no two grids share a tile.
constexpr FIntPoint ZoneOrigins[NumArenaGrids] = {{0, 0},   {0, 40},  {2, 80},  {0, 120},
                                                  {0, 160}, {0, 192}, {0, 228}, {0, 264}};

// Bomb Bay small, medium and large: their arena index and the bomb limit a pickup raises to.
struct FBombBayArena {
    // Index into Layouts, one less than the grid index.
    int32 Arena;
    int32 MaxBombs;
};
// The two numbers of a row are equal here but independent: one picks the layout, the other is its
// limit.
constexpr FBombBayArena BombBayArenas[] = {{3, 3}, {4, 4}, {5, 5}};

// Hat pads up to this column are the red side's, the rest the blue side's.
constexpr int32 LastRedHatColumn = 10;
// Lobby dots from this row down are spawn tiles; the dots around the pads are not.
constexpr int32 FirstLobbySpawnRow = 9;

// Table from ASCII code to tile kind, filled at compile time, so classifying a letter is a single
// array read.
struct FLetterKinds {
    EJITileKind Kind[128];
    constexpr FLetterKinds() : Kind() {
        // Has to come first, since the lines below overwrite single entries. 'R', 'B', 'd' and '@'
        // keep this value: they are walkable floor whose extra meaning is recorded by ParseGrid.
        for (EJITileKind& K : Kind) K = EJITileKind::Floor;  // any other character is floor
        Kind[uint8(' ')] = EJITileKind::None;
        Kind[uint8('r')] = EJITileKind::RedPad;
        Kind[uint8('u')] = EJITileKind::BluePad;
        Kind[uint8('h')] = EJITileKind::RedHatPad;  // blue beyond LastRedHatColumn
        Kind[uint8('M')] = EJITileKind::MapPad;
        for (char C : {'O', 'P'}) Kind[static_cast<uint8>(C)] = EJITileKind::LowPropA;
        for (char C : {'L', 'N', 'i'}) Kind[static_cast<uint8>(C)] = EJITileKind::LowPropB;
        for (char C : {'F', 'I', 'T', 't', 'W', 'k', 'K', 'C'})
            Kind[static_cast<uint8>(C)] = EJITileKind::Solid;
        Kind[uint8('S')] = EJITileKind::Snowman;
        Kind[uint8('o')] = EJITileKind::Ice;
        for (char C : {'X', 'x'}) Kind[static_cast<uint8>(C)] = EJITileKind::BreakableWall;
    }
};
constexpr FLetterKinds LetterKinds;

EJITileKind KindOfLetter(char C) {
    const uint8 Code = static_cast<uint8>(C);
    // The cast turns a negative char into a code of 128 or more, which becomes floor instead of
    // indexing outside the table.
    return Code < 128 ? LetterKinds.Kind[Code] : EJITileKind::Floor;
}

}  // namespace

FJITileMap::FJITileMap() {
    for (int32 G = 0; G < NumArenaGrids; ++G) {
        const TArray<FString>& Rows = GetArenaGrid(G);
        Zones.Origin[G] = ZoneOrigins[G];
        // The width is taken from the first row, so the rows of a grid need equal lengths.
        Zones.Size[G] = FIntPoint(Rows.IsEmpty() ? 0 : Rows[0].Len(), Rows.Num());
    }
    // Sized before parsing, because ParseGrid takes pointers to the elements.
    Layouts.SetNum(NumArenas);
    for (int32 G = 0; G < NumArenaGrids; ++G) ParseGrid(GetArenaGrid(G), Zones.Origin[G], G);
    // Taken once all grids are parsed and before any tile is destroyed.
    PristineKinds = TileKinds.AsMap();

    for (int32 A = 0; A < NumArenas; ++A) {
        FJIArenaLayout& L = Layouts[A];
        L.Origin = Zones.Origin[A + 1];
        L.Size = Zones.Size[A + 1];
        // Tile centres lie at tile coordinates times 100, so this is the midpoint between the
        // first and last tile. From origin X 0 with 15 columns it is 14 * 50 = 700, the centre of
        // column 7.
        L.Centre = FVector(L.Origin.X * 100.0 + (L.Size.X - 1) * 50.0,
                           L.Origin.Y * 100.0 + (L.Size.Y - 1) * 50.0, 0);
    }
    for (const FBombBayArena& B : BombBayArenas) {
        Layouts[B.Arena].MaxBombs = B.MaxBombs;
        // Needs the duel tiles collected by ParseGrid and the origin and size set in the loop
        // above.
        DeriveDuelRing(Layouts[B.Arena]);
    }
    LobbyCentre = FVector((Zones.Size[0].X - 1) * 50.0, (Zones.Size[0].Y - 1) * 50.0, 0);
}

void FJITileMap::ParseGrid(const TArray<FString>& Rows, FIntPoint Origin, int32 GridIndex) {
    // An empty grid adds no tiles, and its zone of size 0 never matches in ZoneOf.
    if (Rows.IsEmpty()) return;
    // Arena letters (spawns, cannons, duel tiles) only occur in arena grids.
    FJIArenaLayout* Layout = GridIndex >= 1 && GridIndex <= NumArenas ? &Layouts[GridIndex - 1] : nullptr;
    for (int32 I = 0; I < Rows.Num(); ++I) {
        const FString& Row = Rows[I];
        for (int32 J = 0; J < Row.Len(); ++J) {
            const char C = Row[J];
            // Columns run along X and rows along Y.
            const FIntPoint Tile(Origin.X + J, Origin.Y + I);
            EJITileKind Kind = KindOfLetter(C);
            switch (C) {
                case 'R':
                    if (Layout) Layout->RedSpawns.Add(Tile);
                    break;
                case 'B':
                    if (Layout) Layout->BlueSpawns.Add(Tile);
                    break;
                case 'C':
                    if (Layout) Layout->Cannons.Add(Tile);
                    break;
                case 'd':
                    if (Layout) Layout->DuelTiles.Add(Tile);
                    break;
                case '@':
                    if (Layout) {
                        // The leopard's tile is a duel tile as well; left out, it would count as
                        // part of the wall ring.
                        Layout->DuelTiles.Add(Tile);
                        Layout->LeopardTile = Tile;
                    }
                    break;
                case 'K':
                    RankBoardTile = Tile;
                    break;
                case 'M':
                    MapPads.Add(Tile);
                    break;
                case 'h':
                    // The same letter serves both sides: column 10 is still red, column 11 is blue
                    // and replaces the kind from the table. The order of adding fixes the index
                    // that HatPadIndex returns.
                    if (J <= LastRedHatColumn) {
                        RedHatPads.Add(Tile);
                    } else {
                        Kind = EJITileKind::BlueHatPad;
                        BlueHatPads.Add(Tile);
                    }
                    break;
                default:
                    break;
            }
            if (GridIndex == 0 && C == '.' && I >= FirstLobbySpawnRow) LobbySpawnTiles.Add(Tile);
            TileKinds.Add(Tile, Kind);
        }
    }
}

// The ring is made of the tiles that touch a duel tile, diagonals included, without being one. A 3
// by 3 duel area gives 16 ring tiles. The set merges tiles reached from several neighbours.
void FJITileMap::DeriveDuelRing(FJIArenaLayout& Layout) {
    Layout.bHasDuelRing = true;
    TSet<FIntPoint> Duel;
    for (const FIntPoint& T : Layout.DuelTiles) Duel.Add(T);
    TSet<FIntPoint> Ring;
    for (const FIntPoint& T : Layout.DuelTiles)
        for (int32 Dx = -1; Dx <= 1; ++Dx)
            for (int32 Dy = -1; Dy <= 1; ++Dy) {
                const FIntPoint N(T.X + Dx, T.Y + Dy);
                if (!Duel.Contains(N)) Ring.Add(N);
            }
    Layout.RingWallTiles = Ring.Array();
    // Sorted by row, then column, so the order does not depend on how the set stores its entries.
    Layout.RingWallTiles.Sort(
        [](const FIntPoint& A, const FIntPoint& B) { return A.Y != B.Y ? A.Y < B.Y : A.X < B.X; });
    // Leaves five columns out at each end: with origin 0 and width 21 the range is 5 to 15.
    Layout.HuntMinX = Layout.Origin.X + 5;
    Layout.HuntMaxX = Layout.Origin.X + Layout.Size.X - 6;
}

EJITileKind FJITileMap::GetTileKind(FIntPoint Tile) const {
    // A duel wall wins over whatever the map holds. The emptiness test saves the lookup while no
    // walls stand.
    if (!DuelWallTiles.IsEmpty() && DuelWallTiles.Contains(Tile)) return EJITileKind::Solid;
    const EJITileKind* Kind = TileKinds.Find(Tile);
    // A tile outside the grids reads as None, the same as a space inside one.
    return Kind ? *Kind : EJITileKind::None;
}

// Goes through GetTileKind, so a pad under a duel wall belongs to no team.
EJITeam FJITileMap::TeamOfTile(FIntPoint Tile) const {
    switch (GetTileKind(Tile)) {
        case EJITileKind::RedPad:
        case EJITileKind::RedHatPad:
            return EJITeam::Red;
        case EJITileKind::BluePad:
        case EJITileKind::BlueHatPad:
            return EJITeam::Blue;
        default:
            return EJITeam::None;
    }
}

// Both sides count from 0, so the index alone does not tell the side; TeamOfTile does. INDEX_NONE
// if the tile is in neither list.
int32 FJITileMap::HatPadIndex(FIntPoint Tile) const {
    const int32 Red = RedHatPads.Find(Tile);
    return Red != INDEX_NONE ? Red : BlueHatPads.Find(Tile);
}

int32 FJITileMap::MapPadIndex(FIntPoint Tile) const { return MapPads.Find(Tile); }

// A tile at Y 39 against an origin of 40 gives an offset that wraps to 4294967295 and fails the
// size test. Tiles in the gaps between grids return -1.
int32 FJITileMap::ZoneOf(FIntPoint Tile) const {
    // Unsigned offsets: one comparison per axis (a negative one reads as too large).
    for (int32 G = 0; G < NumArenaGrids; ++G)
        if (static_cast<uint32>(Tile.X) - static_cast<uint32>(Zones.Origin[G].X) <
                static_cast<uint32>(Zones.Size[G].X) &&
            static_cast<uint32>(Tile.Y) - static_cast<uint32>(Zones.Origin[G].Y) <
                static_cast<uint32>(Zones.Size[G].Y))
            return G;
    return -1;
}

void FJITileMap::ApplyDestroyedTiles(const TArray<FIntPoint>& Tiles) {
    ++Revision;
    // The live list holds the parsed entries in their order unless tiles were added to it since:
    // the parsed kinds then go back in place, and only another list is copied whole.
    bool bSameEntries = TileKinds.Num() == PristineKinds.Num();
    // Both maps are walked in step. The counts were compared first, so this iterator cannot run
    // past its end.
    auto Parsed = PristineKinds.begin();
    for (auto Live = TileKinds.begin(); bSameEntries && Live != TileKinds.end(); ++Live, ++Parsed) {
        bSameEntries = Live->Key == Parsed->Key;
        // Also written when the keys differ, which does not matter because the whole map is then
        // replaced below.
        Live->Value = Parsed->Value;
    }
    if (!bSameEntries) {
        TileKinds = PristineKinds;
        // Raised only when the entries are replaced, while Revision goes up on every call.
        ++EntryRevision;
    }
    // Applied after the reset, so Tiles must be the full list: a tile left out of it has its
    // parsed kind back. Tiles unknown to the map are ignored, not added.
    for (const FIntPoint& T : Tiles)
        if (EJITileKind* Kind = TileKinds.Find(T)) *Kind = EJITileKind::Floor;
}

void FJITileMap::SetDuelWallTiles(const TArray<FIntPoint>& Walls) {
    ++Revision;
    // The new list replaces the old one; an empty list removes the walls and uncovers the kinds
    // below.
    DuelWallTiles.Empty();
    for (const FIntPoint& T : Walls) DuelWallTiles.Add(T);
}
