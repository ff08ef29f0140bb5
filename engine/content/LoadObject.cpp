/*
 * Loads by path through the registry and gives null when the object's class does not match.
 */
#include "engine/content/LoadObject.h"

UObject* StaticLoadObject(UClass* Class, UObject*, const FString& Name, const char*, uint32) {
    UObject* Found = FAssetRegistry::Get().Load(Name);
    if (!Found || (Class && !Found->IsA(Class))) return nullptr;
    return Found;
}
