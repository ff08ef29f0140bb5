// The local player's camera manager: moves the picture's centre up above the HUD's bottom panel.
#pragma once

#include "engine/world/PlayerCameraManager.h"

class AJICameraManager : public APlayerCameraManager {
    DECLARE_CLASS(AJICameraManager, APlayerCameraManager)
public:
    AJICameraManager() = default;

    // The base view, then the vertical off-centre offset -ViewOffsetY of the owning controller.
    void UpdateViewTarget(FTViewTarget& OutVT, float DeltaTime) override;
};
