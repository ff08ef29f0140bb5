// Join URL options: "?Name=Pingu?Seat?listen" -> keys with optional values, compared without case.
#pragma once

#include "engine/core/String.h"

class UGameplayStatics {
public:
    // True when Options holds the key, with or without a value.
    static bool HasOption(const FString& Options, const FString& Key);
    // The key's value ("" when absent or given without "=").
    static FString ParseOption(const FString& Options, const FString& Key);
    static int32 GetIntOption(const FString& Options, const FString& Key, int32 DefaultValue);
};
