/*
 * Holds the tile text of the lobby and arenas as constant string arrays and hands it out as
 * ready-made row lists. The first call to GetArenaGrid copies every array through Rows into one
 * static table, and later calls only pick an entry from it by index. Rows reach the caller exactly
 * as typed, so upper and lower case stay different characters and a dot is a character like the
 * others. Since the text is part of the program, an edited character changes the arena only on
 * machines that run the edited build.
 */
#include "game/arena/JIArenaGrids.h"

#include <iterator>

namespace {

// clang-format off
// Grid 0: Lobby (22 x 16).
const char* const Grid0[] = {
    "TtTtTtTtTtTtTtTtTtTtTt",
    "t....................T",
    "T..S.................t",
    "t....hhhhhhhhhhhh....T",
    "T....rrrrrruuuuuu..L.t",
    "t..k.rrrrrruuuuuu....T",
    "T.K..rrrrrruuuuuu....t",
    "tk...rrrrrruuuuuu....T",
    "T....rrrrrruuuuuu.S..t",
    "t....................T",
    "T..L.................t",
    "t..........i.........T",
    "T.M...M...M...M...M..t",
    "t....................T",
    "T....................t",
    "TtTtTtTtTtTtTtTtTtTtTt",
};

// Grid 1: Frozen Field (24 x 16).
const char* const Grid1[] = {
    "TtTtTtTtTtTtTtTtTtTtTtTt",
    "t......................T",
    "T.R....PPP......i....B.t",
    "t.R....PPP..........LB.T",
    "T.R..........S.......B.t",
    "t....L....PPPP.....PP..T",
    "T.........PPPP.....PP..t",
    "t..i...............L...T",
    "T......S......i........t",
    "t..PP.......L......S...T",
    "T..PP.....PPPP.........t",
    "t.R.......PPPP....i..B.T",
    "T.R..L..............PB.t",
    "t.R....i.....PPP.....B.T",
    "T............PPP.......t",
    "TtTtTtTtTtTtTtTtTtTtTtTt",
};

// Grid 2: Cannon Cove (21 x 15).
const char* const Grid2[] = {
    "WWWWWWWWWWWWWWWWWWWWW",
    "WC........S........CW",
    "W....II.......II....W",
    "W.R..I...SSS...I..B.W",
    "W.R.......S.......B.W",
    "W..S...I.....I...S..W",
    "W.R...............B.W",
    "W....SS..III..SS....W",
    "W.R...............B.W",
    "W..S...I.....I...S..W",
    "W.R.......S.......B.W",
    "W.R..I...SSS...I..B.W",
    "W....II.......II....W",
    "WC........S........CW",
    "WWWWWWWWWWWWWWWWWWWWW",
};

// Grid 3: Glacier Rink (36 x 28).
const char* const Grid3[] = {
    "TtTtTtTtTtTtTtTtTtTtTtTtTtTtTtTtTtTt",
    "t..................................T",
    "T.i.............PPPP.............i.t",
    "t.............L......L.............T",
    "T...oooooooo............oooooooo...t",
    "t...oooooooo............oooooooo...T",
    "T...oooooooo............oooooooo...t",
    "t...oooooooo............oooooooo...T",
    "T...........oooooooooooo...........t",
    "t.R.........oooooooooooo.........B.T",
    "T.R.........ooIooooooIoo.........B.t",
    "t.R...PP....oooooooooooo....PP...B.T",
    "T.R...PP....oooooooooooo....PP...B.t",
    "t........S..oooooiiooooo..S........T",
    "T........S..oooooiiooooo..S........t",
    "t.R...PP....oooooooooooo....PP...B.T",
    "T.R...PP....oooooooooooo....PP...B.t",
    "t.R.........ooIooooooIoo.........B.T",
    "T.R.........oooooooooooo.........B.t",
    "t...........oooooooooooo...........T",
    "T...oooooooo............oooooooo...t",
    "t...oooooooo............oooooooo...T",
    "T...oooooooo............oooooooo...t",
    "t...oooooooo............oooooooo...T",
    "T.............L......L.............t",
    "t.i.............PPPP.............i.T",
    "T..................................t",
    "TtTtTtTtTtTtTtTtTtTtTtTtTtTtTtTtTtTt",
};

// Grid 4: Bomb Bay, small (27 x 19).
const char* const Grid4[] = {
    "WWWWWWWWWWWWWWWWWWWWWWWWWWW",
    "W..Fx.o.x..ooooo..x.o.xF..W",
    "WR..xOo.S..ooooo..S.oOx..BW",
    "W...x.ox.O.X...X.O.xo.x...W",
    "WR..x.o.............o.x..BW",
    "W...xxo.X.........X.oxx...W",
    "WR..x.o.X.ddddddd.X.o.x..BW",
    "W...x.o...ddddddd...o.x...W",
    "WR..xxo.X.ddddddd.X.oxx..BW",
    "W...x.o...ddd@ddd...o.x...W",
    "WR..xxo.X.ddddddd.X.oxx..BW",
    "W...x.o...ddddddd...o.x...W",
    "WR..x.o.X.ddddddd.X.o.x..BW",
    "W...xxo.X.........X.oxx...W",
    "WR..x.o.............o.x..BW",
    "W...x.ox.O.X...X.O.xo.x...W",
    "WR..xOo.S..ooooo..S.oOx..BW",
    "W..Fx.o.x..ooooo..x.o.xF..W",
    "WWWWWWWWWWWWWWWWWWWWWWWWWWW",
};

// Grid 5: Bomb Bay, medium (31 x 21).
const char* const Grid5[] = {
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
    "W..Fx..ox.x..ooooo..x.xo..xF..W",
    "WR..x.Oo..S..ooooo..S..oO.x..BW",
    "W...x..ox.O..X...X..O.xo..x...W",
    "WR..x.xo.O...S...S...O.ox.x..BW",
    "W...x.xo...............ox.x...W",
    "WR..x.Oo..X.........X..oO.x..BW",
    "W...x..ox.X.ddddddd.X.xo..x...W",
    "WR..x.Oo..X.ddddddd.X..oO.x..BW",
    "W...x..ox...ddddddd...xo..x...W",
    "WR..x..o....ddd@ddd....o..x..BW",
    "W...x..ox...ddddddd...xo..x...W",
    "WR..x.Oo..X.ddddddd.X..oO.x..BW",
    "W...x..ox.X.ddddddd.X.xo..x...W",
    "WR..x.Oo..X.........X..oO.x..BW",
    "W...x.xo...............ox.x...W",
    "WR..x.xo.O...S...S...O.ox.x..BW",
    "W...x..ox.O..X...X..O.xo..x...W",
    "WR..x.Oo..S..ooooo..S..oO.x..BW",
    "W..Fx..ox.x..ooooo..x.xo..xF..W",
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
};

// Grid 6: Bomb Bay, large (35 x 23).
const char* const Grid6[] = {
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
    "W..Fx..T.o.xx..ooooo..xx.o.T..xF..W",
    "WR..x.O..o..S..ooooo..S..o..O.x..BW",
    "W...x...xox.....X.X.....xox...x...W",
    "WR..x.x..o.O.O.......O.O.o..x.x..BW",
    "W...x.x.Lo.....S...S.....oL.x.x...W",
    "WR..x....o...............o....x..BW",
    "W...x.O..oX.............Xo..O.x...W",
    "WR..x...xo.X..ddddddd..X.ox...x..BW",
    "W...x.O..o.X..ddddddd..X.o..O.x...W",
    "WR..x...xo....ddddddd....ox...x..BW",
    "W...x...xo....ddd@ddd....ox...x...W",
    "WR..x...xo....ddddddd....ox...x..BW",
    "W...x.O..o.X..ddddddd..X.o..O.x...W",
    "WR..x...xo.X..ddddddd..X.ox...x..BW",
    "W...x.O..oX.............Xo..O.x...W",
    "WR..x....o...............o....x..BW",
    "W...x.x.Lo.....S...S.....oL.x.x...W",
    "WR..x.x..o.O.O.......O.O.o..x.x..BW",
    "W...x...xox.....X.X.....xox...x...W",
    "WR..x.O..o..S..ooooo..S..o..O.x..BW",
    "W..Fx..L.o.xx..ooooo..xx.o.L..xF..W",
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
};

// Grid 7: Snowball Fort (31 x 21).
const char* const Grid7[] = {
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
    "W...t..ooooooooooooooooo..t...W",
    "WR........S.........S........BW",
    "W....x..P.....P.P.....P..x....W",
    "WR...x...................x...BW",
    "W....x.....P.......P.....x....W",
    "WR........ooooooooooo........BW",
    "W....x..S.ooooooooooo.S..x....W",
    "WR...x...oooIoooooIooo...x...BW",
    "W....x...ooooooooooooo...x....W",
    "WR.......ooooooSoooooo.......BW",
    "W....x...ooooooooooooo...x....W",
    "WR...x...oooIoooooIooo...x...BW",
    "W....x..S.ooooooooooo.S..x....W",
    "WR........ooooooooooo........BW",
    "W....x.....P.......P.....x....W",
    "WR...x...................x...BW",
    "W....x..P.....P.P.....P..x....W",
    "WR........S.........S........BW",
    "W...L..ooooooooooooooooo..L...W",
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
};

// clang-format on

template <size_t N>
TArray<FString> Rows(const char* const (&Lines)[N]) {
    // The array comes in by reference, so it keeps its length as N instead of decaying to a
    // pointer, and std::end can find its end. Each literal becomes one FString in the same order:
    // Grid0 gives 16 strings of 22 characters, Grid3 gives 28 of 36. A row added to or removed
    // from a grid therefore needs no count changed here.
    return TArray<FString>(std::begin(Lines), std::end(Lines));
}

}  // namespace

// Returns a reference into static storage, so a caller may hold on to it between calls without
// copying the rows, and cannot change them. The first index picks the row and the second the
// column: GetArenaGrid(2)[1][1] is the 'C' near the top left corner of grid 2, which with an
// origin of (10, 20) belongs to tile (11, 21).
const TArray<FString>& GetArenaGrid(int32 GridIndex) {
    // Built once, on the first call; the language makes other threads wait if they arrive while
    // that is going on. The order of the entries is what gives each grid its number, so moving one
    // renumbers the arenas. A new grid needs both its entry here and a higher NumArenaGrids: with
    // more entries than the constant the code does not compile, while with fewer the last indices
    // silently get empty lists.
    static const TArray<FString> Grids[NumArenaGrids] = {
        Rows(Grid0), Rows(Grid1), Rows(Grid2), Rows(Grid3),
        Rows(Grid4), Rows(Grid5), Rows(Grid6), Rows(Grid7),
    };
    // The function returns a reference, so a bad index needs a list that outlives the call; a
    // local or temporary one would be gone before the caller read it.
    static const TArray<FString> NoRows;
    // Both bounds are tested before the table is touched: -1 fails the first test, 8 the second,
    // and each yields the empty list, while 0 to 7 select a grid. Both choices are const lists of
    // the same type, so the expression names the stored list itself and no copy is made.
    return GridIndex >= 0 && GridIndex < NumArenaGrids ? Grids[GridIndex] : NoRows;
}
