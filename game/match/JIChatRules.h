// What a line typed in the chat box means, and the texts of the bot roster.
//
// A line is trimmed and cut to 120 characters. A line that does not begin with "/" is said to
// everybody; one that does is a command, split into words at blanks, tabs and line breaks, its
// first word compared without case: "/name <name>", "/bot[s] [count]", "/kickbots",
// "/botlevel easy|normal|hard". Anything else, and "/name" or "/botlevel" without their word,
// answers with the help line. Commands are never shown as chat.
#pragma once

#include "engine/core/String.h"

namespace JIChatRules {

inline constexpr int32 MaxChatChars = 120;
inline constexpr int32 MaxBots = 10;
inline constexpr int32 MaxBotLevel = 2;
inline constexpr const char* HelpLine =
    "Commands: /name <name>, /bots <0-10>, /botlevel easy|normal|hard, /kickbots";

enum class EChatKind : uint8 { Nothing, Say, Rename, SetBots, Help };

struct FChatAction {
    EChatKind Kind = EChatKind::Nothing;
    FString Text;     // Say: the line; Rename: the requested name
    int32 Count = 0;  // SetBots: the wanted bots (not clamped yet)
    int32 Level = 0;  // SetBots: the wanted level (not clamped yet)
};

FChatAction ParseChat(const FString& Raw, int32 BotTarget, int32 BotLevel);

// "%s[bot]" with the base name at Number modulo 10.
FString BotName(int32 Number);
// "easy", "normal" or "hard" (the level clamped to 0..2).
const char* LevelWord(int32 Level);

}  // namespace JIChatRules
