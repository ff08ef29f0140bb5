/*
 * Splits an address into a map, or a host with a port, plus a list of options, and joins them back
 * into text. SplitOptions and FindOption serve both FURL and FURLOptions, so the two follow the
 * same rules. When parsed text repeats a name, lookup returns the first match, while RemoveOption
 * drops them all.
 */
#include "engine/core/URL.h"

#include <cstdlib>

namespace {
std::string_view OptionName(std::string_view Option) {
    const size_t Eq = Option.find('=');
    return Eq == std::string_view::npos ? Option : Option.substr(0, Eq);
}

// Lets "Name=" and "Name" look up the same option.
std::string_view StripEq(std::string_view Match) {
    return (!Match.empty() && Match.back() == '=') ? Match.substr(0, Match.size() - 1) : Match;
}

bool ParsePort(std::string_view Text, int32& Port) {
    // At most five digits keep V within 99999, so it cannot overflow. Port is written only on
    // success: 70000 fails the range test and leaves the caller's value.
    if (Text.empty() || Text.size() > 5) return false;
    int32 V = 0;
    for (char C : Text) {
        if (C < '0' || C > '9') return false;
        V = V * 10 + (C - '0');
    }
    if (V < 1 || V > 65535) return false;
    Port = V;
    return true;
}

TArray<FString> SplitOptions(std::string_view Options) {
    TArray<FString> Out;
    size_t At = 0;
    while (At <= Options.size()) {
        const size_t Next = Options.find('?', At);
        const std::string_view Piece = Options.substr(At, Next == std::string_view::npos ? Next : Next - At);
        // Dropping empty pieces makes "?Name=Bob?Seat" give the same two options with or without
        // its leading mark.
        if (!Piece.empty()) Out.Add(FString(Piece));
        if (Next == std::string_view::npos) break;
        At = Next + 1;
    }
    return Out;
}

const FString* FindOption(const TArray<FString>& Op, std::string_view Name) {
    for (const FString& O : Op)
        if (FCString::Stricmp(OptionName(O), Name) == 0) return &O;
    return nullptr;
}
}  // namespace

FURL FURL::Parse(const FString& Text) {
    FURL Url;
    const std::string_view All(Text);
    const size_t Q = All.find('?');
    const std::string_view Head = All.substr(0, Q);
    if (Q != std::string_view::npos) Url.Op = SplitOptions(All.substr(Q + 1));
    // The slash is tested before the dot, so "/Game/A.B" is a map, while "play.host" is a host.
    const bool bLooksLikeMap =
        Head.empty() || Head[0] == '/' || (Head.find(':') == std::string_view::npos && Head.find('.') == std::string_view::npos);
    if (bLooksLikeMap) {
        Url.Map = FString(Head);
        return Url;
    }
    const size_t Colon = Head.rfind(':');
    if (Colon == std::string_view::npos) {
        Url.Host = FString(Head);
    } else {
        Url.Host = FString(Head.substr(0, Colon));
        // ":80" sets Port to 80 but leaves Host empty, so bValid becomes false.
        Url.bValid = ParsePort(Head.substr(Colon + 1), Url.Port) && !Url.Host.IsEmpty();
    }
    return Url;
}

bool FURL::HasOption(std::string_view Match) const { return FindOption(Op, StripEq(Match)) != nullptr; }

FString FURL::GetOption(std::string_view Match, const FString& Default) const {
    const FString* Found = FindOption(Op, StripEq(Match));
    if (!Found) return Default;
    const size_t Eq = Found->find('=');
    // A bare flag gives an empty string, not Default. Only the first '=' splits, so "Key=a=b"
    // gives "a=b".
    return Eq == FString::npos ? FString() : FString(Found->substr(Eq + 1));
}

void FURL::AddOption(const FString& Option) {
    RemoveOption(OptionName(Option));
    Op.Add(Option);
}

void FURL::RemoveOption(std::string_view Name) {
    const std::string_view Key = StripEq(Name);
    Op.RemoveAll([Key](const FString& O) { return FCString::Stricmp(OptionName(O), Key) == 0; });
}

FString FURL::OptionsString() const {
    FString Out;
    for (const FString& O : Op) Out += "?" + O;
    return Out;
}

FString FURL::ToString() const {
    FString Out = IsHost() ? Host : Map;
    if (IsHost() && Port != DefaultPort) Out += FString::Printf(":%d", Port);
    return Out + OptionsString();
}

bool FURLOptions::Has(const FString& Options, std::string_view Key) {
    return FindOption(SplitOptions(Options), StripEq(Key)) != nullptr;
}

FString FURLOptions::Parse(const FString& Options, std::string_view Key) {
    FURL Url;
    Url.Op = SplitOptions(Options);
    // A missing key and a bare flag both come back empty; Has tells them apart.
    return Url.GetOption(Key);
}
