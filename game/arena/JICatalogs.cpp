/*
 * Keeps the fixed tables as function-local statics and answers questions about them by row index.
 * The catalog getters return references to those statics, so a lookup copies nothing. The index
 * overloads of the weapon functions check the range and hand the row to the overload that holds
 * the rule. The unlock test and the unlock text read the same three thresholds, so a change to one
 * needs the same change in the other. Item texts live in a separate array, reached by enum value.
 */
#include "game/arena/JICatalogs.h"

const TArray<FJIGlowDef>& GetGlowCatalog() {
    static const TArray<FJIGlowDef> Rows = {
        {"No glow", {0.f, 0.f, 0.f, 0.f}},     {"Frost", {0.3f, 0.8f, 1.0f, 1.0f}},
        {"Fire", {1.0f, 0.35f, 0.05f, 1.0f}},  {"Toxic", {0.3f, 1.0f, 0.2f, 1.0f}},
        {"Gold", {1.0f, 0.8f, 0.2f, 1.0f}},    {"Purple", {0.7f, 0.25f, 1.0f, 1.0f}},
        {"Rainbow", {1.0f, 1.0f, 1.0f, 1.0f}},  // stays last
    };
    return Rows;
}

// The numbers after the folder are Width, Lift, YawDeg and Forward; a row without an Axis keeps
// +Z. The Beanie, for example, is fitted to a width of 38, sinks by 0.58 of its scaled height and
// turns by 90 degrees.
const TArray<FJIHatDef>& GetHatCatalog() {
    // clang-format off
    static const TArray<FJIHatDef> Rows = {
        {"Santa Hat", "/Game/Jolly/Hats/Santa", 44, 0.2f, 0, 0},
        {"Beanie", "/Game/Jolly/Hats/Beanie", 38, 0.58f, 90, 0},
        {"Stylized Wizard", "/Game/Jolly/Hats/StylizedWizard", 48, 0.12f, 0, 0, FVector(0, -1, 0)},
        {"Rattan Hat", "/Game/Jolly/Hats/Rattan", 62, 0.25f, 0, 0},
        {"City Hat", "/Game/Jolly/Hats/CityMorgue", 40, 0.6f, -90, 7},
        {"Jingasa", "/Game/Jolly/Hats/Jingasa", 60, 0.3f, 0, 0},
        {"Leaf Hat", "/Game/Jolly/Hats/LeafHat", 50, 0.2f, 0, 0},
        {"Propeller Cap", "/Game/Jolly/Hats/Pack_ChildHat", 44, 0.3f, 0, 0},
        {"Crown", "/Game/Jolly/Hats/Pack_Crown", 40, 0.15f, 0, 0},
        {"Top Hat", "/Game/Jolly/Hats/Pack_GentlemanHat", 44, 0.1f, 0, 0},
        {"Mining Helmet", "/Game/Jolly/Hats/Pack_Helmet", 46, 0.45f, 0, 0},
        {"Irish Hat", "/Game/Jolly/Hats/Pack_IrishHat", 46, 0.12f, 0, 0},
        {"Monk Hat", "/Game/Jolly/Hats/Pack_MonkHat", 46, 0.35f, 0, 0},
        {"Pirate Hat", "/Game/Jolly/Hats/Pack_PirateHat", 54, 0.25f, 0, 0},
        {"Pope Hat", "/Game/Jolly/Hats/Pack_PopeHat", 40, 0.12f, 0, 0},
        {"Viking Helmet", "/Game/Jolly/Hats/Pack_VikingHelmet", 50, 0.4f, 0, 0},
        {"Winter Hat", "/Game/Jolly/Hats/Pack_WinterHat", 44, 0.4f, 0, 0},
        {"Wizard Hat", "/Game/Jolly/Hats/Pack_WizzardHat", 52, 0.1f, 0, 0},
    };
    // clang-format on
    return Rows;
}

const TArray<FJIWeaponDef>& GetWeaponCatalog() {
    // The numbers after bFlipBlade are MinWins, MinWinPct and MinGames. The first four rows have
    // no conditions, the next three ask for wins alone, and the last one uses all three.
    static const TArray<FJIWeaponDef> Rows = {
        {"Flippers", "", false, 0, 0, 0},
        {"Frozen Crystal Sword", "/Game/Jolly/Weapons/FrozenCrystal", true, 0, 0, 0},
        {"Ice Sword", "/Game/Jolly/Weapons/IceSword", false, 0, 0, 0},
        {"Fantasy Sword", "/Game/Jolly/Weapons/FantasySword4", false, 0, 0, 0},
        {"Long Sword", "/Game/Jolly/Weapons/LongSword", false, 25, 0, 0},
        {"Katana", "/Game/Jolly/Weapons/Katana", false, 50, 0, 0},
        {"Jagged Damascus", "/Game/Jolly/Weapons/JaggedDamascus", false, 75, 0, 0},
        {"Baphomet Blade", "/Game/Jolly/Weapons/Baphomet", false, 100, 60, 20},
    };
    return Rows;
}

const TArray<FString>& GetMapNames() {
    static const TArray<FString> Names = {"Frozen Field", "Cannon Cove", "Glacier Rink", "Bomb Bay",
                                          "Snowball Fort"};
    return Names;
}

namespace {
struct FItemText {
    const char* DisplayName;
    const char* IconName;
};
// By EJIItem value.
constexpr FItemText ItemTexts[] = {
    {"", nullptr},      {"Thunder", "Thunder"},        {"Present", "Present"},
    {"Star", "Star"},   {"Winged Boot", "WingedBoot"}, {"Extra Bomb", "BombPlus"},
    {"Duel", "Swords"},
};
// Derived from the array, so the bound in ItemText follows when a row is added.
constexpr int32 NumItemTexts = static_cast<int32>(sizeof(ItemTexts) / sizeof(ItemTexts[0]));

// A value past the end falls back to row 0, whose empty name and null icon stand for no item. Only
// the upper end is tested, so enum values have to start at 0.
const FItemText& ItemText(EJIItem Item) {
    const int32 I = static_cast<int32>(Item);
    return I < NumItemTexts ? ItemTexts[I] : ItemTexts[0];
}
}  // namespace

const char* GetItemDisplayName(EJIItem Item) { return ItemText(Item).DisplayName; }
const char* GetItemIconName(EJIItem Item) { return ItemText(Item).IconName; }

bool IsWeaponUnlocked(int32 Index, int32 Wins, int32 Games) {
    const TArray<FJIWeaponDef>& Rows = GetWeaponCatalog();
    return Rows.IsValidIndex(Index) && IsWeaponUnlocked(Rows[Index], Wins, Games);
}

// Example with the last row (100 wins, 60 percent, 20 games): 100 wins in 160 games pass, since
// 10000 >= 9600; 100 wins in 170 games fail against 10200. Multiplying out instead of dividing
// avoids rounding at the limit.
bool IsWeaponUnlocked(const FJIWeaponDef& Weapon, int32 Wins, int32 Games) {
    if (Wins < Weapon.MinWins) return false;
    // Without a percentage MinGames has no effect either.
    if (Weapon.MinWinPct <= 0) return true;
    // At least one game is required even when MinGames is 0; otherwise 0 wins in 0 games would
    // pass the test below as 0 >= 0.
    if (Games < FMath::Max(Weapon.MinGames, 1)) return false;
    // The totals come from a hand-editable file: 64 bits keep the products from overflowing.
    return static_cast<int64>(Wins) * 100 >= static_cast<int64>(Weapon.MinWinPct) * Games;
}

FString WeaponUnlockText(int32 Index) {
    const TArray<FJIWeaponDef>& Rows = GetWeaponCatalog();
    return Rows.IsValidIndex(Index) ? WeaponUnlockText(Rows[Index]) : FString();
}

FString WeaponUnlockText(const FJIWeaponDef& Weapon) {
    TArray<FString> Phrases;
    if (Weapon.MinWins > 0) Phrases.Add(FString::Printf("%d wins", Weapon.MinWins));
    if (Weapon.MinWinPct > 0) {
        // The game count is named only when the wins do not already imply it: 100 wins mean at
        // least 100 games, so a minimum of 20 adds nothing. A row with 0 wins, 50 percent and 20
        // games would read "win 50% of 20+ games".
        Phrases.Add(Weapon.MinGames > Weapon.MinWins
                        ? FString::Printf("win %d%% of %d+ games", Weapon.MinWinPct, Weapon.MinGames)
                        : FString::Printf("a %d%% win rate", Weapon.MinWinPct));
    }
    return FString::Join(Phrases, " and ");
}

FQuat GetHatRotation(int32 HatIndex) {
    const TArray<FJIHatDef>& Rows = GetHatCatalog();
    if (!Rows.IsValidIndex(HatIndex)) return FQuat::Identity();
    // FindBetweenNormals expects unit vectors, hence the normalising. An axis of -Y gives a
    // quarter turn about X; the default +Z gives no turn.
    return FQuat::FindBetweenNormals(Rows[HatIndex].Axis.GetSafeNormal(), FVector(0, 0, 1));
}
