/*
 * Keeps one frame's clickable boxes, routes presses and releases to them, and projects world
 * points through the installed Projector.
 */
#include "engine/world/HUD.h"

void AHUD::DrawHUD() { HitBoxes.Reset(); }

void AHUD::AddHitBox(const FVector2D& Position, const FVector2D& Size, const FName& Name, bool bConsumesInput,
                     int32 Priority) {
    HitBoxes.Add(Position, Size, Name, bConsumesInput, Priority);
}

bool AHUD::HandleClick(const FVector2D& Point, bool bPressed) {
    // Copy the names first: a click handler may redraw and reset the list.
    TArray<FName> Names;
    bool bConsumed = false;
    for (const FHUDHitBox* Box : HitBoxes.FindClickTargets(Point)) {
        Names.Add(Box->Name);
        // One consuming box is enough to make the whole click count as consumed.
        bConsumed = bConsumed || Box->bConsumesInput;
    }
    for (const FName& Name : Names) {
        if (bPressed) NotifyHitBoxClick(Name);
        else NotifyHitBoxRelease(Name);
    }
    return bConsumed;
}

FVector AHUD::Project(const FVector& Location, bool bClampToZeroPlane) const {
    // Without a projector the depth is -1, or 0 when clamping was asked for.
    if (!Projector) return FVector(0, 0, bClampToZeroPlane ? 0 : -1);
    FVector Out = Projector(Location);
    if (bClampToZeroPlane && Out.Z < 0) Out.Z = 0;
    return Out;
}
