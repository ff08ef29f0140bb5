// Player-name rules shared by the host's game mode and the player's client.
//
// A shown name is at most 16 characters of ASCII letters, digits, '_' and '-'. Every name that
// reaches the host (join option or rename) goes through CleanName first, so a name never carries
// tabs, line breaks or control characters into the rankings file or the system lines.
#pragma once

#include <functional>

#include "engine/core/String.h"

namespace JINameRules {

inline constexpr int32 MaxNameChars = 16;
inline constexpr int32 MinNameChars = 2;

// Trims, turns spaces into '_', keeps ASCII letters, digits, '_' and '-', drops the rest and
// stops at 16 characters.
FString CleanName(const FString& Raw);

// True when a cleaned name is long enough to be used.
bool IsUsableName(const FString& Cleaned);

// The name a join option asks for, or empty when the option must be ignored: empty after
// cleaning, the host computer's name, or a machine default ("Player...", "DESKTOP-...").
FString JoinOptionName(const FString& Raw, const FString& ComputerName);

// First free form of Base: Base itself, else Base with 2..99 appended, shortened so that the
// result stays within 16 characters. When even 99 is taken, the form with 99 is returned.
FString UniqueName(const FString& Base, const std::function<bool(const FString&)>& IsTaken);

}  // namespace JINameRules
