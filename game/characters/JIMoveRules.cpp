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
    if (!Overrides().IsEmpty())
        if (IJIMoveRules* const* Set = Overrides().Find(World)) return *Set;
    AGameModeBase* Mode = World->GetAuthGameMode();
    if (!Mode) return nullptr;
    // Movers ask every frame; the cross-cast is made once per game mode. An object of the same
    // class at the same address casts to the same place, so address and class are the key.
    struct FLast {
        const AGameModeBase* Mode = nullptr;
        const UClass* Class = nullptr;
        IJIMoveRules* Rules = nullptr;
    };
    static thread_local FLast Last;
    const UClass* Class = Mode->GetClass();
    if (Mode != Last.Mode || Class != Last.Class) Last = {Mode, Class, dynamic_cast<IJIMoveRules*>(Mode)};
    return Last.Rules;
}

void JIMoveRules::SetOverride(UWorld* World, IJIMoveRules* Rules) {
    if (Rules) {
        Overrides().Add(World, Rules);
    } else {
        Overrides().Remove(World);
    }
}
