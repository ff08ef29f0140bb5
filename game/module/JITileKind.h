// Byte kinds of the arena's tile map and the classes of kinds that the rules test.
// Kinds are never replicated: every machine parses the same compiled-in grids.
#pragma once

#include "engine/core/Containers.h"

enum class EJITileKind : uint8 {
    None = 0,  // no tile: outside every grid, or a space in a grid
    Floor = 1,
    RedPad = 2,  // lobby team pads
    BluePad = 3,
    RedHatPad = 4,  // lobby hat-vote pads
    BlueHatPad = 5,
    MapPad = 6,    // lobby map-vote pad
    LowPropA = 7,  // low props: blocking, but a dash passes over them
    LowPropB = 8,
    Solid = 9,     // walls, trees, rocks, cannons, the rankings board; also a raised duel wall
    Snowman = 10,  // blocks; breakable
    Ice = 11,      // walkable and slippery
    BreakableWall = 12,
};

namespace JITileClass {
constexpr uint32 Bit(EJITileKind K) { return 1u << static_cast<uint8>(K); }

// One mask per class; a kind outside the enum belongs to none.
inline constexpr uint32 Walkable = Bit(EJITileKind::Floor) | Bit(EJITileKind::RedPad) |
                                   Bit(EJITileKind::BluePad) | Bit(EJITileKind::RedHatPad) |
                                   Bit(EJITileKind::BlueHatPad) | Bit(EJITileKind::MapPad) |
                                   Bit(EJITileKind::Ice);
inline constexpr uint32 DashPassable =
    Walkable | Bit(EJITileKind::LowPropA) | Bit(EJITileKind::LowPropB) | Bit(EJITileKind::Snowman);
inline constexpr uint32 BlastPassable = Walkable;
inline constexpr uint32 BlastBreakable = Bit(EJITileKind::Snowman) | Bit(EJITileKind::BreakableWall);
inline constexpr uint32 BlastStopping = Bit(EJITileKind::None) | Bit(EJITileKind::LowPropA) |
                                        Bit(EJITileKind::LowPropB) | Bit(EJITileKind::Solid);

constexpr bool Has(uint32 Mask, EJITileKind K) { return static_cast<uint8>(K) < 32 && (Mask & Bit(K)) != 0; }
}  // namespace JITileClass

// A penguin or the leopard may stand on and enter the tile.
constexpr bool IsWalkableKind(EJITileKind K) { return JITileClass::Has(JITileClass::Walkable, K); }
// The tile may be the middle tile of a two-tile dash.
constexpr bool IsDashPassableKind(EJITileKind K) { return JITileClass::Has(JITileClass::DashPassable, K); }
// A blast arm covers the tile and goes on.
constexpr bool IsBlastPassableKind(EJITileKind K) { return JITileClass::Has(JITileClass::BlastPassable, K); }
// A blast arm covers the tile and ends there.
constexpr bool IsBlastBreakableKind(EJITileKind K) {
    return JITileClass::Has(JITileClass::BlastBreakable, K);
}
// A blast arm ends before the tile.
constexpr bool IsBlastStoppingKind(EJITileKind K) { return JITileClass::Has(JITileClass::BlastStopping, K); }
