// The HUD's clickable areas of one frame. Overlap order: a box of higher priority lies above one of lower
// priority; among equal priorities the box added later lies above (it was drawn later). A click goes to
// the boxes under the mouse from the top down, up to and including the first that consumes input.
#pragma once

#include "engine/core/Containers.h"
#include "engine/core/Math.h"
#include "engine/core/String.h"

struct FHUDHitBox {
    FVector2D Position;
    FVector2D Size;
    FName Name;
    bool bConsumesInput = true;
    int32 Priority = 0;

    // Edges at Position are inside, edges at Position + Size are not.
    bool Contains(const FVector2D& Point) const {
        return Point.X >= Position.X && Point.Y >= Position.Y && Point.X < Position.X + Size.X &&
               Point.Y < Position.Y + Size.Y;
    }
};

class FHitBoxList {
public:
    void Add(const FVector2D& Position, const FVector2D& Size, const FName& Name, bool bConsumesInput,
             int32 Priority);
    void Reset() { Boxes.Empty(); }
    int32 Num() const { return Boxes.Num(); }
    const TArray<FHUDHitBox>& GetBoxes() const { return Boxes; }
    // The topmost box under the point, or null.
    const FHUDHitBox* FindTopAt(const FVector2D& Point) const;
    // The boxes a click at the point reaches, topmost first.
    TArray<const FHUDHitBox*> FindClickTargets(const FVector2D& Point) const;

private:
    TArray<FHUDHitBox> Boxes;
};
