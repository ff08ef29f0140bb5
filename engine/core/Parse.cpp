/*
 * Splits text into blank-separated tokens and compares them with switch names or key prefixes,
 * without regard to case. Param and the Value overloads walk the text from its start on every
 * call, so the first matching token decides and nothing is cached. The numeric overloads first get
 * the value as text through FindValue and then convert it.
 */
#include "engine/core/Parse.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {
bool IsBlank(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; }

// One token, with a record of which of its characters came from inside quotes.
struct FRawToken {
    FString Text;
    // Runs parallel to Text: whatever appends a character must push one flag, because FindValue
    // reads both with the same index.
    std::vector<bool> Quoted;
};

bool NextToken(const char*& Stream, FRawToken& Out, bool bUseEscape) {
    Out.Text.clear();
    Out.Quoted.clear();
    if (!Stream) return false;
    while (*Stream && IsBlank(*Stream)) ++Stream;
    if (!*Stream) return false;
    bool bInQuotes = false;
    // Quotes may open in the middle of a token, and one that is never closed takes in the rest of
    // the text.
    while (*Stream && (bInQuotes || !IsBlank(*Stream))) {
        const char C = *Stream++;
        if (C == '"') {
            bInQuotes = !bInQuotes;
            continue;
        }
        // The escaped character skips the quote test above, so \" stays in the token. A backslash
        // that ends the text is kept as itself.
        if (bInQuotes && bUseEscape && C == '\\' && *Stream) {
            Out.Text += *Stream++;
            Out.Quoted.push_back(true);
            continue;
        }
        Out.Text += C;
        Out.Quoted.push_back(bInQuotes);
    }
    // A bare "" also arrives here and counts as a token with empty text.
    return true;
}

// The token without one leading switch mark, and the offset that was dropped.
size_t SwitchStart(const FString& Token) {
    return (!Token.empty() && (Token[0] == '-' || Token[0] == '/')) ? 1 : 0;
}

// Finds the first token whose body starts with Match; returns the value part.
bool FindValue(const char* Stream, std::string_view Match, FString& Out, bool bStopOnSeparator) {
    // An empty Match would be a prefix of every token.
    if (Match.empty()) return false;
    FRawToken Token;
    while (NextToken(Stream, Token, false)) {
        const size_t Start = SwitchStart(Token.Text);
        const std::string_view Body = std::string_view(Token.Text).substr(Start);
        if (Body.size() < Match.size() || FCString::Stricmp(Body.substr(0, Match.size()), Match) != 0)
            continue;
        Out.clear();
        for (size_t I = Start + Match.size(); I < Token.Text.size(); ++I) {
            const char C = Token.Text[I];
            if (bStopOnSeparator && !Token.Quoted[I] && (C == ',' || C == ')')) break;
            Out += C;
        }
        return true;
    }
    return false;
}
}  // namespace

bool FParse::Param(const char* Stream, std::string_view ParamName) {
    if (ParamName.empty()) return false;
    FRawToken Token;
    while (NextToken(Stream, Token, false)) {
        const std::string_view Body = std::string_view(Token.Text).substr(SwitchStart(Token.Text));
        if (FCString::Stricmp(Body, ParamName) == 0) return true;
    }
    return false;
}

bool FParse::Value(const char* Stream, std::string_view Match, FString& Out, bool bShouldStopOnSeparator) {
    return FindValue(Stream, Match, Out, bShouldStopOnSeparator);
}

bool FParse::Value(const char* Stream, std::string_view Match, int32& Out) {
    FString Text;
    return FindValue(Stream, Match, Text, true) && FCString::TryAtoi(*Text, Out);
}

bool FParse::Value(const char* Stream, std::string_view Match, uint32& Out) {
    FString Text;
    int64 V = 0;
    if (!FindValue(Stream, Match, Text, true) || !FCString::TryAtoi64(*Text, V)) return false;
    // Read as 64 bits so that values out of range are clamped instead of wrapping: -5 gives 0,
    // 5000000000 gives 4294967295.
    Out = static_cast<uint32>(std::clamp<int64>(V, 0, UINT32_MAX));
    return true;
}

bool FParse::Value(const char* Stream, std::string_view Match, float& Out) {
    FString Text;
    return FindValue(Stream, Match, Text, true) && FCString::TryAtof(*Text, Out);
}

bool FParse::Value(const char* Stream, std::string_view Match, double& Out) {
    FString Text;
    return FindValue(Stream, Match, Text, true) && FCString::TryAtod(*Text, Out);
}

bool FParse::Token(const char*& Stream, FString& Result, bool bUseEscape) {
    FRawToken Token;
    if (!NextToken(Stream, Token, bUseEscape)) return false;
    Result = std::move(Token.Text);
    return true;
}

TArray<FString> FParse::Tokens(const char* Stream) {
    TArray<FString> Out;
    // Stream is this function's own copy of the pointer, so the caller's does not move.
    FString Next;
    while (FParse::Token(Stream, Next)) Out.Add(Next);
    return Out;
}
