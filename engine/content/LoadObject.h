// Loading assets by object path, at run time and during construction.
#pragma once

#include "engine/content/AssetRegistry.h"

enum ELoadFlags : uint32 { LOAD_None = 0, LOAD_NoWarn = 1, LOAD_Quiet = 2 };

// The object at the path when it exists and is of Class (or derives from it); else null.
UObject* StaticLoadObject(UClass* Class, UObject* InOuter, const FString& Name, const char* Filename = nullptr,
                          uint32 LoadFlags = LOAD_None);

template <class T>
T* LoadObject(UObject* Outer, const FString& Name, const char* Filename = nullptr, uint32 LoadFlags = LOAD_None) {
    return static_cast<T*>(StaticLoadObject(T::StaticClass(), Outer, Name, Filename, LoadFlags));
}

// Finds assets in constructors: ConstructorHelpers::FObjectFinder<UStaticMesh> Cube(TEXT(...)).
namespace ConstructorHelpers {
template <class T>
struct FObjectFinder {
    explicit FObjectFinder(const FString& ObjectPath) : Object(LoadObject<T>(nullptr, ObjectPath)) {}
    bool Succeeded() const { return Object != nullptr; }
    T* Object;
};
}  // namespace ConstructorHelpers
