// Text drawn in the world, facing along the component's forward axis.
#pragma once

#include "engine/world/PrimitiveComponent.h"

enum EHorizTextAligment { EHTA_Left, EHTA_Center, EHTA_Right };
enum EVerticalTextAligment { EVRTA_TextTop, EVRTA_TextCenter, EVRTA_TextBottom, EVRTA_QuadTop };

class UTextRenderComponent : public UPrimitiveComponent {
    DECLARE_CLASS(UTextRenderComponent, UPrimitiveComponent)
public:
    UTextRenderComponent() { CastShadow = false; }

    // The setters only store the value: nothing here rebuilds or notifies, so whoever draws the
    // text must read the fields again.
    void SetText(const FString& Value) { Text = Value; }
    const FString& GetText() const { return Text; }
    void SetTextRenderColor(const FColor& Value) { TextRenderColor = Value; }
    void SetWorldSize(float Value) { WorldSize = Value; }
    void SetHorizontalAlignment(EHorizTextAligment Value) { HorizontalAlignment = Value; }
    void SetVerticalAlignment(EVerticalTextAligment Value) { VerticalAlignment = Value; }
    void SetXScale(float Value) { XScale = Value; }
    void SetYScale(float Value) { YScale = Value; }
    // The material has no field here; it goes into slot 0 of the base class's materials.
    void SetTextMaterial(UMaterialInterface* Material) { SetMaterial(0, Material); }

    // These fields are public, and writing one directly has the same effect as calling its setter.
    FString Text;
    FColor TextRenderColor = FColor::White();
    float WorldSize = 26.f;
    float XScale = 1.f;
    float YScale = 1.f;
    EHorizTextAligment HorizontalAlignment = EHTA_Left;
    EVerticalTextAligment VerticalAlignment = EVRTA_TextBottom;
};
