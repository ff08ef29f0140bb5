/*
 * Stores boxes in drawing order and resolves overlaps by priority, then by latest added. The
 * returned pointers refer into Boxes, so they must not be kept across Add or Reset.
 */
#include "engine/world/HitBoxList.h"

void FHitBoxList::Add(const FVector2D& Position, const FVector2D& Size, const FName& Name, bool bConsumesInput,
                      int32 Priority) {
    Boxes.Add({Position, Size, Name, bConsumesInput, Priority});
}

TArray<const FHUDHitBox*> FHitBoxList::FindClickTargets(const FVector2D& Point) const {
    TArray<const FHUDHitBox*> Under;
    for (int32 I = Boxes.Num() - 1; I >= 0; --I)
        if (Boxes[I].Contains(Point)) Under.Add(&Boxes[I]);
    // Latest first already; a stable sort by priority keeps that order within a priority.
    std::stable_sort(Under.begin(), Under.end(),
                     [](const FHUDHitBox* A, const FHUDHitBox* B) { return A->Priority > B->Priority; });
    const int32 FirstConsumer = Under.IndexOfByPredicate([](const FHUDHitBox* B) { return B->bConsumesInput; });
    // Boxes below the first consumer are cut off: with priorities 5, 3, 1 and the middle one
    // consuming, 5 and 3 remain.
    if (FirstConsumer != INDEX_NONE) Under.SetNum(FirstConsumer + 1);
    return Under;
}

const FHUDHitBox* FHitBoxList::FindTopAt(const FVector2D& Point) const {
    const FHUDHitBox* Top = nullptr;
    // The >= lets a later box win a tie, matching FindClickTargets.
    for (const FHUDHitBox& Box : Boxes)
        if (Box.Contains(Point) && (!Top || Box.Priority >= Top->Priority)) Top = &Box;
    return Top;
}
