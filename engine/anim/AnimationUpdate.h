// The frame's animation step for a world: every registered skeletal mesh component first updates
// its instance and copies into its proxy (game thread), then every pose is evaluated. Poses are
// evaluated here one after another on the game thread; a proxy must still read only its own copies.
#pragma once

class UWorld;

namespace FAnimationUpdate {
void UpdateWorld(UWorld* World, float DeltaSeconds);
}
