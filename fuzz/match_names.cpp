// Names that reach the host from outside: the "Name" option of a join and a rename request. Any
// bytes must clean to a short name of safe characters, and the unique form must stay as short.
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
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const FString Raw(reinterpret_cast<const char*>(Data), Size);
    const FString Clean = JINameRules::CleanName(Raw);
    if (!IsSafe(Clean)) std::abort();
    if (!IsSafe(JINameRules::JoinOptionName(Raw, "HOST-PC"))) std::abort();
    int32 Tries = 0;
    const FString Unique = JINameRules::UniqueName(Clean, [&](const FString&) { return ++Tries < 50; });
    if (!IsSafe(Unique)) std::abort();
    FIntPoint Tile;
    AJIGameMode::ParseTileOption(Raw, Tile);
    return 0;
}
