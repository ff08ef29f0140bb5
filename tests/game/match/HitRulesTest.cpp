/*
 * Checks DecideHit, which sorts a hit into now, deferred or refused from plain times and the
 * frozen flag, with no penguin or world involved.
 */
#include <gtest/gtest.h>

#include "game/match/JIHitRules.h"

using namespace JIHitRules;

TEST(HitRules, CooldownKnockDownAndMoveWindow) {
    struct Case {
        const char* What;
        float Now;
        bool bFrozen;
        float NextHitAt, KnockedUntil, MoveEndAt;
        EHitTiming Expected;
    };
    // A hit at t = 10 sets NextHitAt = 10.45.
    const Case Cases[] = {
        {"0.4 s after a hit counts", 10.4f, false, 10.45f, 0, 0, EHitTiming::Now},
        {"0.3 s after a hit is dropped", 10.3f, false, 10.45f, 0, 0, EHitTiming::Refused},
        {"frozen", 20.f, true, 0, 0, 0, EHitTiming::Refused},
        {"knocked down", 20.f, false, 0, 20.5f, 0, EHitTiming::Refused},
        {"0.15 s before a walk ends waits", 20.f, false, 0, 0, 20.15f, EHitTiming::Deferred},
        {"0.25 s before a walk ends is dropped", 20.f, false, 0, 0, 20.25f, EHitTiming::Refused},
        {"move just ended", 20.f, false, 0, 0, 20.f, EHitTiming::Now},
    };
    for (const Case& C : Cases) {
        const FHitTiming T = DecideHit(C.Now, C.bFrozen, C.NextHitAt, C.KnockedUntil, C.MoveEndAt);
        EXPECT_EQ(T.Timing, C.Expected) << C.What;
    }
    // A deferred hit is due 0.1 s after the walk ends: 20.15 + 0.1 = 20.25.
    EXPECT_FLOAT_EQ(DecideHit(20.f, false, 0, 0, 20.15f).PendingHitAt, 20.25f);
}

TEST(HitRules, AllowanceHoldsAtLargeWorldTimes) {
    // After an hour of play float time has coarse steps; the 0.05 s allowance must still hold.
    const float HitAt = 3600.f;
    // The cooldown is 0.45 s, so a hit after 0.4 s is 0.05 s early and sits right on the edge of
    // the allowance. Near 3600 a float moves in steps of about 0.00024 s, enough for rounding to
    // tip an exact comparison.
    EXPECT_EQ(DecideHit(HitAt + 0.4f, false, HitAt + Cooldown, 0, 0).Timing, EHitTiming::Now);
    EXPECT_EQ(DecideHit(HitAt + 0.3f, false, HitAt + Cooldown, 0, 0).Timing, EHitTiming::Refused);
}
