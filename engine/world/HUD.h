// The canvas HUD of a local player. The renderer sets Canvas (engine/render's UCanvas) and the
// projection of the frame, then calls DrawHUD once per drawn frame; DrawHUD's base discards the
// previous frame's hit boxes, so a subclass calls it first and adds this frame's boxes as it draws.
#pragma once

#include <functional>

#include "engine/world/Actor.h"
#include "engine/world/HitBoxList.h"

class APlayerController;
class UCanvas;

class AHUD : public AActor {
    DECLARE_CLASS(AHUD, AActor)
public:
    AHUD() = default;

    virtual void DrawHUD();
    virtual void NotifyHitBoxClick(const FName& BoxName) {}
    virtual void NotifyHitBoxRelease(const FName& BoxName) {}

    void AddHitBox(const FVector2D& Position, const FVector2D& Size, const FName& Name, bool bConsumesInput,
                   int32 Priority = 0);
    const FHitBoxList& GetHitBoxes() const { return HitBoxes; }
    // Delivers a press or release at the point to the boxes it reaches; true when one consumed it.
    bool HandleClick(const FVector2D& Point, bool bPressed);

    // A world point in canvas pixels (X, Y) with its depth in Z (> 0 in front of the camera), through
    // the projection the renderer installed for this frame; without one, every point is behind.
    FVector Project(const FVector& Location, bool bClampToZeroPlane = true) const;
    std::function<FVector(const FVector&)> Projector;

    APlayerController* GetOwningPlayerController() const { return PlayerOwner; }
    APlayerController* PlayerOwner = nullptr;
    UCanvas* Canvas = nullptr;
    bool bShowHUD = true;

private:
    FHitBoxList HitBoxes;
};
