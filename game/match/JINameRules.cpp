/*
 * Cleans the names players pick or join with and finds a free form of a name. Chosen names are
 * reduced to a small ASCII set by CleanName and can then be tested with IsUsableName, while
 * JoinOptionName drops machine defaults and keeps other text through SafeLeftChars. UniqueName
 * leaves the knowledge of taken names to the caller's IsTaken.
 */
#include "game/match/JINameRules.h"

#include "engine/core/Utf8.h"

namespace JINameRules {

namespace {
bool IsKeptChar(char C) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_' || C == '-';
}

constexpr std::string_view Replacement = "\xEF\xBF\xBD";  // U+FFFD

// Control characters (C0, DEL, C1) and the Unicode line and paragraph separators.
bool IsControl(uint32 CodePoint) {
    return CodePoint < 0x20 || (CodePoint >= 0x7F && CodePoint <= 0x9F) || CodePoint == 0x2028 ||
           CodePoint == 0x2029;
}

// The first MaxChars characters of Text, each malformed byte and control character replaced.
FString SafeLeftChars(std::string_view Text, int32 MaxChars) {
    FString Out;
    for (int32 Chars = 0; !Text.empty() && Chars < MaxChars; ++Chars) {
        uint32 CodePoint = 0;
        const size_t Length = FUtf8::Decode(Text, 0, CodePoint);
        if (Length == 0 || IsControl(CodePoint))
            Out += Replacement;
        else
            Out += Text.substr(0, Length);
        // A malformed byte is skipped alone and uses up one of the MaxChars, so three bad bytes in
        // a row give three replacement characters.
        Text.remove_prefix(Length == 0 ? 1 : Length);
    }
    return Out;
}
}  // namespace

FString CleanName(const FString& Raw) {
    FString Out;
    for (const char C : Raw) {
        // Counts the kept characters only, so dropped ones do not use up the limit.
        if (Out.Len() >= MaxNameChars) break;
        if (C == ' ')
            Out.push_back('_');
        else if (IsKeptChar(C))
            Out.push_back(C);
    }
    return Out;
}

// Trimming must come first: " Bo " gives "Bo", where CleanName alone would give "_Bo_".
FString CleanRenameName(const FString& Raw) { return CleanName(Raw.TrimStartAndEnd()); }

bool IsUsableName(const FString& Cleaned) { return Cleaned.CharLen() >= MinNameChars; }

FString JoinOptionName(const FString& Raw, const FString& ComputerName) {
    if (Raw.IsEmpty()) return FString();
    if (!ComputerName.IsEmpty() && Raw.Equals(ComputerName, ESearchCase::IgnoreCase)) return FString();
    if (Raw.StartsWith("Player", ESearchCase::IgnoreCase) ||
        Raw.StartsWith("DESKTOP-", ESearchCase::IgnoreCase))
        return FString();
    return SafeLeftChars(Raw, MaxNameChars);
}

FString UniqueName(const FString& Base, const std::function<bool(const FString&)>& IsTaken) {
    FString Candidate = Base;
    for (int32 I = 2; I < 100 && IsTaken(Candidate); ++I) {
        const FString Digits = FString::FromInt(I);
        // Each try starts again from Base, so digits do not pile up. With a 16-letter Base, "2"
        // keeps 15 letters and "10" keeps 14.
        const int32 Keep = std::min(MaxNameChars - Digits.Len(), Base.Len());
        Candidate = Base.Left(Keep) + Digits;
    }
    return Candidate;
}

}  // namespace JINameRules
