// The project's network version: a client and a server talk only when theirs are equal.
#pragma once

#include "engine/core/Containers.h"
#include "engine/core/String.h"

class FNetworkVersion {
public:
    // The project's version text, shown in logs ("1.0.0").
    static const FString& GetProjectVersion();
    static void SetProjectVersion(const FString& Version);
    // The number sent in the hello. Larger means newer, so the side with the smaller number is the
    // outdated one. Defaults to a value derived from the project version; tests may set it directly.
    static uint32 GetLocalNetworkVersion();
    static void SetLocalNetworkVersion(uint32 Version);
};
