/*
 * Turns one typed chat line into an FChatAction and names the bots and their levels. ParseChat
 * only describes what is wanted: it changes no game state, and takes the current bot target and
 * level as arguments to fill in whatever a command leaves out.
 */
#include "game/match/JIChatRules.h"

#include <algorithm>

#include "engine/core/Containers.h"

namespace JIChatRules {

namespace {
constexpr const char* BotBaseNames[] = {"Waddles", "Flipper", "Nugget",  "SirSlide", "Pebble",
                                        "Iceberg", "Tux",     "Sardine", "Frosty",   "Puddle"};
constexpr const char* LevelWords[] = {"easy", "normal", "hard"};

// A word is stored only when it holds a character, so runs of blanks give no empty words: "/bots
// 4" gives two.
TArray<FString> Words(const FString& Line) {
    TArray<FString> Out;
    FString Word;
    for (const char C : Line) {
        if (C == ' ' || C == '\t' || C == '\r' || C == '\n') {
            if (!Word.IsEmpty()) Out.Add(std::move(Word));
            Word.Empty();
        } else {
            Word += C;
        }
    }
    if (!Word.IsEmpty()) Out.Add(std::move(Word));
    return Out;
}

// Only the first letter counts, and whatever starts with neither e nor h means normal: "Hard"
// gives 2, "expert" 0 and "7" 1.
int32 LevelOfWord(const FString& Word) {
    if (Word.StartsWith("e", ESearchCase::IgnoreCase)) return 0;
    if (Word.StartsWith("h", ESearchCase::IgnoreCase)) return 2;
    return 1;
}
}  // namespace

FChatAction ParseChat(const FString& Raw, int32 BotTarget, int32 BotLevel) {
    // Trimming comes before the cut, so leading blanks do not use up the character limit.
    const FString Line = Raw.TrimStartAndEnd().LeftChars(MaxChatChars);
    FChatAction Out;
    if (Line.IsEmpty()) return Out;
    if (!Line.StartsWith("/")) {
        Out.Kind = EChatKind::Say;
        Out.Text = Line;
        return Out;
    }
    const TArray<FString> W = Words(Line);
    // W[0] exists because the line is known to start with "/", which is not a blank.
    const FString& Command = W[0];
    const bool bArg = W.Num() > 1;
    const auto SetBots = [&Out](int32 Count, int32 Level) {
        Out.Kind = EChatKind::SetBots;
        Out.Count = Count;
        Out.Level = Level;
    };
    const auto Is = [&Command](const char* Name) { return Command.Equals(Name, ESearchCase::IgnoreCase); };
    if (Is("/name") && bArg) {
        Out.Kind = EChatKind::Rename;
        Out.Text = W[1];
    } else if (Is("/bot") || Is("/bots")) {
        // A bare "/bots" asks for one more than the current target, while a word that is no number
        // reads as 0 and so asks for none.
        SetBots(bArg ? FCString::Atoi(*W[1]) : BotTarget + 1, BotLevel);
    } else if (Is("/kickbots")) {
        SetBots(0, BotLevel);
    } else if (Is("/botlevel") && bArg) {
        SetBots(BotTarget, LevelOfWord(W[1]));
    } else {
        Out.Kind = EChatKind::Help;
        Out.Text = HelpLine;
    }
    return Out;
}

FString BotName(int32 Number) {
    const int32 N = static_cast<int32>(std::size(BotBaseNames));
    // The second modulo keeps negative numbers in range: with ten names, -3 gives -3, then 7,
    // hence "Sardine[bot]".
    return FString::Printf("%s[bot]", BotBaseNames[((Number % N) + N) % N]);
}

const char* LevelWord(int32 Level) { return LevelWords[std::clamp(Level, 0, MaxBotLevel)]; }

}  // namespace JIChatRules
