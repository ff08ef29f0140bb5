/*
 * Loads, updates, ranks and saves the table of player results. Read hands the file's bytes to
 * ParseFile, and ParseLines turns each line into a record or a kept line; Format reverses that for
 * Write. RecordMatch changes one record and compares the totals before and after it to report
 * weapon locks. The class holds no table itself: the caller owns it and must act on Read's result,
 * because Write does not check whether the last read was Unreadable.
 */
#include "game/match/JIRankings.h"

#include "engine/core/FileHelper.h"
#include "engine/core/FileManager.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "game/arena/JICatalogs.h"

const char* const FJIRankings::FileName = "JIRankings.tsv";
const char* const FJIRankings::Header = "name\twins\tgames\tfreezes\tthaws\tlast played";

namespace {
// A sign counts only with a digit right after it: "+3" passes, "-" and "wins" do not.
bool StartsWithNumber(const FString& Field) {
    const FString T = Field.TrimStartAndEnd();
    size_t I = 0;
    if (I < T.size() && (T[I] == '+' || T[I] == '-')) ++I;
    return I < T.size() && T[I] >= '0' && T[I] <= '9';
}

// The header names its first column "name". A player may be called "Name" too: that line carries
// a count in its second field, the header a word.
bool IsHeader(const TArray<FString>& Fields) {
    // Reads Fields[0] unchecked, so blank lines have to be dropped before this call.
    return Fields[0].Equals("name", ESearchCase::IgnoreCase) &&
           (Fields.Num() < 2 || !StartsWithNumber(Fields[1]));
}

bool IsBlank(const FString& Line) {
    for (const char C : Line)
        if (C != ' ' && C != '\t') return false;
    return true;
}

int32 SaturatingAdd(int32 A, int32 B) {
    // The sum is formed in 64 bits, where two int32 values cannot overflow, and only then clamped.
    return static_cast<int32>(FMath::Clamp<int64>(int64(A) + B, INT32_MIN, INT32_MAX));
}

// Lines[i] is Originals[i] decoded: the records come from the decoded text, the kept lines are the
// originals.
FJIRankTable ParseLines(const TArray<FString>& Lines, const TArray<FString>& Originals) {
    FJIRankTable Table;
    // Originals is indexed by the same I, so it must be at least as long as Lines.
    for (int32 I = 0; I < Lines.Num(); ++I) {
        const FString& Line = Lines[I];
        if (IsBlank(Line)) continue;
        // The false keeps empty fields, so an empty count reads as 0 instead of pulling the later
        // fields one place to the left.
        const TArray<FString> Fields = Line.ParseIntoArray("\t", false);
        if (IsHeader(Fields)) continue;
        // A row such as "Bob\t3\t5" has three fields and ends up in KeptLines; the date is
        // optional, so five are enough.
        if (Fields.Num() < 5 || Fields[0].IsEmpty()) {
            Table.KeptLines.Add(Originals[I]);
            continue;
        }
        FJIRankRecord Record;
        Record.Name = FJIRankings::FieldText(Fields[0]);
        Record.Wins = FCString::Atoi(*Fields[1]);
        Record.Games = FCString::Atoi(*Fields[2]);
        Record.Freezes = FCString::Atoi(*Fields[3]);
        Record.Thaws = FCString::Atoi(*Fields[4]);
        if (Fields.Num() > 5) Record.LastPlayed = FJIRankings::FieldText(Fields[5]);
        // The key has to be taken before Record is moved from in the next statement.
        const FString Key = FJIRankings::KeyOf(Record.Name);
        Table.Add(Key, std::move(Record));
    }
    return Table;
}

// These two limit only what Read logs; the kept lines stay whole in the table.
constexpr int32 KeptLinesLogged = 5;
constexpr int32 KeptLineLogBytes = 200;
}  // namespace

FString FJIRankings::KeyOf(const FString& Name) { return Name.ToLower(); }

FString FJIRankings::FieldText(const FString& Text) {
    FString Out = Text;
    // Replaces one character by one, so the text keeps its length.
    for (char& C : Out)
        if (C == '\t' || C == '\n' || C == '\r' || C == '\0') C = '_';
    return Out;
}

FJIRankTable FJIRankings::Parse(const TArray<FString>& Lines) { return ParseLines(Lines, Lines); }

FJIRankTable FJIRankings::ParseFile(std::string_view Bytes) {
    const auto* Data = reinterpret_cast<const uint8*>(Bytes.data());
    const FString Text = FFileHelper::DecodeText(Data, Bytes.size());
    const bool bUtf16 =
        Bytes.size() >= 2 && ((Data[0] == 0xFF && Data[1] == 0xFE) || (Data[0] == 0xFE && Data[1] == 0xFF));
    // 8-bit and UTF-8 decoding keep every CR and LF where it was, so decoded and stored lines pair
    // up; a UTF-16 file is rewritten as 8-bit anyway, so its kept lines are its text.
    std::string_view Stored = bUtf16 ? std::string_view(Text) : Bytes;
    // Decoding already took a UTF-16 file's mark; a U+FEFF left at the start of its text is a
    // character of the first line.
    if (!bUtf16 && Stored.starts_with("\xEF\xBB\xBF")) Stored.remove_prefix(3);
    const TArray<FString> Lines = FFileHelper::SplitLines(Text);
    const TArray<FString> Originals = FFileHelper::SplitLines(Stored);
    // When the two splits disagree in number, pairing by index would keep the wrong lines, so the
    // decoded lines stand in for the originals.
    return ParseLines(Lines, Originals.Num() == Lines.Num() ? Originals : Lines);
}

FString FJIRankings::Format(const FJIRankTable& Table) {
    FString Text = FString(Header) + "\n";
    for (const auto& Entry : Table) {
        const FJIRankRecord& R = Entry.Value;
        // RecordMatch stores the name and date as given, so they are cleaned here as well to keep
        // the row's tabs and line end intact.
        Text += FString::Printf("%s\t%d\t%d\t%d\t%d\t%s\n", *FieldText(R.Name), R.Wins, R.Games, R.Freezes,
                                R.Thaws, *FieldText(R.LastPlayed));
    }
    // Only the header and records are encoded. The kept lines are added afterwards because they
    // already are file bytes and a second encoding could change them.
    FString Bytes = FFileHelper::EncodeText(Text, EEncodingOptions::ForceAnsi);
    for (const FString& Line : Table.KeptLines) Bytes += Line + "\n";
    return Bytes;
}

EJIRankRead FJIRankings::Read(const FString& Path, FJIRankTable& Out) {
    Out = FJIRankTable();
    TArray<uint8> Bytes;
    if (!FFileHelper::LoadFileToArray(Bytes, *Path)) {
        IFileManager& Files = IFileManager::Get();
        // Only a path where neither a file nor a directory exists counts as Missing; a directory
        // of that name is reported as Unreadable.
        if (!Files.FileExists(*Path) && !Files.DirectoryExists(*Path)) return EJIRankRead::Missing;
        UE_LOG(LogJIGame, Error, "The rankings file %s could not be read; it will not be written over.",
               *Path);
        return EJIRankRead::Unreadable;
    }
    Out = ParseFile(std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
    const int32 Kept = Out.KeptLines.Num();
    for (int32 I = 0; I < Kept && I < KeptLinesLogged; ++I)
        UE_LOG(LogJIGame, Warning,
               "The rankings file %s has a line that holds no record; it is kept as it is: %s", *Path,
               *Out.KeptLines[I].Left(KeptLineLogBytes));
    // With eight kept lines, five are logged one by one and this line reports the other 3.
    if (Kept > KeptLinesLogged)
        UE_LOG(LogJIGame, Warning, "The rankings file %s has %d more such lines, kept as well.", *Path,
               Kept - KeptLinesLogged);
    return EJIRankRead::Loaded;
}

bool FJIRankings::Write(const FString& Path, const FJIRankTable& Table) {
    // Format gives the file's bytes; they are written as they are.
    const bool bSaved = FFileHelper::SaveStringToFileSafely(Format(Table), *Path,
                                                            EEncodingOptions::ForceUTF8WithoutBOM, ".new");
    if (!bSaved) UE_LOG(LogJIGame, Warning, "The rankings file %s could not be written.", *Path);
    return bSaved;
}

bool FJIRankings::RanksAbove(const FJIRankRecord& A, const FJIRankRecord& B) {
    // Wins decide first, so the rates below are compared only between equal win counts.
    if (A.Wins != B.Wins) return A.Wins > B.Wins;
    // Win rates compared without division: A.Wins/A.Games against B.Wins/B.Games.
    const int64 RateA = static_cast<int64>(A.Wins) * B.Games;
    // Cross products in 64 bits avoid both overflow and a division by zero games. For 3 wins in 4
    // games against 3 in 5, RateA is 3 * 5 = 15 and RateB is 3 * 4 = 12, so A ranks above.
    const int64 RateB = static_cast<int64>(B.Wins) * A.Games;
    if (RateA != RateB) return RateA > RateB;
    // Reached with different game counts when both have no wins: 0 of 2 ranks above 0 of 5.
    return A.Games < B.Games;
}

TArray<FJIRankRow> FJIRankings::Board(const FJIRankTable& Table, int32 Max) {
    TArray<const FJIRankRecord*> Sorted;
    // The pointers refer to records inside Table, which must not change until the rows are copied
    // out.
    for (const auto& Entry : Table) Sorted.Add(&Entry.Value);
    // The stable sort leaves records that tie on everything in table order. A Max of 0 or less
    // gives no rows.
    Sorted.StableSort([](const FJIRankRecord* A, const FJIRankRecord* B) { return RanksAbove(*A, *B); });
    TArray<FJIRankRow> Rows;
    for (int32 I = 0; I < Sorted.Num() && I < Max; ++I)
        Rows.Add(FJIRankRow{Sorted[I]->Name, Sorted[I]->Wins, Sorted[I]->Games});
    return Rows;
}

TArray<FString> FJIRankings::RecordMatch(FJIRankTable& Table, const FString& Name, bool bWon, int32 Freezes,
                                         int32 Thaws, const FString& Date) {
    FJIRankRecord& Record = Table.FindOrAdd(KeyOf(Name));
    // "bob" and "Bob" share one record, and the spelling of the latest match replaces the stored
    // one.
    Record.Name = Name;
    // The old totals must be saved before the updates below, or no lock change would show. A new
    // player starts from 0 and 0.
    const int32 OldWins = Record.Wins;
    const int32 OldGames = Record.Games;
    Record.Games = SaturatingAdd(Record.Games, 1);
    Record.Wins = SaturatingAdd(Record.Wins, bWon ? 1 : 0);
    Record.Freezes = SaturatingAdd(Record.Freezes, Freezes);
    Record.Thaws = SaturatingAdd(Record.Thaws, Thaws);
    Record.LastPlayed = Date;
    return WeaponLockLines(Name, OldWins, OldGames, Record.Wins, Record.Games);
}

TArray<FString> FJIRankings::WeaponLockLines(const FString& Name, int32 OldWins, int32 OldGames,
                                             int32 NewWins, int32 NewGames) {
    TArray<FString> Lines;
    const TArray<FJIWeaponDef>& Weapons = GetWeaponCatalog();
    for (const FJIWeaponDef& W : Weapons) {
        // Both tests use the same weapon and differ only in the totals, so a weapon adds at most
        // one line, and none when its lock stays as it was.
        const bool bBefore = IsWeaponUnlocked(W, OldWins, OldGames);
        const bool bNow = IsWeaponUnlocked(W, NewWins, NewGames);
        if (bNow && !bBefore) Lines.Add(FString::Printf("%s unlocked the %s!", *Name, W.Name));
        if (bBefore && !bNow)
            Lines.Add(FString::Printf("%s's win rate dropped: the %s is locked again.", *Name, W.Name));
    }
    return Lines;
}

int32 FJIRankings::AllowedWeapon(int32 Desired, int32 Current, int32 Wins, int32 Games) {
    // A negative Desired skips the lookup and falls through to the current weapon.
    if (Desired >= 0 && IsWeaponUnlocked(Desired, Wins, Games)) return Desired;
    // Weapon 1 is returned without an unlock test of its own, as the last resort.
    if (!IsWeaponUnlocked(Current, Wins, Games)) return 1;
    return Current;
}
