// The frame's animation step for a world: every registered skeletal mesh component whose tick is on
// first updates its instance and copies into its proxy (game thread), then every pose is evaluated.
// Poses are evaluated here one after another on the game thread; a proxy must still read only its
// own copies. The meshes come from the world's list of animated components; a world that renders
// nothing does no animation work at all (nothing would show the poses).
#pragma once

class UWorld;

namespace FAnimationUpdate {
void UpdateWorld(UWorld* World, float DeltaSeconds);
}
