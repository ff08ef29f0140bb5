// Registers the skeletal stand-ins of the content catalogue (StandInCatalog.h: bones, parts, clips)
// with the asset registry as skeletal meshes and clips, built on first load. Idempotent; the main loop
// calls it at start-up and the first skeletal mesh component made calls it too.
#pragma once

void RegisterSkeletalStandIns();
