/*
 * Totals and clears the buckets that a frame is drawn from.
 */
#include "engine/render/SceneDrawList.h"

int32 FSceneDrawList::NumInstances() const {
    int32 N = 0;
    for (const auto& ByBlend : Instances)
        for (const auto& List : ByBlend) N += List.Num();
    // Shadow casters, quads and texts stay out of the total.
    for (const auto& List : Mirrored) N += List.Num();
    return N;
}

void FSceneDrawList::Reset() {
    for (auto& ByBlend : Instances)
        for (auto& List : ByBlend) List.Empty();
    for (auto& List : Mirrored) List.Empty();
    for (auto& List : ShadowCasters) List.Empty();
    Quads.Empty();
    Texts.Empty();
    // The defaults switch sun, sky light, atmosphere and fog off; View keeps its old value.
    Lighting = FSceneLighting();
}
