// The sun, the sky light, the sky atmosphere and the height fog: parameters a renderer reads.
#pragma once

#include "engine/world/SceneComponent.h"

class ULightComponentBase : public USceneComponent {
    DECLARE_CLASS(ULightComponentBase, USceneComponent)
public:
    ULightComponentBase() = default;
    void SetIntensity(float Value) { Intensity = Value; }
    // bSRGB: Value is given as an sRGB colour and stored as such (as FColor is).
    void SetLightColor(const FLinearColor& Value, bool bSRGB = true) {
        LightColor = Value.ToFColor(bSRGB);
    }
    FLinearColor GetLightColor() const { return FLinearColor(LightColor); }
    void SetCastShadows(bool b) { CastShadows = b; }

    float Intensity = 1.f;
    FColor LightColor = FColor::White();
    bool CastShadows = true;
};

class UDirectionalLightComponent : public ULightComponentBase {
    DECLARE_CLASS(UDirectionalLightComponent, ULightComponentBase)
public:
    UDirectionalLightComponent() { Intensity = 10.f; }
    void SetAtmosphereSunLight(bool b) { bAtmosphereSunLight = b; }
    bool bAtmosphereSunLight = false;
};

class USkyLightComponent : public ULightComponentBase {
    DECLARE_CLASS(USkyLightComponent, ULightComponentBase)
public:
    USkyLightComponent() = default;
    void SetRealTimeCapture(bool b) { bRealTimeCapture = b; }
    bool bRealTimeCapture = false;
};

class USkyAtmosphereComponent : public USceneComponent {
    DECLARE_CLASS(USkyAtmosphereComponent, USceneComponent)
public:
    USkyAtmosphereComponent() = default;
    // Rayleigh scattering colour of the clear sky; the renderer's sky gradient starts from it.
    FLinearColor RayleighScattering = FLinearColor(0.175287f, 0.409607f, 1.f);
    float AtmosphereHeight = 60.f;  // kilometres
};

class UExponentialHeightFogComponent : public USceneComponent {
    DECLARE_CLASS(UExponentialHeightFogComponent, USceneComponent)
public:
    UExponentialHeightFogComponent() = default;
    void SetFogDensity(float Value) { FogDensity = Value; }
    void SetFogHeightFalloff(float Value) { FogHeightFalloff = Value; }
    void SetFogInscatteringColor(const FLinearColor& Value) { FogInscatteringColor = Value; }
    void SetStartDistance(float Value) { StartDistance = Value; }

    float FogDensity = 0.02f;
    float FogHeightFalloff = 0.2f;
    FLinearColor FogInscatteringColor = FLinearColor(0.447f, 0.638f, 1.f);
    float StartDistance = 0.f;
};
