#include <filesystem>

#include "engine/core/DateTime.h"
#include "engine/core/FileHelper.h"
#include "tests/game/match/MatchFixture.h"

namespace {
class RankingsFile : public FMatchFixture {
protected:
    FString ReadFile() {
        FString Text;
        FFileHelper::LoadFileToString(Text, *GM->RankingsPath());
        return Text;
    }
    void WriteFile(const char* Text) {
        ASSERT_TRUE(FFileHelper::SaveStringToFile(Text, *GM->RankingsPath()));
    }
    // Rosa (red) beats Bert (blue), with a bot on each side.
    void PlayMatch(bool bHumans = true) {
        AJIPenguin* Rosa = Player(bHumans ? "Rosa" : "Waddles[bot]", EJITeam::Red, {0, 0});
        AJIPenguin* Bert = Player(bHumans ? "Bert" : "Flipper[bot]", EJITeam::Blue, {0, 0});
        Rosa->bIsBot = !bHumans;
        Bert->bIsBot = !bHumans;
        Rosa->Saves = 2;
        StartPlay(0);
        GM->FreezePenguin(Bert, Rosa, "Rosa", true);
        ASSERT_EQ(GS->Phase, EJIPhase::Results);
    }
};
}  // namespace

TEST_F(RankingsFile, TheFirstMatchWritesTheFileAndTheBoard) {
    EXPECT_TRUE(GM->bRankingsLoaded);
    EXPECT_TRUE(GS->Rankings.IsEmpty());
    FDateTime::SetNowOverride(FDateTime(2026, 12, 19, 12));
    PlayMatch();
    FDateTime::ClearNowOverride();
    EXPECT_EQ(ReadFile(),
              "name\twins\tgames\tfreezes\tthaws\tlast played\n"
              "Rosa\t1\t1\t1\t2\t2026-12-19\n"
              "Bert\t0\t1\t0\t0\t2026-12-19\n");
    ASSERT_EQ(GS->Rankings.Num(), 2);
    EXPECT_EQ(GS->Rankings[0], (FJIRankRow{"Rosa", 1, 1}));
}

TEST_F(RankingsFile, BotsAloneWriteNothing) {
    PlayMatch(false);
    EXPECT_FALSE(std::filesystem::exists(std::string(GM->RankingsPath())));
    EXPECT_TRUE(GM->RankRecords.IsEmpty());
}

TEST_F(RankingsFile, AFileThatCouldNotBeReadIsNeverWrittenOver) {
    // Something stands at the path that cannot be read as the file (a locked file reads alike).
    std::filesystem::create_directories(std::string(GM->RankingsPath()));
    GM->LoadRankings();
    std::filesystem::remove(std::string(GM->RankingsPath()));
    // The file is back, readable, with everybody's history: this run must not replace it.
    const char* History = "name\twins\tgames\tfreezes\tthaws\tlast played\nRosa\t40\t60\t9\t9\t2026-01-01\n";
    WriteFile(History);
    PlayMatch();
    EXPECT_EQ(ReadFile(), History);
}

TEST_F(RankingsFile, AnUnreadableRowSurvivesASaveWithAWarning) {
    WriteFile(
        "name\twins\tgames\tfreezes\tthaws\tlast played\n"
        "Rosa\t3\t4\t0\t0\t2026-01-01\n"
        "Bert 7 9 1 1 2026-01-01\n");  // blanks for tabs: no record, but somebody's history
    GM->LoadRankings();
    const TArray<FString> Warnings = TakeLines();
    ASSERT_EQ(Warnings.Num(), 1);
    EXPECT_TRUE(Warnings[0].EndsWith("is kept as it is: Bert 7 9 1 1 2026-01-01")) << Warnings[0];
    FDateTime::SetNowOverride(FDateTime(2026, 12, 19, 12));
    PlayMatch();
    FDateTime::ClearNowOverride();
    EXPECT_EQ(ReadFile(),
              "name\twins\tgames\tfreezes\tthaws\tlast played\n"
              "Rosa\t4\t5\t1\t2\t2026-12-19\n"
              "Bert\t0\t1\t0\t0\t2026-12-19\n"
              "Bert 7 9 1 1 2026-01-01\n");
}

TEST_F(RankingsFile, RecordsFollowTheNameAndLockWeapons) {
    WriteFile(
        "name\twins\tgames\tfreezes\tthaws\tlast played\nrosa\t30\t40\t0\t0\t\nChamp\t100\t166\t0\t0\t\n");
    GM->LoadRankings();
    AJIPenguin* Rosa = GM->SpawnPenguin("ROSA", false);
    Rosa->WeaponIndex = 4;  // Long Sword, 25 wins
    GM->ApplyRankRecord(Rosa);
    EXPECT_EQ(Rosa->TotalWins, 30);
    EXPECT_EQ(Rosa->TotalGames, 40);
    EXPECT_EQ(Rosa->WeaponIndex, 4);
    GM->RenamePenguin(Rosa, "Nobody");
    EXPECT_EQ(Rosa->TotalWins, 0);
    EXPECT_EQ(Rosa->WeaponIndex, 1);  // locked for a newcomer: the default weapon

    // A loss takes the last blade away; the desired weapon, when free, takes its place.
    AJIPenguin* Champ = Player("Champ", EJITeam::Blue, {0, 0});
    Champ->WeaponIndex = 7;
    Champ->DesiredWeapon = 7;
    GM->ApplyRankRecord(Champ);
    EXPECT_EQ(Champ->WeaponIndex, 7);
    Champ->DesiredWeapon = 7;
    AJIPenguin* Red = Player("Rosa", EJITeam::Red, {0, 0});
    StartPlay(0);
    TakeLines();
    GM->FreezePenguin(Champ, Red, "Rosa", true);
    const TArray<FString> Lines = TakeLines();
    EXPECT_TRUE(Lines.Contains("Champ's win rate dropped: the Baphomet Blade is locked again."))
        << Lines.Num();
    EXPECT_EQ(Champ->WeaponIndex, 1);
    EXPECT_EQ(Champ->TotalGames, 167);
    // Rosa's line replaced the other spelling: one line per name.
    EXPECT_EQ(GM->RankRecords.Num(), 2);
}
