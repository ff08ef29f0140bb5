/*
 * Fills a view from the camera's world transform and lens settings, leaving the view's off-centre
 * offset as the caller set it.
 */
#include "engine/world/CameraComponent.h"

void UCameraComponent::GetCameraView(float DeltaTime, FMinimalViewInfo& DesiredView) {
    const FTransform T = GetComponentTransform();
    DesiredView.Location = T.GetLocation();
    DesiredView.Rotation = T.Rotator();
    DesiredView.FOV = FieldOfView;
    DesiredView.AspectRatio = AspectRatio;
    DesiredView.bConstrainAspectRatio = bConstrainAspectRatio;
}
