#include "engine/world/Object.h"

#include <unordered_set>

namespace {

struct FObjectSlot {
    UObject* Object = nullptr;
    uint32 Serial = 0;
};

// Slot 0 is never used, so a zero index or serial always reads as empty.
struct FObjectTable {
    std::vector<FObjectSlot> Slots{1};
    std::vector<uint32> FreeSlots;
    std::unordered_set<const UObject*> Live;
    uint32 NextSerial = 1;
    uint32 NextUniqueID = 1;
};

FObjectTable& Table() {
    static FObjectTable* T = new FObjectTable();  // outlives every static object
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
    }
    T.Slots[ObjectIndex] = {this, SerialNumber};
    T.Live.insert(this);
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
    T.Live.erase(this);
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
    for (int32 I = 0; I < Owned.Num(); ++I) {
        if (Owned[I].get() == Child) {
            std::unique_ptr<UObject> Out = std::move(Owned[I]);
            Owned.RemoveAt(I);
            return Out;
        }
    }
    return nullptr;
}

UObject* UObject::ResolveWeak(uint32 Index, uint32 Serial) {
    const FObjectTable& T = Table();
    if (Index == 0 || Index >= T.Slots.size()) return nullptr;
    const FObjectSlot& Slot = T.Slots[Index];
    return Slot.Serial == Serial ? Slot.Object : nullptr;
}

bool UObject::IsLiveAddress(const UObject* P) { return Table().Live.count(P) != 0; }

void InitObjectOuter(UObject* Object, UObject* Outer, const FString& Name) {
    Object->Outer = Outer;
    if (!Name.IsEmpty()) Object->Name = Name;
    else if (Object->Name.IsEmpty())
        Object->Name = Object->GetClass()->GetName() + "_" + FString::FromInt(Object->UniqueID);
    (Outer ? *Outer : RootOwner()).AdoptOwned(Object);
    Object->PostInitProperties();
}
