/*
 * Keeps the project version text and derives from it the number that peers compare, unless a
 * nonzero override is set.
 */
#include "engine/net/NetworkVersion.h"

namespace {
FString GProjectVersion = "1.0.0";
uint32 GNetworkVersionOverride = 0;

// "1.2.3" -> 1002003: newer versions compare larger.
uint32 NumberOf(const FString& Version) {
    uint32 Result = 0;
    int32 Parts = 0;
    for (const FString& Part : Version.ParseIntoArray(".")) {
        if (Parts++ == 3) break;
        uint32 N = 0;
        for (char C : Part) {
            // Reading stops at the first non-digit, so "3-beta" counts as 3.
            if (C < '0' || C > '9') break;
            N = N * 10 + uint32(C - '0');
        }
        // "1.2" gives 1, then 1002, and the padding below makes it 1002000.
        Result = Result * 1000 + (N % 1000);
    }
    while (Parts++ < 3) Result *= 1000;
    return Result;
}
}  // namespace

const FString& FNetworkVersion::GetProjectVersion() { return GProjectVersion; }
void FNetworkVersion::SetProjectVersion(const FString& Version) { GProjectVersion = Version; }

uint32 FNetworkVersion::GetLocalNetworkVersion() {
    // Zero means no override, so setting zero restores the derived number.
    return GNetworkVersionOverride ? GNetworkVersionOverride : NumberOf(GProjectVersion);
}

void FNetworkVersion::SetLocalNetworkVersion(uint32 Version) { GNetworkVersionOverride = Version; }
