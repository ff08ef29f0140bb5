// Materials as parameter sets that a renderer interprets ("Color", "Tint", "Glow", "Opacity",
// "Roughness", "Icon"). A dynamic instance stores whatever it is given: a parameter its parent does
// not know is kept and ignored by the renderer, never an error. Lookups fall back to the parent.
#pragma once

#include "engine/core/Math.h"
#include "engine/world/Object.h"

class UTexture;

class UMaterialInterface : public UObject {
    DECLARE_CLASS(UMaterialInterface, UObject)
public:
    UMaterialInterface() = default;

    // The parameter's value here or in a parent; false when nobody sets it.
    virtual bool GetVectorParameterValue(const FName& Name, FLinearColor& Out) const;
    virtual bool GetScalarParameterValue(const FName& Name, float& Out) const;
    virtual bool GetTextureParameterValue(const FName& Name, UTexture*& Out) const;
    // The material at the top of the parent chain, or null.
    virtual class UMaterial* GetMaterial() { return nullptr; }
    virtual UMaterialInterface* GetParent() const { return nullptr; }

    TMap<FName, FLinearColor> VectorParameters;
    TMap<FName, float> ScalarParameters;
    TMap<FName, UTexture*> TextureParameters;
};

// A content material: its parameters are the defaults. BlendMode and ShadingModel are hints for the
// renderer ("Opaque", "Translucent", "Additive"; "Lit", "Unlit").
class UMaterial : public UMaterialInterface {
    DECLARE_CLASS(UMaterial, UMaterialInterface)
public:
    UMaterial() = default;
    UMaterial* GetMaterial() override { return this; }
    FName BlendMode = "Opaque";
    FName ShadingModel = "Lit";
};

class UMaterialInstanceDynamic : public UMaterialInterface {
    DECLARE_CLASS(UMaterialInstanceDynamic, UMaterialInterface)
public:
    UMaterialInstanceDynamic() = default;

    // A new instance of Parent owned by Outer. A missing parent gives an instance that draws with the
    // renderer's default material and still takes parameters.
    static UMaterialInstanceDynamic* Create(UMaterialInterface* Parent, UObject* Outer,
                                            const FName& Name = FName());

    // A caller that sets one parameter every frame finds it again at once: the instance remembers
    // where the last one of each kind was, and a value equal bit for bit is not written again.
    void SetVectorParameterValue(const FName& Name, const FLinearColor& Value) {
        SetIn(VectorParameters, LastVector, Name, Value);
    }
    void SetScalarParameterValue(const FName& Name, float Value) {
        SetIn(ScalarParameters, LastScalar, Name, Value);
    }
    void SetTextureParameterValue(const FName& Name, UTexture* Value) { TextureParameters.Add(Name, Value); }

    bool GetVectorParameterValue(const FName& Name, FLinearColor& Out) const override;
    bool GetScalarParameterValue(const FName& Name, float& Out) const override;
    bool GetTextureParameterValue(const FName& Name, UTexture*& Out) const override;
    UMaterial* GetMaterial() override { return Parent ? Parent->GetMaterial() : nullptr; }
    UMaterialInterface* GetParent() const override { return Parent; }

private:
    template <class V>
    static void SetIn(TMap<FName, V>& Map, int32& Last, const FName& Name, const V& Value);

    UMaterialInterface* Parent = nullptr;
    int32 LastVector = INDEX_NONE;  // where the last vector and scalar set found their names
    int32 LastScalar = INDEX_NONE;
};
