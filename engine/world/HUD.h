// The canvas HUD of a local player. The renderer sets Canvas and CanvasSize, then calls DrawHUD once
// per drawn frame; DrawHUD's base discards the previous frame's hit boxes, so a subclass calls it
// first and adds this frame's boxes while it draws.
#pragma once

#include "engine/world/Actor.h"
#include "engine/world/CameraComponent.h"

class APlayerController;
class UCanvas;

struct FHUDHitBox {
    FVector2D Position;
    FVector2D Size;
    FName Name;
    bool bConsumesInput = true;
    int32 Priority = 0;
    bool Contains(const FVector2D& P) const {
        return P.X >= Position.X && P.Y >= Position.Y && P.X < Position.X + Size.X && P.Y < Position.Y + Size.Y;
    }
};

class AHUD : public AActor {
    DECLARE_CLASS(AHUD, AActor)
public:
    AHUD() = default;

    virtual void DrawHUD();
    virtual void NotifyHitBoxClick(const FName& BoxName) {}
    virtual void NotifyHitBoxRelease(const FName& BoxName) {}

    void AddHitBox(const FVector2D& Position, const FVector2D& Size, const FName& Name, bool bConsumesInput,
                   int32 Priority = 0);
    // The box of highest priority under the point (the last added among equals), or null.
    const FHUDHitBox* GetHitBoxAtCoordinates(const FVector2D& Point, bool bConsumingInput = false) const;
    const TArray<FHUDHitBox>& GetHitBoxes() const { return HitBoxes; }
    // Clicks a box under the point, if any; true when a consuming box took it.
    bool HandleClick(const FVector2D& Point, bool bPressed);

    // A world point in canvas pixels (X, Y) with Z > 0 in front of the camera.
    FVector Project(const FVector& Location, bool bClampToZeroPlane = true) const;
    static FVector ProjectWithView(const FMinimalViewInfo& View, const FVector2D& ViewSize, const FVector& Location,
                                   bool bClampToZeroPlane);

    APlayerController* GetOwningPlayerController() const { return PlayerOwner; }
    APlayerController* PlayerOwner = nullptr;
    UCanvas* Canvas = nullptr;
    FVector2D CanvasSize{1280, 720};
    bool bShowHUD = true;

private:
    TArray<FHUDHitBox> HitBoxes;
};
