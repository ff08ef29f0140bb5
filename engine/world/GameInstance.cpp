/*
 * Finds the first local player controller in the world's own order, or null without a world or a
 * local player.
 */
#include "engine/world/GameInstance.h"

#include "engine/world/PlayerController.h"
#include "engine/world/World.h"

APlayerController* UGameInstance::GetFirstLocalPlayerController() const {
    if (!World) return nullptr;
    for (APlayerController* PC : World->GetPlayerControllers())
        if (PC->IsLocalController()) return PC;
    return nullptr;
}
