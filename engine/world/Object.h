// Objects, classes and weak pointers of the platform layer.
//
// Ownership: every object has an owner that deletes it. Actors belong to their world, components
// and run-time objects made with NewObject(Outer) belong to that outer, assets belong to the content
// registry, and objects made without an outer live until the program exits (rooted). Destroying an
// object marks it "pending kill" at once, so IsValid and every TWeakObjectPtr read it as gone from
// that moment; its memory is released later (the world's end of frame) by its owner.
//
// Classes: each reflected class declares itself with DECLARE_CLASS(ThisClass, SuperClass), which
// gives `Super`, a lazily made `StaticClass()` and the virtual `GetClass()`. A class becomes known by
// name once its StaticClass() has run; RegisterClass<T>() does that explicitly. Class checks (IsA,
// Cast, lookups by class) walk the object's class up its parent chain: no RTTI, no name compares,
// so they are cheap enough for every frame. Cast<T> needs T to declare its own class.
#pragma once

#include <memory>
#include <type_traits>

#include "engine/core/Containers.h"
#include "engine/core/String.h"

class UObject;
class UWorld;

// Name, parent and factory of a reflected class.
class UClass {
public:
    using FFactory = UObject* (*)();

    UClass(const char* InName, UClass* InParent, FFactory InFactory);

    const FString& GetName() const { return Name; }
    UClass* GetSuperClass() const { return Parent; }
    // True when this class is Other or derives from it.
    bool IsChildOf(const UClass* Other) const;
    // A new, unowned object of this class; null for abstract classes. The caller takes ownership.
    UObject* CreateInstance() const { return Factory ? Factory() : nullptr; }
    bool CanCreate() const { return Factory != nullptr; }
    // One shared instance that holds the class defaults, made on first use and never destroyed.
    UObject* GetDefaultObject() const;

    // The class registered under this name (case-insensitive), or null.
    static UClass* FindClass(const FName& Name);

private:
    FString Name;
    UClass* Parent;
    FFactory Factory;
    mutable UObject* DefaultObject = nullptr;
};

namespace object_detail {
template <class T>
UObject* Make() {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        return new T();
    } else {
        return nullptr;
    }
}
template <class T>
UClass::FFactory FactoryOf() {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        return &Make<T>;
    } else {
        return nullptr;
    }
}

// The object table's slots as weak pointers read them: kept in step by the table whenever its
// slots move, so that a weak read is a bounds check and one load, inline. Game thread only.
struct FWeakSlot {
    UObject* Object = nullptr;
    uint32 Serial = 0;
};
struct FWeakSlots {
    const FWeakSlot* Data = nullptr;
    uint32 Num = 0;
};
inline constinit FWeakSlots WeakSlots;
}  // namespace object_detail

#define DECLARE_CLASS(ThisClass, SuperClass)                                                               \
public:                                                                                                    \
    using Super = SuperClass;                                                                              \
    static UClass* StaticClass() {                                                                         \
        static UClass Class(#ThisClass, SuperClass::StaticClass(), object_detail::FactoryOf<ThisClass>()); \
        return &Class;                                                                                     \
    }                                                                                                      \
    UClass* GetClass() const override { return ThisClass::StaticClass(); }                                 \
    using DeclaredClass = ThisClass;                                                                       \
                                                                                                           \
private:

class UObject {
public:
    UObject();
    virtual ~UObject();
    UObject(const UObject&) = delete;
    UObject& operator=(const UObject&) = delete;

    static UClass* StaticClass();
    virtual UClass* GetClass() const { return StaticClass(); }
    using DeclaredClass = UObject;
    bool IsA(const UClass* Class) const { return GetClass()->IsChildOf(Class); }
    template <class T>
    bool IsA() const {
        return IsA(T::StaticClass());
    }

    const FString& GetName() const { return Name; }
    void Rename(const FString& NewName) { Name = NewName; }
    // The world this object lives in, through its outer chain; null for assets.
    virtual UWorld* GetWorld() const;
    UObject* GetOuter() const { return Outer; }
    uint32 GetUniqueID() const { return UniqueID; }

    bool IsPendingKill() const { return bPendingKill; }
    // Marks the object gone: weak pointers read null from now on. Memory stays until the owner frees it.
    void MarkPendingKill();

    // Runs once the outer and name are set (NewObject, CreateDefaultSubobject, spawning).
    virtual void PostInitProperties() {}

    // Keeps the object for the life of the program (loaded catalog assets). Objects here are never
    // collected, so this only records the intent.
    void AddToRoot() { bRooted = true; }
    bool IsRooted() const { return bRooted; }

    // Hands Child to this object: it is deleted with this object, or earlier by ReleaseOwned.
    void AdoptOwned(UObject* Child);
    // Takes a child back out of this object's care (the caller deletes it); null when not owned here.
    std::unique_ptr<UObject> ReleaseOwned(UObject* Child);

    // Slot and serial for weak pointers.
    uint32 GetObjectIndex() const { return ObjectIndex; }
    uint32 GetSerialNumber() const { return SerialNumber; }

    // The live object at a weak pointer's slot, or null when it was destroyed or freed.
    static UObject* ResolveWeak(uint32 Index, uint32 Serial) {
        const object_detail::FWeakSlots& S = object_detail::WeakSlots;
        if (Index == 0 || Index >= S.Num) return nullptr;
        const object_detail::FWeakSlot& Slot = S.Data[Index];
        return Slot.Serial == Serial ? Slot.Object : nullptr;
    }
    // True when P is the address of an object that has not been freed (pending kill or not).
    static bool IsLiveAddress(const UObject* P);

protected:
    // Lets NewObject place the object before its constructor-free setup.
    friend void InitObjectOuter(UObject* Object, UObject* Outer, const FString& Name);

private:
    FString Name;
    UObject* Outer = nullptr;
    uint32 UniqueID = 0;
    uint32 ObjectIndex = 0;
    uint32 SerialNumber = 0;
    bool bPendingKill = false;
    bool bRooted = false;
    TArray<std::unique_ptr<UObject>> Owned;
};

// Sets the outer and name of a freshly made object and hands it to the outer.
void InitObjectOuter(UObject* Object, UObject* Outer, const FString& Name);

// False for null, for a freed address and for an object being destroyed.
inline bool IsValid(const UObject* Object) {
    return Object && UObject::IsLiveAddress(Object) && !Object->IsPendingKill();
}

template <class T>
T* Cast(UObject* Object) {
    static_assert(std::is_same_v<typename T::DeclaredClass, std::remove_cv_t<T>>,
                  "Cast<T> needs T to declare its class with DECLARE_CLASS");
    return Object && Object->IsA(T::StaticClass()) ? static_cast<T*>(Object) : nullptr;
}
template <class T>
const T* Cast(const UObject* Object) {
    return Cast<T>(const_cast<UObject*>(Object));
}

// A new object owned by Outer (or by nobody, living until exit, when Outer is null).
template <class T>
T* NewObject(UObject* Outer = nullptr, const FName& Name = FName()) {
    T* Object = new T();
    InitObjectOuter(Object, Outer, Name.ToString());
    return Object;
}

// A new object of a class chosen at run time; null when the class is abstract or not derived from T.
template <class T>
T* NewObject(UObject* Outer, UClass* Class, const FName& Name = FName()) {
    if (!Class || !Class->IsChildOf(T::StaticClass())) return nullptr;
    UObject* Object = Class->CreateInstance();
    if (!Object) return nullptr;
    InitObjectOuter(Object, Outer, Name.ToString());
    return static_cast<T*>(Object);
}

template <class T>
UClass* RegisterClass() {
    return T::StaticClass();
}

// A pointer that reads null from the moment its object is destroyed.
template <class T>
class TWeakObjectPtr {
public:
    TWeakObjectPtr() = default;
    TWeakObjectPtr(std::nullptr_t) {}
    TWeakObjectPtr(const T* Object) { *this = Object; }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    TWeakObjectPtr(const TWeakObjectPtr<U>& Other) : TWeakObjectPtr(Other.Get()) {}

    TWeakObjectPtr& operator=(const T* Object) {
        if (Object && !Object->IsPendingKill()) {
            Index = Object->GetObjectIndex();
            Serial = Object->GetSerialNumber();
        } else {
            Reset();
        }
        return *this;
    }

    T* Get() const {
        if (Serial == 0) return nullptr;
        return static_cast<T*>(UObject::ResolveWeak(Index, Serial));
    }
    bool IsValid() const { return Get() != nullptr; }
    // True when it was ever set and its object is now gone.
    bool IsStale() const { return Serial != 0 && Get() == nullptr; }
    void Reset() { Index = Serial = 0; }

    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return IsValid(); }
    // Two weak pointers are equal when they were set to the same object (gone or not).
    bool operator==(const TWeakObjectPtr& O) const { return GetKey() == O.GetKey(); }
    bool operator==(const T* O) const { return Get() == O; }

    // Identity for maps and sets: stays the same after the object is gone.
    uint64 GetKey() const { return (static_cast<uint64>(Index) << 32) | Serial; }

private:
    uint32 Index = 0;
    uint32 Serial = 0;
};

template <class T>
struct std::hash<TWeakObjectPtr<T>> {
    size_t operator()(const TWeakObjectPtr<T>& P) const noexcept { return std::hash<uint64>()(P.GetKey()); }
};
