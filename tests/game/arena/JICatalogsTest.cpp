/*
 * Pins the fixed catalogue tables of glows, hats, weapons, items and maps, then the rules computed
 * from them. Row counts and chosen rows are checked first, since later tests address weapons and
 * hats by index. The unlock check and the unlock text are each called two ways, by table index and
 * with a weapon row built in the test, which reaches rule combinations apart from the table's own.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/arena/JICatalogs.h"

TEST(JICatalogs, TableSizesAndFixedRows) {
    ASSERT_EQ(GetGlowCatalog().Num(), 7);
    EXPECT_STREQ(GetGlowCatalog().Last().Name, "Rainbow");  // the hue-cycling glow stays last
    EXPECT_EQ(GetGlowCatalog()[2].Color, FLinearColor(1.0f, 0.35f, 0.05f, 1.0f));
    EXPECT_EQ(GetGlowCatalog()[0].Color.A, 0.f);
    ASSERT_EQ(GetHatCatalog().Num(), 18);
    EXPECT_STREQ(GetHatCatalog()[17].AssetFolder, "/Game/Jolly/Hats/Pack_WizzardHat");
    EXPECT_EQ(GetHatCatalog()[4].Forward, 7.f);
    ASSERT_EQ(GetWeaponCatalog().Num(), 8);
    EXPECT_STREQ(GetWeaponCatalog()[0].AssetFolder, "");
    EXPECT_TRUE(GetWeaponCatalog()[1].bFlipBlade);
    const TArray<FString> Maps = {"Frozen Field", "Cannon Cove", "Glacier Rink", "Bomb Bay", "Snowball Fort"};
    EXPECT_EQ(GetMapNames(), Maps);
    EXPECT_EQ(&GetMapNames(), &GetMapNames());  // built once
}

TEST(JICatalogs, ItemNamesAndIcons) {
    struct FRow {
        EJIItem Item;
        const char* Name;
        const char* Icon;
    };
    // The last two rows cast raw numbers and expect the same answer as None. A miss differs by
    // function: the name is an empty string, the icon name is null.
    const FRow Rows[] = {
        {EJIItem::None, "", nullptr},
        {EJIItem::Thunder, "Thunder", "Thunder"},
        {EJIItem::Present, "Present", "Present"},
        {EJIItem::Star, "Star", "Star"},
        {EJIItem::Boot, "Winged Boot", "WingedBoot"},
        {EJIItem::BombPlus, "Extra Bomb", "BombPlus"},
        {EJIItem::Swords, "Duel", "Swords"},
        {static_cast<EJIItem>(7), "", nullptr},
        {static_cast<EJIItem>(255), "", nullptr},
    };
    for (const FRow& R : Rows) {
        EXPECT_STREQ(GetItemDisplayName(R.Item), R.Name);
        if (R.Icon) {
            EXPECT_STREQ(GetItemIconName(R.Item), R.Icon);
        } else {
            EXPECT_EQ(GetItemIconName(R.Item), nullptr);
        }
    }
}

TEST(JICatalogs, IsWeaponUnlocked) {
    struct FRow {
        int32 Index, Wins, Games;
        bool bUnlocked;
    };
    // Weapon 4 needs 25 wins; weapon 7 needs 100 wins, 20 games and a 60% rate. 100 of 166 is
    // 60.2% and passes, 100 of 167 is 59.9% and fails. In the last two rows, either win total
    // times 100 no longer fits in int32.
    const FRow Rows[] = {
        {0, 0, 0, true},
        {3, 0, 0, true},
        {4, 24, 30, false},
        {4, 25, 0, true},
        {6, 75, 1000, true},
        {7, 100, 166, true},
        {7, 100, 167, false},
        {7, 99, 150, false},
        {7, 100, 19, false},  // below the games the win rate needs
        {7, 100, 20, true},
        {-1, 100, 100, false},
        {8, 100, 100, false},
        // Totals from a hand-edited file must not overflow into a wrong answer.
        {7, 2147483647, 2147483647, true},
        {7, 30000000, 2147483647, false},
    };
    for (const FRow& R : Rows)
        EXPECT_EQ(IsWeaponUnlocked(R.Index, R.Wins, R.Games), R.bUnlocked)
            << R.Index << " " << R.Wins << "/" << R.Games;
    // A win-rate rule without a games minimum still needs one game played.
    const FJIWeaponDef RateOnly{"Test", "", false, 0, 50, 0};
    EXPECT_FALSE(IsWeaponUnlocked(RateOnly, 0, 0));
    // 1 of 2 is exactly 50%, so the limit itself counts as reached.
    EXPECT_TRUE(IsWeaponUnlocked(RateOnly, 1, 2));
}

TEST(JICatalogs, WeaponUnlockText) {
    EXPECT_EQ(WeaponUnlockText(4), "25 wins");
    for (int32 I = 0; I <= 3; ++I) EXPECT_EQ(WeaponUnlockText(I), "");
    // The 20-game minimum goes unmentioned here, as 100 wins already imply it. Row B below has 5
    // wins against 20 games, so there the text names it.
    EXPECT_EQ(WeaponUnlockText(7), "100 wins and a 60% win rate");
    EXPECT_EQ(WeaponUnlockText(-1), "");
    EXPECT_EQ(WeaponUnlockText(8), "");
    struct FRow {
        FJIWeaponDef Weapon;
        const char* Text;
    };
    const FRow Rows[] = {
        {{"A", "", false, 0, 50, 10}, "win 50% of 10+ games"},
        {{"B", "", false, 5, 40, 20}, "5 wins and win 40% of 20+ games"},
        {{"C", "", false, 0, 30, 0}, "a 30% win rate"},
    };
    for (const FRow& R : Rows) EXPECT_EQ(WeaponUnlockText(R.Weapon), R.Text);
}

TEST(JICatalogs, HatRotationTurnsTheAxisUp) {
    const FQuat Wizard = GetHatRotation(2);
    const FVector Up = Wizard.RotateVector(FVector(0, -1, 0));
    EXPECT_NEAR(Up.X, 0, 1e-9);
    EXPECT_NEAR(Up.Y, 0, 1e-9);
    EXPECT_NEAR(Up.Z, 1, 1e-9);
    // 3 and 17 are hats that need no turn; -1 and 18 lie just outside the 18 rows and must give
    // identity too.
    for (int32 I : {-1, 0, 1, 3, 17, 18}) EXPECT_TRUE(GetHatRotation(I).Equals(FQuat::Identity())) << I;
}
