// Text that reaches the match rules from outside: the rankings file on the host's disk and the
// chat lines that players type. Both must take any bytes; a table read from any file must write
// back to a file that reads as the same records (once its names are 8-bit) and the same kept lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/core/FileHelper.h"
#include "game/match/JIChatRules.h"
#include "game/match/JIRankings.h"

namespace {
bool SameRecord(const FJIRankRecord& A, const FJIRankRecord& B) {
    return A.Name == B.Name && A.Wins == B.Wins && A.Games == B.Games && A.Freezes == B.Freezes &&
           A.Thaws == B.Thaws && A.LastPlayed == B.LastPlayed;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const FJIRankTable Read =
        FJIRankings::ParseFile(std::string_view(reinterpret_cast<const char*>(Data), Size));
    FJIRankings::Board(Read);
    FJIRankTable Played = Read;
    for (const auto& Entry : Read)
        FJIRankings::RecordMatch(Played, Entry.Value.Name, true, 2147483647, 1, "2026-01-01");
    // Counts never wrap.
    for (const auto& Entry : Played) {
        const FJIRankRecord* Old = Read.Find(Entry.Key);
        if (Old && (Entry.Value.Games < Old->Games || Entry.Value.Wins < Old->Wins ||
                    Entry.Value.Freezes < Old->Freezes || Entry.Value.Thaws < Old->Thaws))
            std::abort();
    }

    // Kept lines come back byte for byte, save after save.
    const FString Written = FJIRankings::Format(Read);
    const FJIRankTable Table = FJIRankings::ParseFile(Written);
    if (Table.KeptLines != Read.KeptLines || Table.Num() > Read.Num()) std::abort();
    // Records with ASCII names and dates (every file the game writes itself) read back the same.
    bool bAscii = true;
    for (const auto& Entry : Read)
        for (const char C : Entry.Value.Name + Entry.Value.LastPlayed)
            bAscii &= static_cast<unsigned char>(C) < 0x80;
    if (bAscii) {
        if (Table.Num() != Read.Num() || FJIRankings::Format(Table) != Written) std::abort();
        for (const auto& Entry : Read) {
            const FJIRankRecord* Found = Table.Find(Entry.Key);
            if (!Found || !SameRecord(*Found, Entry.Value)) std::abort();
        }
    }

    const FString Raw(reinterpret_cast<const char*>(Data), Size);
    const JIChatRules::FChatAction Action = JIChatRules::ParseChat(Raw, 3, 1);
    if (Action.Text.CharLen() > JIChatRules::MaxChatChars) std::abort();
    return 0;
}
