#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/FileHelper.h"
#include "game/match/JIRankings.h"
#include "tests/engine/core/TempDir.h"

namespace {
FJIRankRecord Rec(const char* Name, int32 Wins, int32 Games) {
    FJIRankRecord R;
    R.Name = Name;
    R.Wins = Wins;
    R.Games = Games;
    return R;
}

FString ReadText(const FString& Path) {
    FString Text;
    FFileHelper::LoadFileToString(Text, *Path);
    return Text;
}
}  // namespace

TEST(Rankings, ParseSkipsMalformedLinesAndKeepsTheLastOfAName) {
    const TArray<FString> Lines = {
        "name\twins\tgames\tfreezes\tthaws\tlast played",
        "NAME\tWins\tgames\tfreezes\tthaws",  // the header word in other case
        "Short\t1\t2",                        // fewer than five fields
        "\t3\t4\t5\t6\t2026-01-01",           // empty name
        "Snowy_1\t12\t30\t41\t9\t2026-12-18",
        "Five\t1\t2\t3\t4",                     // no date field
        "Junk\tx\t7abc\t-2\t+3\textra\tmore",   // numbers read like atoi, extra fields ignored
        "snowy_1\t13\t31\t42\t10\t2026-12-19",  // a later line in other case replaces the first
        "Name\t4\t6\t0\t0\t2026-02-02",         // a player called "Name" is not the header
    };
    const FJIRankTable Table = FJIRankings::Parse(Lines);
    ASSERT_EQ(Table.Num(), 4);

    const FJIRankRecord* Snowy = Table.Find("snowy_1");
    ASSERT_NE(Snowy, nullptr);
    EXPECT_EQ(Snowy->Name, "snowy_1");
    EXPECT_EQ(Snowy->Wins, 13);
    EXPECT_EQ(Snowy->Games, 31);
    EXPECT_EQ(Snowy->Freezes, 42);
    EXPECT_EQ(Snowy->Thaws, 10);
    EXPECT_EQ(Snowy->LastPlayed, "2026-12-19");

    const FJIRankRecord* Five = Table.Find("five");
    ASSERT_NE(Five, nullptr);
    EXPECT_EQ(Five->LastPlayed, "");

    const FJIRankRecord* Junk = Table.Find("junk");
    ASSERT_NE(Junk, nullptr);
    EXPECT_EQ(Junk->Wins, 0);
    EXPECT_EQ(Junk->Games, 7);
    EXPECT_EQ(Junk->Freezes, -2);
    EXPECT_EQ(Junk->Thaws, 3);
    EXPECT_EQ(Junk->LastPlayed, "extra");

    ASSERT_NE(Table.Find("name"), nullptr);
    EXPECT_EQ(Table.Find("name")->Wins, 4);
}

TEST(Rankings, FormatWritesOneLinePerRecordAndNoNameCanSplitALine) {
    FJIRankTable Table;
    FJIRankRecord A = Rec("Snowy_1", 12, 30);
    A.Freezes = 41;
    A.Thaws = 9;
    A.LastPlayed = "2026-12-18";
    Table.Add(FJIRankings::KeyOf(A.Name), A);
    Table.Add("evil", Rec("Ev\til\nName\r", 1, 1));
    Table.Add("five", Rec("Five", 1, 2));

    const FString Text = FJIRankings::Format(Table);
    EXPECT_EQ(Text,
              "name\twins\tgames\tfreezes\tthaws\tlast played\n"
              "Snowy_1\t12\t30\t41\t9\t2026-12-18\n"
              "Ev_il_Name_\t1\t1\t0\t0\t\n"
              "Five\t1\t2\t0\t0\t\n");

    // What is written reads back as the same records.
    const FJIRankTable Back = FJIRankings::Parse(FString(Text).ParseIntoArray("\n"));
    ASSERT_EQ(Back.Num(), 3);
    EXPECT_EQ(Back.Find("snowy_1")->Freezes, 41);
    EXPECT_EQ(Back.Find("five")->LastPlayed, "");
}

TEST(Rankings, BoardOrdersByWinsThenRateThenFewerGamesAndKeepsTen) {
    FJIRankTable Table;
    const FJIRankRecord Records[] = {Rec("FiveOfEight", 5, 8),
                                     Rec("FiveOfFive", 5, 5),
                                     Rec("SixOfTwenty", 6, 20),
                                     Rec("None", 0, 3),
                                     Rec("NoGames", 0, 0),
                                     Rec("Huge", 2000000000, 2100000000),
                                     Rec("Huge2", 2000000000, 2000000001)};
    for (const FJIRankRecord& R : Records) Table.Add(FJIRankings::KeyOf(R.Name), R);
    for (int32 I = 0; I < 6; ++I)
        Table.Add(FString::Printf("f%d", I), Rec(*FString::Printf("Filler%d", I), 1, 10 + I));

    const TArray<FJIRankRow> Board = FJIRankings::Board(Table);
    ASSERT_EQ(Board.Num(), 10);
    // Products beyond 32 bits still compare the rates.
    EXPECT_EQ(Board[0].Name, "Huge2");
    EXPECT_EQ(Board[1].Name, "Huge");
    EXPECT_EQ(Board[2].Name, "SixOfTwenty");
    EXPECT_EQ(Board[3].Name, "FiveOfFive");
    EXPECT_EQ(Board[4].Name, "FiveOfEight");
    for (int32 I = 0; I < 5; ++I) EXPECT_EQ(Board[5 + I].Name, FString::Printf("Filler%d", I));

    // At zero wins the rates are equal (0 = 0): fewer games first.
    EXPECT_TRUE(FJIRankings::RanksAbove(Rec("NoGames", 0, 0), Rec("None", 0, 3)));
    EXPECT_FALSE(FJIRankings::RanksAbove(Rec("None", 0, 3), Rec("NoGames", 0, 0)));
}

TEST(Rankings, RecordMatchAddsTheGameAndAnnouncesLockChanges) {
    FJIRankTable Table;
    Table.Add("frosty", Rec("frosty", 24, 40));
    // The 25th win unlocks the Long Sword; the stored name takes the latest spelling.
    TArray<FString> Lines = FJIRankings::RecordMatch(Table, "Frosty", true, 3, 2, "2026-12-19");
    EXPECT_EQ(Lines, (TArray<FString>{"Frosty unlocked the Long Sword!"}));
    ASSERT_EQ(Table.Num(), 1);
    const FJIRankRecord& R = *Table.Find("frosty");
    EXPECT_EQ(R.Name, "Frosty");
    EXPECT_EQ(R.Wins, 25);
    EXPECT_EQ(R.Games, 41);
    EXPECT_EQ(R.Freezes, 3);
    EXPECT_EQ(R.Thaws, 2);
    EXPECT_EQ(R.LastPlayed, "2026-12-19");

    // A loss that takes the win rate below 60 % locks the last blade again.
    Table.Add("champ", Rec("Champ", 100, 166));
    Lines = FJIRankings::RecordMatch(Table, "Champ", false, 0, 0, "2026-12-19");
    EXPECT_EQ(Lines, (TArray<FString>{"Champ's win rate dropped: the Baphomet Blade is locked again."}));

    // A new player gets a record; nothing changes for the free weapons.
    EXPECT_TRUE(FJIRankings::RecordMatch(Table, "Newbie", false, 1, 0, "2026-12-19").IsEmpty());
    EXPECT_EQ(Table.Find("newbie")->Games, 1);
}

TEST(Rankings, AllowedWeapon) {
    struct Case {
        int32 Desired, Current, Wins, Games, Expected;
    };
    const Case Cases[] = {
        {5, 1, 60, 100, 5},                     // desired and unlocked
        {7, 7, 100, 200, 1},                    // desired locked, carried one locked too: the default
        {7, 4, 30, 40, 4},                      // desired locked, carried one still unlocked: kept
        {-1, 6, 10, 10, 1},                     // nothing desired, carried one locked
        {-1, 2, 0, 0, 2},    {99, 3, 0, 0, 3},  // out of the table counts as locked
    };
    for (const Case& C : Cases)
        EXPECT_EQ(FJIRankings::AllowedWeapon(C.Desired, C.Current, C.Wins, C.Games), C.Expected)
            << C.Desired << " " << C.Current << " " << C.Wins << "/" << C.Games;
}

TEST(Rankings, FileRoundTripReplacesThroughNewFile) {
    FTempDir Dir;
    const FString Path = Dir / FJIRankings::FileName;
    FJIRankTable Table;
    EXPECT_EQ(FJIRankings::Read(Path, Table), EJIRankRead::Missing);
    EXPECT_TRUE(Table.IsEmpty());

    Table.Add("a", Rec("A1", 1, 2));
    ASSERT_TRUE(FJIRankings::Write(Path, Table));
    EXPECT_FALSE(std::filesystem::exists(std::string(Path + ".new")));
    Table.Add("b", Rec("B2", 3, 4));
    ASSERT_TRUE(FJIRankings::Write(Path, Table));
    EXPECT_EQ(ReadText(Path),
              "name\twins\tgames\tfreezes\tthaws\tlast played\nA1\t1\t2\t0\t0\t\nB2\t3\t4\t0\t0\t\n");

    FJIRankTable Back;
    Back.Add("stale", Rec("Stale", 9, 9));
    EXPECT_EQ(FJIRankings::Read(Path, Back), EJIRankRead::Loaded);
    EXPECT_EQ(Back.Num(), 2);
    EXPECT_EQ(Back.Find("stale"), nullptr);
}

TEST(Rankings, SomethingAtThePathThatCannotBeReadIsNotMissing) {
    FTempDir Dir;
    const FString Path = Dir / FJIRankings::FileName;
    std::filesystem::create_directories(std::string(Path));
    FJIRankTable Table;
    Table.Add("stale", Rec("Stale", 9, 9));
    EXPECT_EQ(FJIRankings::Read(Path, Table), EJIRankRead::Unreadable);
    EXPECT_TRUE(Table.IsEmpty());
}

TEST(Rankings, LinesWithoutARecordAreKeptByteForByte) {
    // Valid UTF-8 or not, with a byte-order mark or without: the kept lines come back as they were.
    const std::string Kept = "Short\t1\t2\n\t3\t4\t5\t6\t2026-01-01\nGr\xC3\xBC\xC3\x9F \xE2\x82\xAC\t9\r\n";
    struct FCase {
        std::string Start;   // a byte-order mark or nothing
        std::string Latin1;  // a record line in 8-bit text, which makes the file not UTF-8
    };
    const FCase Cases[] = {{"", ""}, {"\xEF\xBB\xBF", ""}, {"", "M\xE4x\t1\t1\t0\t0\t\n"}};
    const std::string KeptLf = "Short\t1\t2\n\t3\t4\t5\t6\t2026-01-01\nGr\xC3\xBC\xC3\x9F \xE2\x82\xAC\t9\n";
    for (const FCase& C : Cases) {
        const std::string Records =
            "name\twins\tgames\tfreezes\tthaws\tlast played\n" + C.Latin1 + "Ann\t1\t2\t3\t4\t2026-02-02\n";
        const std::string File = C.Start + Records + "\n  \t \n" + Kept + "name\n";
        SCOPED_TRACE(File);
        const FJIRankTable Table = FJIRankings::ParseFile(File);
        EXPECT_EQ(Table.Num(), C.Latin1.empty() ? 1 : 2);
        ASSERT_EQ(Table.KeptLines.Num(), 3);
        EXPECT_EQ(Table.KeptLines[2], "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC\t9");
        // Blank lines and headers go; the kept lines follow the records, and a second save changes
        // nothing.
        EXPECT_EQ(std::string(FJIRankings::Format(Table)), Records + KeptLf);
        EXPECT_EQ(std::string(FJIRankings::Format(FJIRankings::ParseFile(FJIRankings::Format(Table)))),
                  Records + KeptLf);
    }
}

TEST(Rankings, AUtf16FileKeepsACharacterThatLooksLikeItsMark) {
    // Big-endian UTF-16: the mark, then U+FEFF and a tab as the only line, which holds no record.
    const std::string File("\xFE\xFF\xFE\xFF\x00\x09", 6);
    const FJIRankTable Table = FJIRankings::ParseFile(File);
    ASSERT_EQ(Table.KeptLines.Num(), 1);
    EXPECT_EQ(Table.KeptLines[0], "\xEF\xBB\xBF\t");
    const FJIRankTable Back = FJIRankings::ParseFile(FJIRankings::Format(Table));
    EXPECT_EQ(Back.KeptLines, Table.KeptLines);
}

TEST(Rankings, CountsStopAtTheLimit) {
    FJIRankTable Table = FJIRankings::ParseFile(
        "Max\t2147483647\t2147483647\t2147483647\t99999999999\t\n"
        "Low\t-2147483648\t5\t-99999999999\t0\t\n");
    ASSERT_EQ(Table.Num(), 2);
    EXPECT_EQ(Table.Find("max")->Thaws, 2147483647);  // beyond the range reads as the limit
    EXPECT_EQ(Table.Find("low")->Freezes, -2147483647 - 1);
    FJIRankings::RecordMatch(Table, "Max", true, 5, 2147483647, "2026-12-19");
    const FJIRankRecord& Max = *Table.Find("max");
    EXPECT_EQ(Max.Wins, 2147483647);
    EXPECT_EQ(Max.Games, 2147483647);
    EXPECT_EQ(Max.Freezes, 2147483647);
    EXPECT_EQ(Max.Thaws, 2147483647);
    FJIRankings::RecordMatch(Table, "Low", false, 3, 0, "2026-12-19");
    EXPECT_EQ(Table.Find("low")->Freezes, -2147483647 - 1 + 3);
    EXPECT_EQ(std::string(FJIRankings::Format(Table)).substr(42),
              "Max\t2147483647\t2147483647\t2147483647\t2147483647\t2026-12-19\n"
              "Low\t-2147483648\t6\t-2147483645\t0\t2026-12-19\n");
}
