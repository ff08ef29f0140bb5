/*
 * Checks the plain records that describe moves, bombs, pickups and results, then the direction and
 * tile-kind helpers. The record tests cover default values, member-wise equality and counter
 * wrap-around. The tile test runs a table of expected answers through five predicates, then feeds
 * them numbers outside the table. Tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "game/module/JITileKind.h"
#include "game/module/JITypes.h"

TEST(JITypes, DefaultRecords) {
    // A const object without an initializer compiles only if its type supplies its own defaults,
    // so this line also guards against a member left uninitialized.
    const FJIMoveState Move;
    EXPECT_EQ(Move.From, FIntPoint(0, 0));
    EXPECT_EQ(Move.To, FIntPoint(0, 0));
    EXPECT_EQ(Move.Kind, EJIMoveKind::Teleport);
    EXPECT_EQ(Move.Facing, EJIDir::Down);
    EXPECT_EQ(Move.Duration, 0.f);
    EXPECT_EQ(Move.Seq, 0);

    const FJIBombState Bomb;
    EXPECT_EQ(Bomb.Range, 1);
    EXPECT_EQ(Bomb.Team, EJITeam::None);
    EXPECT_EQ(Bomb.Id, 0);

    const FJIPickup Pickup;
    EXPECT_EQ(Pickup.Item, EJIItem::None);
    EXPECT_EQ(Pickup.From, FVector::ZeroVector());

    const FJIResultRow Result;
    EXPECT_TRUE(Result.Name.IsEmpty());
    EXPECT_FALSE(Result.bFrozen);
    EXPECT_EQ(FJIRankRow().Wins, 0);
}

TEST(JITypes, EqualityComparesEveryMember) {
    FJIMoveState A, B;
    EXPECT_EQ(A, B);
    // The addition promotes to int, so the cast makes the narrowing back to 16 bits explicit.
    B.Seq = static_cast<uint16>(B.Seq + 1);  // a repeated move differs only by its counter
    EXPECT_NE(A, B);

    FJIResultRow R1{"Pingu", EJITeam::Red, 2, 1, false};
    FJIResultRow R2 = R1;
    EXPECT_EQ(R1, R2);
    R2.bFrozen = true;
    EXPECT_NE(R1, R2);

    FJIPickup P1, P2;
    // Changing one component of the nested vector must be enough to make the pickups unequal.
    P2.From.Z = 1;
    EXPECT_NE(P1, P2);
}

TEST(JITypes, SeqWrapsToZero) {
    FJIMoveState Move;
    // 65535 is the largest 16-bit value, so the increment gives 65536 modulo 65536, which is 0. A
    // wider counter would fail here.
    Move.Seq = 65535;
    ++Move.Seq;
    EXPECT_EQ(Move.Seq, 0);
}

TEST(JITypes, DirectionDeltasAndOrder) {
    // Y grows downwards, so Down is +1 and Up is -1.
    EXPECT_EQ(DirDelta(EJIDir::Down), FIntPoint(0, 1));
    EXPECT_EQ(DirDelta(EJIDir::Left), FIntPoint(-1, 0));
    EXPECT_EQ(DirDelta(EJIDir::Up), FIntPoint(0, -1));
    EXPECT_EQ(DirDelta(EJIDir::Right), FIntPoint(1, 0));
    // Each entry's enum value equals its index, so reordering either the array or the enum breaks
    // this.
    for (int32 I = 0; I < 4; ++I) EXPECT_EQ(static_cast<int32>(JIAllDirs[I]), I);
}

TEST(JITileKind, ClassesOfKinds) {
    struct FRow {
        EJITileKind Kind;
        bool bWalkable, bDash, bBlastPass, bBlastBreak, bBlastStop;
    };
    // clang-format off
    const FRow Rows[] = {
        {EJITileKind::None,          false, false, false, false, true},
        {EJITileKind::Floor,         true,  true,  true,  false, false},
        {EJITileKind::RedPad,        true,  true,  true,  false, false},
        {EJITileKind::BluePad,       true,  true,  true,  false, false},
        {EJITileKind::RedHatPad,     true,  true,  true,  false, false},
        {EJITileKind::BlueHatPad,    true,  true,  true,  false, false},
        {EJITileKind::MapPad,        true,  true,  true,  false, false},
        {EJITileKind::LowPropA,      false, true,  false, false, true},
        {EJITileKind::LowPropB,      false, true,  false, false, true},
        {EJITileKind::Solid,         false, false, false, false, true},
        {EJITileKind::Snowman,       false, true,  false, true,  false},
        {EJITileKind::Ice,           true,  true,  true,  false, false},
        {EJITileKind::BreakableWall, false, false, false, true,  false},
    };
    // clang-format on
    for (const FRow& R : Rows) {
        // Adds the kind's number to any failure message, since the loop's checks share the same
        // source lines.
        SCOPED_TRACE(static_cast<int>(R.Kind));
        EXPECT_EQ(IsWalkableKind(R.Kind), R.bWalkable);
        // Dashing is looser than walking: low props and the snowman can be dashed through but not
        // walked on.
        EXPECT_EQ(IsDashPassableKind(R.Kind), R.bDash);
        EXPECT_EQ(IsBlastPassableKind(R.Kind), R.bBlastPass);
        EXPECT_EQ(IsBlastBreakableKind(R.Kind), R.bBlastBreak);
        EXPECT_EQ(IsBlastStoppingKind(R.Kind), R.bBlastStop);
        // A blast arm treats every kind in exactly one way.
        EXPECT_EQ(int(R.bBlastPass) + int(R.bBlastBreak) + int(R.bBlastStop), 1);
    }
    // A value no grid produces belongs to no class (and never shifts out of range).
    for (uint8 Bad : {uint8(13), uint8(31), uint8(32), uint8(255)}) {
        // 31 and 32 straddle the last bit of a 32-bit mask, where a shift by 32 would be
        // undefined.
        const EJITileKind K = static_cast<EJITileKind>(Bad);
        EXPECT_FALSE(IsWalkableKind(K) || IsDashPassableKind(K) || IsBlastBreakableKind(K));
    }
}
