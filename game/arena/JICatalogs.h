// The game's fixed tables: glows, hats and weapons a penguin can wear (with the weapons' unlock
// rules), the pickup items' names and the five map names. Each table is built on first use in a
// thread-safe way, shared by every subsystem and never changed. Texts are UTF-8 literals.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/String.h"
#include "game/module/JITypes.h"

struct FJIGlowDef {
    const char* Name;
    FLinearColor Color;
};

// The hat mount scales the parts so that their larger horizontal extent is Width, sinks the hat
// onto the head by Lift times its scaled height, turns it by YawDeg and moves it by Forward.
struct FJIHatDef {
    const char* Name;
    const char* AssetFolder;  // content folder holding the hat's static-mesh parts
    float Width;
    float Lift;
    float YawDeg;
    float Forward;
    FVector Axis = FVector(0, 0, 1);  // the model's up
};

struct FJIWeaponDef {
    const char* Name;
    const char* AssetFolder;  // empty for a weapon without a model
    bool bFlipBlade;          // the model's blade points the other way
    int32 MinWins;
    int32 MinWinPct;  // 0: no win-rate condition
    int32 MinGames;   // games played before the win rate counts
};

// 7 rows; the last one is the rainbow glow, whose hue cycles.
const TArray<FJIGlowDef>& GetGlowCatalog();
const TArray<FJIHatDef>& GetHatCatalog();        // 18 rows
const TArray<FJIWeaponDef>& GetWeaponCatalog();  // 8 rows
// The five map names by map index.
const TArray<FString>& GetMapNames();

// Display name of a pickup item; empty for None or an unknown value.
const char* GetItemDisplayName(EJIItem Item);
// Base name of the item's icon texture ("WingedBoot" for the boot); null for None or an unknown value.
const char* GetItemIconName(EJIItem Item);

// Whether a player with these totals from the rankings may carry the weapon; false outside the table.
bool IsWeaponUnlocked(int32 Index, int32 Wins, int32 Games);
bool IsWeaponUnlocked(const FJIWeaponDef& Weapon, int32 Wins, int32 Games);
// "25 wins", "100 wins and a 60% win rate", ...; empty without conditions or outside the table.
FString WeaponUnlockText(int32 Index);
FString WeaponUnlockText(const FJIWeaponDef& Weapon);

// The shortest rotation that turns the hat's Axis onto +Z; identity outside the table.
FQuat GetHatRotation(int32 HatIndex);
