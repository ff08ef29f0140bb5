// Timing of the hit key on the host: the cooldown, knock-down and the hit deferred to the end
// of a running move.
#pragma once

#include "engine/core/Containers.h"

namespace JIHitRules {

inline constexpr float Cooldown = 0.45f;        // from one hit to the next
inline constexpr float EarlyAllowance = 0.05f;  // a new hit is taken this much before the cooldown ends
inline constexpr float LateMoveWindow = 0.2f;   // a hit in the last 0.2 s of a move waits for its end
inline constexpr float DeferredGrace = 0.1f;    // ... and is carried out until 0.1 s after it

enum class EHitTiming : uint8 { Refused, Deferred, Now };

struct FHitTiming {
    EHitTiming Timing = EHitTiming::Refused;
    float PendingHitAt = -1.f;  // set for Deferred
};

// What a hit pressed at Now does for a hitter with these timers.
FHitTiming DecideHit(float Now, bool bFrozen, float NextHitAt, float KnockedUntil, float MoveEndAt);

}  // namespace JIHitRules
