#include "game/characters/JIMoveRules.h"

#include "engine/core/Containers.h"

namespace {
TMap<const UWorld*, IJIMoveRules*>& Overrides() {
    static TMap<const UWorld*, IJIMoveRules*> Map;
    return Map;
}
}  // namespace

IJIMoveRules* JIMoveRules::Find(UWorld* World) {
    if (!World) return nullptr;
    if (IJIMoveRules* const* Set = Overrides().Find(World)) return *Set;
    return nullptr;
}

void JIMoveRules::SetOverride(UWorld* World, IJIMoveRules* Rules) {
    if (Rules) {
        Overrides().Add(World, Rules);
    } else {
        Overrides().Remove(World);
    }
}
