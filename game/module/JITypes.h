// Shared enums and records of the game: they travel in replicated properties and remote-call
// parameters, so the enum values are fixed and every record is plain data compared member by member.
//
// Tiles are FIntPoint (X column, Y row); a tile is 100 world units square and tile (x, y) has its
// centre at world (x*100, y*100, 0). The lobby and every arena share one coordinate space.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/String.h"
#include "engine/net/NetSerialization.h"

enum class EJIDir : uint8 { Down = 0, Left = 1, Up = 2, Right = 3 };
enum class EJITeam : uint8 { None = 0, Red = 1, Blue = 2 };
// The teams' colours, on the HUD and on the penguins' rings; a light grey for no team.
inline FLinearColor JITeamColor(EJITeam Team) {
    switch (Team) {
        case EJITeam::Red:
            return FLinearColor(0.95f, 0.18f, 0.15f, 1.f);
        case EJITeam::Blue:
            return FLinearColor(0.15f, 0.55f, 1.f, 1.f);
        default:
            return FLinearColor(0.9f, 0.9f, 0.9f, 1.f);
    }
}
enum class EJIPhase : uint8 {
    Lobby = 0,
    Countdown = 1,
    Starting = 2,
    Playing = 3,
    Results = 4,
    RoundOver = 5
};
enum class EJIItem : uint8 {
    None = 0,
    Thunder = 1,
    Present = 2,
    Star = 3,
    Boot = 4,
    BombPlus = 5,
    Swords = 6
};
enum class EJIMoveKind : uint8 { Walk = 0, Dash = 1, Teleport = 2, Turn = 3, Slide = 4 };

// Highest value of each enum, for range checks of values that arrive from the network.
inline constexpr uint8 EJIDirMax = 3;
inline constexpr uint8 EJITeamMax = 2;
inline constexpr uint8 EJIPhaseMax = 5;
inline constexpr uint8 EJIItemMax = 6;
inline constexpr uint8 EJIMoveKindMax = 4;

// One grid move of a penguin or the leopard. Seq grows with every new move (wrapping at 65535) so
// that two equal moves in a row still reach the other machines as a change.
struct FJIMoveState {
    FIntPoint From;
    FIntPoint To;
    EJIMoveKind Kind = EJIMoveKind::Teleport;
    EJIDir Facing = EJIDir::Down;
    float Duration = 0.f;
    uint16 Seq = 0;

    // Starts the mover's next move; a turn keeps the last move's tiles and duration and returns false.
    bool Begin(FIntPoint InFrom, FIntPoint InTo, EJIMoveKind InKind, EJIDir InFacing, float InDuration) {
        Seq = static_cast<uint16>(Seq + 1);
        Facing = InFacing;
        Kind = InKind;
        if (InKind == EJIMoveKind::Turn) return false;
        From = InFrom;
        To = InTo;
        Duration = InDuration;
        return true;
    }

    bool operator==(const FJIMoveState&) const = default;
};
// Its codec (JINetTypes.h) writes its fields' values only.
template <>
struct TNetPlainValue<FJIMoveState> : std::true_type {};

// A placed bomb as clients see it.
struct FJIBombState {
    int32 Id = 0;
    FIntPoint Tile;
    float ExplodeAt = 0.f;  // server world seconds
    uint8 Range = 1;        // tiles in each of the four directions
    EJITeam Team = EJITeam::None;

    bool operator==(const FJIBombState&) const = default;
};
// Its codec (JINetTypes.h) writes its fields' values only.
template <>
struct TNetPlainValue<FJIBombState> : std::true_type {};

// An item dropped by the seagull; it can be taken from LandAt on.
struct FJIPickup {
    int32 Id = 0;
    FIntPoint Tile;
    EJIItem Item = EJIItem::None;
    float LandAt = 0.f;        // server world seconds
    FVector_NetQuantize From;  // where it was dropped; sent rounded to whole units

    bool operator==(const FJIPickup&) const = default;
};
// Its codec (JINetTypes.h) writes its fields' values only.
template <>
struct TNetPlainValue<FJIPickup> : std::true_type {};

// One row of a match's results.
struct FJIResultRow {
    FString Name;
    EJITeam Team = EJITeam::None;
    int32 Freezes = 0;
    int32 Saves = 0;
    bool bFrozen = false;

    bool operator==(const FJIResultRow&) const = default;
};

// One row of the rankings board.
struct FJIRankRow {
    FString Name;
    int32 Wins = 0;
    int32 Games = 0;

    bool operator==(const FJIRankRow&) const = default;
};

// Tile step of a direction: Down +Y, Left -X, Up -Y, Right +X. Where all four directions are
// walked they go in this order, which settles the ties of every search.
inline constexpr FIntPoint JIDirDeltas[4] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
inline constexpr EJIDir JIAllDirs[4] = {EJIDir::Down, EJIDir::Left, EJIDir::Up, EJIDir::Right};

constexpr FIntPoint DirDelta(EJIDir Dir) { return JIDirDeltas[static_cast<uint8>(Dir) & 3]; }

// Tile distance: |dx| + |dy|; beside means 1.
constexpr int32 TileDistance(FIntPoint A, FIntPoint B) {
    return (A.X > B.X ? A.X - B.X : B.X - A.X) + (A.Y > B.Y ? A.Y - B.Y : B.Y - A.Y);
}
