// Text that reaches the match rules from outside: the rankings file on the host's disk and the
// chat lines that players type. Both must take any bytes; a table read from any file must write
// back to text that reads as the same table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/core/FileHelper.h"
#include "game/match/JIChatRules.h"
#include "game/match/JIRankings.h"

namespace {
TArray<FString> Lines(const FString& Text) { return Text.Replace("\r", "\n").ParseIntoArray("\n"); }

bool SameRecord(const FJIRankRecord& A, const FJIRankRecord& B) {
    return A.Name == B.Name && A.Wins == B.Wins && A.Games == B.Games && A.Freezes == B.Freezes &&
           A.Thaws == B.Thaws && A.LastPlayed == B.LastPlayed;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const FString Text = FFileHelper::DecodeText(Data, Size);

    const FJIRankTable Table = FJIRankings::Parse(Lines(Text));
    FJIRankings::Board(Table);
    const FJIRankTable Back = FJIRankings::Parse(Lines(FJIRankings::Format(Table)));
    if (Back.Num() != Table.Num()) std::abort();
    for (const auto& Entry : Table) {
        const FJIRankRecord* Found = Back.Find(Entry.Key);
        if (!Found || !SameRecord(*Found, Entry.Value)) std::abort();
    }

    const FString Raw(reinterpret_cast<const char*>(Data), Size);
    const JIChatRules::FChatAction Action = JIChatRules::ParseChat(Raw, 3, 1);
    if (Action.Text.CharLen() > JIChatRules::MaxChatChars) std::abort();
    return 0;
}
