#include "game/match/JIHitRules.h"

namespace JIHitRules {

namespace {
// World time is read as a float; sums like t + 0.45 - 0.05 miss t + 0.4 by an ulp or two, and a
// hit exactly on the allowance must still count.
constexpr float TimeSlack = 1e-3f;
}  // namespace

FHitTiming DecideHit(float Now, bool bFrozen, float NextHitAt, float KnockedUntil, float MoveEndAt) {
    FHitTiming Out;
    if (bFrozen || Now + TimeSlack < NextHitAt - EarlyAllowance || Now < KnockedUntil) return Out;
    if (Now < MoveEndAt) {
        if (MoveEndAt - Now < LateMoveWindow) {
            Out.Timing = EHitTiming::Deferred;
            Out.PendingHitAt = MoveEndAt + DeferredGrace;
        }
        return Out;
    }
    Out.Timing = EHitTiming::Now;
    return Out;
}

}  // namespace JIHitRules
