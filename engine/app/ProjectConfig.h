// The project's configuration, registered by the program before the loop starts: which game
// instance and game mode classes the engine makes, and the map it opens when the command line names
// none (and to which a client returns after a failure).
#pragma once

#include "engine/core/String.h"

class UClass;

struct FProjectConfig {
    FString ProjectName;
    // Null means the engine's base classes.
    UClass* GameInstanceClass = nullptr;
    UClass* GameModeClass = nullptr;
    FString GameDefaultMap = "Entry";
};
