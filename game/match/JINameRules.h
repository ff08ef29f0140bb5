// Player-name rules shared by the host's game mode and the player's client.
//
// A chosen name (the name box, a rename) is at most 16 characters of ASCII letters, digits, '_'
// and '-': CleanName makes it. A join option's name is used as given, cut to 16 characters, except
// that control characters and bytes that are not UTF-8 become U+FFFD, so that no name can break a
// log line or a rankings row.
#pragma once

#include <functional>

#include "engine/core/String.h"

namespace JINameRules {

inline constexpr int32 MaxNameChars = 16;
inline constexpr int32 MinNameChars = 2;

// Every space becomes '_' (also at the ends), ASCII letters, digits, '_' and '-' stay, everything
// else is dropped; it stops at 16 characters.
FString CleanName(const FString& Raw);

// A rename on the host: white space at both ends is removed first, then CleanName.
FString CleanRenameName(const FString& Raw);

// True when a cleaned name is long enough to be used.
bool IsUsableName(const FString& Cleaned);

// The name a join option asks for, or empty when the option must be ignored: empty, the host
// computer's name (any case), or a machine default ("Player...", "DESKTOP-...", any case).
// Otherwise its first 16 characters, made safe as above.
FString JoinOptionName(const FString& Raw, const FString& ComputerName);

// First free form of Base: Base itself, else Base with 2..99 appended, shortened so that the
// result stays within 16 characters. When even 99 is taken, the form with 99 is returned.
FString UniqueName(const FString& Base, const std::function<bool(const FString&)>& IsTaken);

}  // namespace JINameRules
