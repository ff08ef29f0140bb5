#include "engine/world/Object.h"

#include <cstdint>
#include <vector>

namespace {

// The addresses of the objects not yet freed: an open-addressed set (linear probing, at most half
// full, backward-shift removal), so IsValid costs one probe into one flat array on the hot paths.
class FLiveAddressSet {
public:
    bool Contains(const UObject* P) const {
        if (!P || Slots.empty()) return false;
        for (size_t S = Home(P);; S = (S + 1) & Mask()) {
            if (Slots[S] == P) return true;
            if (!Slots[S]) return false;
        }
    }
    void Insert(const UObject* P) {
        if ((Count + 1) * 2 > Slots.size()) Grow();
        if (Place(P)) ++Count;
    }
    void Erase(const UObject* P) {
        if (Slots.empty()) return;
        size_t Hole = Home(P);
        while (Slots[Hole] != P) {
            if (!Slots[Hole]) return;
            Hole = (Hole + 1) & Mask();
        }
        Slots[Hole] = nullptr;
        --Count;
        // Later members of the run move into the hole unless their home lies between hole and them.
        for (size_t Next = (Hole + 1) & Mask(); Slots[Next]; Next = (Next + 1) & Mask()) {
            const size_t H = Home(Slots[Next]);
            const bool bStays = Hole <= Next ? (Hole < H && H <= Next) : (Hole < H || H <= Next);
            if (bStays) continue;
            Slots[Hole] = Slots[Next];
            Slots[Next] = nullptr;
            Hole = Next;
        }
    }

private:
    size_t Mask() const { return Slots.size() - 1; }
    size_t Home(const UObject* P) const {
        const uint64_t X = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(P)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(X >> 32) & Mask();
    }
    bool Place(const UObject* P) {
        size_t S = Home(P);
        for (; Slots[S]; S = (S + 1) & Mask())
            if (Slots[S] == P) return false;
        Slots[S] = P;
        return true;
    }
    void Grow() {
        std::vector<const UObject*> Old = std::move(Slots);
        Slots.assign(Old.empty() ? 1024 : Old.size() * 2, nullptr);
        for (const UObject* P : Old)
            if (P) Place(P);
    }

    std::vector<const UObject*> Slots;
    size_t Count = 0;
};

using FObjectSlot = object_detail::FWeakSlot;

// Slot 0 is never used, so a zero index or serial always reads as empty.
struct FObjectTable {
    std::vector<FObjectSlot> Slots{1};
    std::vector<uint32> FreeSlots;
    FLiveAddressSet Live;
    uint32 NextSerial = 1;
    uint32 NextUniqueID = 1;
};

FObjectTable& Table() {
    static FObjectTable* T = [] {
        auto* New = new FObjectTable();  // outlives every static object
        object_detail::WeakSlots = {New->Slots.data(), static_cast<uint32>(New->Slots.size())};
        return New;
    }();
    return *T;
}

TMap<FName, UClass*>& ClassRegistry() {
    static TMap<FName, UClass*>* Registry = new TMap<FName, UClass*>();
    return *Registry;
}

// Objects made without an outer stay until exit.
UObject& RootOwner() {
    static UObject* Root = new UObject();
    return *Root;
}

}  // namespace

UClass::UClass(const char* InName, UClass* InParent, FFactory InFactory)
    : Name(InName), Parent(InParent), Factory(InFactory) {
    ClassRegistry().Add(FName(Name), this);
}

bool UClass::IsChildOf(const UClass* Other) const {
    for (const UClass* C = this; C; C = C->Parent)
        if (C == Other) return true;
    return false;
}

UObject* UClass::GetDefaultObject() const {
    if (!DefaultObject && Factory) {
        DefaultObject = Factory();
        DefaultObject->Rename("Default__" + Name);
        DefaultObject->AddToRoot();
    }
    return DefaultObject;
}

UClass* UClass::FindClass(const FName& Name) {
    UClass* const* Found = ClassRegistry().Find(Name);
    return Found ? *Found : nullptr;
}

UClass* UObject::StaticClass() {
    static UClass Class("UObject", nullptr, object_detail::FactoryOf<UObject>());
    return &Class;
}

UObject::UObject() {
    FObjectTable& T = Table();
    UniqueID = T.NextUniqueID++;
    SerialNumber = T.NextSerial++;
    if (!T.FreeSlots.empty()) {
        ObjectIndex = T.FreeSlots.back();
        T.FreeSlots.pop_back();
    } else {
        ObjectIndex = static_cast<uint32>(T.Slots.size());
        T.Slots.emplace_back();
        object_detail::WeakSlots = {T.Slots.data(), static_cast<uint32>(T.Slots.size())};
    }
    T.Slots[ObjectIndex] = {this, SerialNumber};
    T.Live.Insert(this);
}

UObject::~UObject() {
    bPendingKill = true;
    // Children go first, newest first, while this object is still whole.
    while (!Owned.IsEmpty()) {
        std::unique_ptr<UObject> Child = std::move(Owned.Last());
        Owned.pop_back();
        Child.reset();
    }
    FObjectTable& T = Table();
    T.Slots[ObjectIndex] = {};
    T.FreeSlots.push_back(ObjectIndex);
    T.Live.Erase(this);
}

UWorld* UObject::GetWorld() const { return Outer ? Outer->GetWorld() : nullptr; }

void UObject::MarkPendingKill() {
    bPendingKill = true;
    Table().Slots[ObjectIndex].Object = nullptr;
}

void UObject::AdoptOwned(UObject* Child) {
    if (Child) Owned.Emplace_GetRef(Child);
}

std::unique_ptr<UObject> UObject::ReleaseOwned(UObject* Child) {
    // Looked for from the newest: what goes first is mostly what was made last (effects of a
    // moment on an actor that owns thousands of lasting parts). Each child is owned once.
    for (int32 I = Owned.Num() - 1; I >= 0; --I) {
        if (Owned[I].get() == Child) {
            std::unique_ptr<UObject> Out = std::move(Owned[I]);
            Owned.RemoveAt(I);
            return Out;
        }
    }
    return nullptr;
}

bool UObject::IsLiveAddress(const UObject* P) { return Table().Live.Contains(P); }

void InitObjectOuter(UObject* Object, UObject* Outer, const FString& Name) {
    Object->Outer = Outer;
    if (!Name.IsEmpty())
        Object->Name = Name;
    else if (Object->Name.IsEmpty())
        Object->Name = Object->GetClass()->GetName() + "_" + FString::FromInt(Object->UniqueID);
    (Outer ? *Outer : RootOwner()).AdoptOwned(Object);
    Object->PostInitProperties();
}
