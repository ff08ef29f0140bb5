// The host's rankings table and its file "JIRankings.tsv" in the Saved folder.
//
// File format: 8-bit text, lines ended by a line feed. Line 1 is the header
// "name\twins\tgames\tfreezes\tthaws\tlast played"; then one line per player, in the table's order:
// name, wins, games, freezes, thaws and the local date last played ("%Y-%m-%d", may be empty),
// joined by single tabs. Reading skips lines with fewer than five fields, an empty name or the
// header; numbers are read like atoi (text without digits is 0, beyond the int32 range the
// nearest limit); a later line for a name replaces an earlier one, names compared without case.
// Names are written without tabs or line breaks, so a name can never split a line or shift the
// fields of its line. Counts only ever grow and stop at the int32 limit instead of wrapping.
//
// A skipped line that is not blank and not a header (a row this version cannot read, a line
// edited by hand) is kept byte for byte and written back after the records, so no save drops it.
//
// The table is the only data the host keeps, so the file is never replaced by a table that failed
// to load: when an existing file cannot be read, writes are refused until a later read succeeds.
// A write goes to the name with ".new" appended, is flushed to the disk and then renamed over the
// file, so a crash leaves either the old or the new file whole.
#pragma once

#include "engine/core/Containers.h"
#include "engine/core/String.h"
#include "game/module/JITypes.h"

// One player's line of the rankings file.
struct FJIRankRecord {
    FString Name;
    int32 Wins = 0;
    int32 Games = 0;
    int32 Freezes = 0;
    int32 Thaws = 0;
    FString LastPlayed;
};

// Records keyed by the name in ASCII lower case, so forms of a name that differ in case share one,
// and the file's lines that hold no record, as they were.
struct FJIRankTable : TMap<FString, FJIRankRecord> {
    TArray<FString> KeptLines;
};

enum class EJIRankRead : uint8 {
    Loaded,      // the file was read
    Missing,     // no file yet: the normal first start
    Unreadable,  // a file exists but could not be read; it must not be overwritten
};

class FJIRankings {
public:
    static constexpr int32 BoardRows = 10;
    static const char* const FileName;
    static const char* const Header;

    // The table's key for a name.
    static FString KeyOf(const FString& Name);

    // The records of these lines (header included or not); skipped lines are kept as given.
    static FJIRankTable Parse(const TArray<FString>& Lines);
    // The records of the file's bytes; its skipped lines are kept as the bytes they were.
    static FJIRankTable ParseFile(std::string_view Bytes);
    // The whole file for the table: the header and one line per record in table order as 8-bit
    // text, then the kept lines.
    static FString Format(const FJIRankTable& Table);

    // Reads the file into Out (emptied first, whatever the result).
    static EJIRankRead Read(const FString& Path, FJIRankTable& Out);
    // Replaces the file with the table through Path + ".new"; false when nothing was replaced.
    static bool Write(const FString& Path, const FJIRankTable& Table);

    // True when A ranks above B: more wins, then the higher win rate, then fewer games.
    static bool RanksAbove(const FJIRankRecord& A, const FJIRankRecord& B);
    // The best Max records as board rows, best first.
    static TArray<FJIRankRow> Board(const FJIRankTable& Table, int32 Max = BoardRows);

    // Adds one match to the player's record (found or added under the name; the name is stored as
    // given; counts stop at the int32 limit) and returns the system lines for every weapon whose lock
    // changed, in catalog order.
    static TArray<FString> RecordMatch(FJIRankTable& Table, const FString& Name, bool bWon, int32 Freezes,
                                       int32 Thaws, const FString& Date);
    // "%s unlocked the %s!" / "%s's win rate dropped: the %s is locked again." for every weapon whose
    // lock differs between the old and the new totals.
    static TArray<FString> WeaponLockLines(const FString& Name, int32 OldWins, int32 OldGames, int32 NewWins,
                                           int32 NewGames);

    // The weapon a human carries for these totals: the desired one when it is unlocked, else the
    // current one when it is unlocked, else the default weapon 1.
    static int32 AllowedWeapon(int32 Desired, int32 Current, int32 Wins, int32 Games);

    // A text field as it is kept and written: tabs, line breaks and NULs become '_'.
    static FString FieldText(const FString& Text);
};
