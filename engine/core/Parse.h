// Reading switches and values out of a command line or any text of blank-separated tokens.
//
// Tokens are separated by blanks; double quotes group blanks into a token and are dropped from
// it (-name="Snowy Bob" is the token -name=Snowy Bob). Names compare without regard to ASCII case.
// A switch matches a whole token with or without one leading '-' or '/': "JIBots" never matches
// the token -JIBotsIdle or -JIBots=3. A value "Key=" matches a token that begins with it.
#pragma once

#include "engine/core/String.h"

namespace FParse {
// True when a token of Stream is the switch Param.
bool Param(const char* Stream, std::string_view Param);

// The rest of the first token that begins with Match (which ends with '='). With
// bShouldStopOnSeparator the value also ends at ',' or ')' when it was not quoted.
bool Value(const char* Stream, std::string_view Match, FString& Out, bool bShouldStopOnSeparator = true);
// Numeric values read their leading number like atoi/atof ("12abc" gives 12); a value with no
// leading number ("abc", empty) is not found, so the caller's default stays.
bool Value(const char* Stream, std::string_view Match, int32& Out);
bool Value(const char* Stream, std::string_view Match, uint32& Out);
bool Value(const char* Stream, std::string_view Match, float& Out);
bool Value(const char* Stream, std::string_view Match, double& Out);

// Reads the next token at Stream and advances past it; false when only blanks remain. With
// bUseEscape a backslash inside quotes keeps the next character (\" is a quote).
bool Token(const char*& Stream, FString& Result, bool bUseEscape = false);
// Every token of Stream.
TArray<FString> Tokens(const char* Stream);
}  // namespace FParse
