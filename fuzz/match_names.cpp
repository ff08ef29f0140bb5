// Names that reach the host from outside: the "Name" option of a join and a rename request. Any
// bytes must clean to a short name of safe characters, and the unique form must stay as short; a
// join name must come out short, well-formed and free of control characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/match/JIGameMode.h"
#include "game/match/JINameRules.h"

namespace {
bool IsSafe(const FString& Name) {
    if (Name.Len() > JINameRules::MaxNameChars) return false;
    for (const char C : Name) {
        const bool bOk = (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') ||
                         C == '_' || C == '-';
        if (!bOk) return false;
    }
    return true;
}

bool IsSafeJoinName(const FString& Name) {
    if (Name.CharLen() > JINameRules::MaxNameChars) return false;
    for (const char C : Name)
        if (static_cast<unsigned char>(C) < 0x20 || C == 0x7F) return false;
    // Made safe once more it stays the same: nothing malformed (and no C1 control) is left.
    return Name.IsEmpty() || JINameRules::JoinOptionName(Name, "HOST-PC") == Name;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const FString Raw(reinterpret_cast<const char*>(Data), Size);
    const FString Clean = JINameRules::CleanName(Raw);
    if (!IsSafe(Clean)) std::abort();
    if (!IsSafeJoinName(JINameRules::JoinOptionName(Raw, "HOST-PC"))) std::abort();
    int32 Tries = 0;
    const FString Unique = JINameRules::UniqueName(Clean, [&](const FString&) { return ++Tries < 50; });
    if (!IsSafe(Unique)) std::abort();
    FIntPoint Tile;
    AJIGameMode::ParseTileOption(Raw, Tile);
    return 0;
}
