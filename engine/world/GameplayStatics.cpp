#include "engine/world/GameplayStatics.h"

#include <cstdlib>

namespace {
// Calls Fn(key, value, bHasValue) for each "?"-separated option; stops when it returns true.
template <class Fn>
bool ForEachOption(const FString& Options, Fn&& Visit) {
    for (const FString& Pair : Options.ParseIntoArray("?", true)) {
        const int32 Eq = Pair.Find("=");
        if (Eq == INDEX_NONE) {
            if (Visit(Pair, FString(), false)) return true;
        } else if (Visit(Pair.Left(Eq), Pair.Mid(Eq + 1), true)) {
            return true;
        }
    }
    return false;
}
}  // namespace

bool UGameplayStatics::HasOption(const FString& Options, const FString& Key) {
    return ForEachOption(Options, [&](const FString& K, const FString&, bool) {
        return K.Equals(Key, ESearchCase::IgnoreCase);
    });
}

FString UGameplayStatics::ParseOption(const FString& Options, const FString& Key) {
    FString Out;
    ForEachOption(Options, [&](const FString& K, const FString& V, bool) {
        if (!K.Equals(Key, ESearchCase::IgnoreCase)) return false;
        Out = V;
        return true;
    });
    return Out;
}

int32 UGameplayStatics::GetIntOption(const FString& Options, const FString& Key, int32 DefaultValue) {
    if (!HasOption(Options, Key)) return DefaultValue;
    return static_cast<int32>(std::strtol(*ParseOption(Options, Key), nullptr, 10));
}
