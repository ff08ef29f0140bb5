/*
 * Adds a vertical projection offset to the view after the base update, and leaves it alone without
 * an AJIPlayerController.
 */
#include "game/client/JICameraManager.h"

#include "game/client/JIPlayerController.h"

void AJICameraManager::UpdateViewTarget(FTViewTarget& OutVT, float DeltaTime) {
    Super::UpdateViewTarget(OutVT, DeltaTime);
    if (const AJIPlayerController* PC = Cast<AJIPlayerController>(GetOwningPlayerController()))
        OutVT.POV.OffCenterProjectionOffset = FVector2D(0.f, -PC->ViewOffsetY);
}
