/*
 * Stores and looks up material parameters by name. A dynamic instance answers from its own maps
 * first and then asks its parent, which may be another instance, so a lookup can climb the chain.
 * Setting vectors and scalars goes through SetIn, which remembers the last position used in each
 * map.
 */
#include "engine/world/Material.h"

#include <cstring>

namespace {
// Leaves Out untouched on a miss, so a caller's preset default survives.
template <class V>
bool FindIn(const TMap<FName, V>& Map, const FName& Name, V& Out) {
    if (const V* Found = Map.Find(Name)) {
        Out = *Found;
        return true;
    }
    return false;
}
}  // namespace

bool UMaterialInterface::GetVectorParameterValue(const FName& Name, FLinearColor& Out) const {
    return FindIn(VectorParameters, Name, Out);
}
bool UMaterialInterface::GetScalarParameterValue(const FName& Name, float& Out) const {
    return FindIn(ScalarParameters, Name, Out);
}
bool UMaterialInterface::GetTextureParameterValue(const FName& Name, UTexture*& Out) const {
    return FindIn(TextureParameters, Name, Out);
}

template <class V>
void UMaterialInstanceDynamic::SetIn(TMap<FName, V>& Map, int32& Last, const FName& Name, const V& Value) {
    // Last is only a hint: the range check and the name comparison confirm it before use.
    if (Last >= 0 && Last < Map.Num()) {
        auto& Pair = *(Map.begin() + Last);
        // The same spelling is the same name; another spelling may still be it, ignoring case.
        if (Pair.Key.ToString() == Name.ToString() || Pair.Key == Name) {
            // Compares bits rather than values, so 0.0f is replaced by -0.0f although the two
            // compare equal.
            if (std::memcmp(&Pair.Value, &Value, sizeof(V)) != 0) Pair.Value = Value;
            return;
        }
    }
    Map.Add(Name, Value);
    Last = 0;
    // Counts entries up to the name to find its position; a name found third gives Last = 2.
    for (const auto& Pair : Map) {
        if (Pair.Key == Name) return;
        ++Last;
    }
    Last = INDEX_NONE;
}
// The header's inline setters call SetIn from other source files, so each value type they use must
// be instantiated here.
template void UMaterialInstanceDynamic::SetIn(TMap<FName, FLinearColor>&, int32&, const FName&,
                                              const FLinearColor&);
template void UMaterialInstanceDynamic::SetIn(TMap<FName, float>&, int32&, const FName&, const float&);

UMaterialInstanceDynamic* UMaterialInstanceDynamic::Create(UMaterialInterface* Parent, UObject* Outer,
                                                           const FName& Name) {
    UMaterialInstanceDynamic* MID = NewObject<UMaterialInstanceDynamic>(Outer, Name);
    MID->Parent = IsValid(Parent) ? Parent : nullptr;
    return MID;
}

bool UMaterialInstanceDynamic::GetVectorParameterValue(const FName& Name, FLinearColor& Out) const {
    return FindIn(VectorParameters, Name, Out) || (Parent && Parent->GetVectorParameterValue(Name, Out));
}
bool UMaterialInstanceDynamic::GetScalarParameterValue(const FName& Name, float& Out) const {
    return FindIn(ScalarParameters, Name, Out) || (Parent && Parent->GetScalarParameterValue(Name, Out));
}
bool UMaterialInstanceDynamic::GetTextureParameterValue(const FName& Name, UTexture*& Out) const {
    return FindIn(TextureParameters, Name, Out) || (Parent && Parent->GetTextureParameterValue(Name, Out));
}
