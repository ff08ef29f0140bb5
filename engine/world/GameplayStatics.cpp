/*
 * Reads join options by passing the lookups to FURLOptions and adding an integer form with a
 * default.
 */
#include "engine/world/GameplayStatics.h"

#include <cstdlib>

#include "engine/core/URL.h"

bool UGameplayStatics::HasOption(const FString& Options, const FString& Key) { return FURLOptions::Has(Options, Key); }

FString UGameplayStatics::ParseOption(const FString& Options, const FString& Key) {
    return FURLOptions::Parse(Options, Key);
}

int32 UGameplayStatics::GetIntOption(const FString& Options, const FString& Key, int32 DefaultValue) {
    int32 Value = DefaultValue;
    // Value already holds DefaultValue, so an absent key returns it without any parsing.
    if (HasOption(Options, Key)) FCString::TryAtoi(*ParseOption(Options, Key), Value);
    return Value;
}
