// The leopard's server moves and respawn, and where it is drawn during a move.
#include <gtest/gtest.h>

#include "engine/world/World.h"
#include "game/characters/JILeopard.h"

namespace {

class LeopardTest : public ::testing::Test {
protected:
    void SetUp() override {
        World.BeginPlay();
        World.TimeSeconds = 50.0;
        L = World.SpawnActor<AJILeopard>(FTransform());
    }
    float Now() const { return static_cast<float>(World.GetTimeSeconds()); }

    UWorld World;
    AJILeopard* L = nullptr;
};

TEST_F(LeopardTest, MovesTurnsAndTeleports) {
    L->SetMove(FIntPoint(2, 2), FIntPoint(3, 2), EJIMoveKind::Walk, EJIDir::Right, 0.27f);
    EXPECT_EQ(L->Tile, FIntPoint(3, 2));
    EXPECT_FLOAT_EQ(L->MoveEndAt, Now() + 0.27f);
    L->SetMove(FIntPoint(9, 9), FIntPoint(9, 9), EJIMoveKind::Turn, EJIDir::Up, 0.f);
    EXPECT_EQ(L->Tile, FIntPoint(3, 2));
    EXPECT_EQ(L->Move.To, FIntPoint(3, 2));
    EXPECT_EQ(L->Move.Facing, EJIDir::Up);
    EXPECT_EQ(L->Move.Seq, 2);
    L->SetMove(FIntPoint(8, 8), FIntPoint(8, 8), EJIMoveKind::Teleport, EJIDir::Down, 0.f);
    EXPECT_EQ(L->GetActorLocation(), FVector(800.0, 800.0, 0.0)) << "a teleport is placed at once";
}

TEST_F(LeopardTest, RespawnRevivesAndKeepsTheCounters) {
    L->bDead = true;
    L->HP = 0;
    L->StarUntil = 99.f;
    L->SpeedLevel = 2;
    L->BombMax = 3;
    L->CatchCount = 5;
    L->HurtCount = 7;
    L->CatchAt = 3.f;
    L->SeenBombIds.Add(4);
    L->Respawn(FIntPoint(6, 1));
    EXPECT_FALSE(L->bDead);
    EXPECT_EQ(L->HP, 2);
    EXPECT_EQ(L->StarUntil, 0.f);
    EXPECT_EQ(L->SpeedLevel, 0);
    EXPECT_EQ(L->BombMax, 1);
    EXPECT_EQ(L->CatchCount, 5) << "clients must not replay a catch";
    EXPECT_EQ(L->HurtCount, 7);
    EXPECT_EQ(L->CatchAt, -1.f);
    EXPECT_TRUE(L->SeenBombIds.IsEmpty());
    EXPECT_EQ(L->Move.Kind, EJIMoveKind::Teleport);
    EXPECT_EQ(L->Tile, FIntPoint(6, 1));
    EXPECT_GE(L->NextBombAt, Now() + 8.f);
    EXPECT_LE(L->NextBombAt, Now() + 12.f);
    EXPECT_FLOAT_EQ(L->DiedAt, Now());
}

TEST_F(LeopardTest, PounceArcsHigherThanAPenguinDash) {
    L->SetMove(FIntPoint(0, 0), FIntPoint(0, 0), EJIMoveKind::Teleport, EJIDir::Down, 0.f);
    L->SetMove(FIntPoint(0, 0), FIntPoint(2, 0), EJIMoveKind::Dash, EJIDir::Right, 0.4f);
    World.Tick(0.2f);
    EXPECT_NEAR(L->GetActorLocation().X, 100.0, 1e-3);
    EXPECT_NEAR(L->GetActorLocation().Z, 110.0, 1e-3) << "max(0.4 x 200, 110) at the top of the arc";
    EXPECT_FLOAT_EQ(L->ClipLockUntil, 50.4f);
}

TEST(LeopardLooks, BeatenLeopardFallsSinksAndHides) {
    UWorld World;
    World.SetRendering(true);
    World.BeginPlay();
    AJILeopard* L = World.SpawnActor<AJILeopard>(FTransform());
    L->bDead = true;
    L->OnRep_Dead();
    for (int32 I = 0; I < 20; ++I) World.Tick(1.f / 60.f);
    EXPECT_NEAR(L->Body->GetRelativeRotation().Roll, 85.0, 1e-3);
    EXPECT_FALSE(L->IsHidden());
    for (int32 I = 0; I < 161; ++I) World.Tick(1.f / 60.f);
    EXPECT_NEAR(L->Body->GetRelativeLocation().Z, -60.0 * (3.0 + 1.0 / 60.0 - 1.2), 0.5);
    EXPECT_TRUE(L->IsHidden());
    L->Respawn(FIntPoint(1, 1));
    EXPECT_FALSE(L->IsHidden());
    EXPECT_EQ(L->Body->GetRelativeLocation(), FVector());
}

}  // namespace
