#include "engine/world/HUD.h"

#include <cmath>

#include "engine/world/PlayerController.h"

void AHUD::DrawHUD() { HitBoxes.Empty(); }

void AHUD::AddHitBox(const FVector2D& Position, const FVector2D& Size, const FName& Name, bool bConsumesInput,
                     int32 Priority) {
    HitBoxes.Add(FHUDHitBox{Position, Size, Name, bConsumesInput, Priority});
}

const FHUDHitBox* AHUD::GetHitBoxAtCoordinates(const FVector2D& Point, bool bConsumingInput) const {
    const FHUDHitBox* Best = nullptr;
    for (const FHUDHitBox& Box : HitBoxes) {
        if (!Box.Contains(Point) || (bConsumingInput && !Box.bConsumesInput)) continue;
        if (!Best || Box.Priority >= Best->Priority) Best = &Box;
    }
    return Best;
}

bool AHUD::HandleClick(const FVector2D& Point, bool bPressed) {
    const FHUDHitBox* Box = GetHitBoxAtCoordinates(Point);
    if (!Box) return false;
    const FName Name = Box->Name;
    const bool bConsumes = Box->bConsumesInput;
    if (bPressed) NotifyHitBoxClick(Name);
    else NotifyHitBoxRelease(Name);
    return bConsumes;
}

FVector AHUD::Project(const FVector& Location, bool bClampToZeroPlane) const {
    // The view the local player saw last; a HUD without an owner projects from the origin.
    FMinimalViewInfo View;
    if (PlayerOwner && IsValid(PlayerOwner->PlayerCameraManager))
        View = PlayerOwner->PlayerCameraManager->GetCameraCachePOV();
    return ProjectWithView(View, CanvasSize, Location, bClampToZeroPlane);
}

FVector AHUD::ProjectWithView(const FMinimalViewInfo& View, const FVector2D& ViewSize, const FVector& Location,
                              bool bClampToZeroPlane) {
    // Camera space: X forward, Y right, Z up.
    const FVector Local = View.Rotation.UnrotateVector(Location - View.Location);
    const double HalfW = ViewSize.X * 0.5, HalfH = ViewSize.Y * 0.5;
    const double TanHalf = std::tan(View.FOV * 0.5 * PI / 180.0);
    const double Aspect = ViewSize.Y > 0 ? ViewSize.X / ViewSize.Y : 1.0;
    const double Depth = Local.X;
    if (std::fabs(Depth) < 1e-6) return FVector(HalfW, HalfH, bClampToZeroPlane ? 0.0 : Depth);
    // Normalised device coordinates (Y up), moved by the off-centre offset (see FMinimalViewInfo).
    const double Nx = Local.Y / (Depth * TanHalf) - View.OffCenterProjectionOffset.X;
    const double Ny = Local.Z * Aspect / (Depth * TanHalf) - View.OffCenterProjectionOffset.Y;
    FVector Out(HalfW + Nx * HalfW, HalfH - Ny * HalfH, Depth);
    if (bClampToZeroPlane && Depth < 0) Out.Z = 0;
    return Out;
}
