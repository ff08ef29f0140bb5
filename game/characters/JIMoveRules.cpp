#include "game/characters/JIMoveRules.h"

#include "engine/world/GameModeBase.h"
#include "engine/world/World.h"

namespace {
TMap<const UWorld*, IJIMoveRules*>& Overrides() {
    static TMap<const UWorld*, IJIMoveRules*> Map;
    return Map;
}
}  // namespace

IJIMoveRules* JIMoveRules::Find(UWorld* World) {
    if (!World) return nullptr;
    if (IJIMoveRules* const* Set = Overrides().Find(World)) return *Set;
    return dynamic_cast<IJIMoveRules*>(World->GetAuthGameMode());
}

void JIMoveRules::SetOverride(UWorld* World, IJIMoveRules* Rules) {
    if (Rules) {
        Overrides().Add(World, Rules);
    } else {
        Overrides().Remove(World);
    }
}
