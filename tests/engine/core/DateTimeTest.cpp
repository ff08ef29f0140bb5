/*
 * Checks date formatting, Unix time and the two clocks that tests can take over. An override of
 * FDateTime or a manual FPlatformTime affects every later reader, so each is cleared before the
 * real clock is read again.
 */
#include <gtest/gtest.h>

#include "engine/core/DateTime.h"
#include "engine/core/PlatformTime.h"

TEST(FDateTime, FormatsEveryPiece) {
    const FDateTime T(2026, 3, 2, 13, 5, 9, 42);
    EXPECT_EQ(T.ToString("[%Y-%m-%d %H:%M:%S.%s UTC] "), "[2026-03-02 13:05:09.042 UTC] ");
    EXPECT_EQ(T.ToString("%Y-%m-%d"), "2026-03-02");
    // Hour 13 becomes 01 with %h and PM with %a, %% gives one percent sign, and the unknown %q
    // stays as written.
    EXPECT_EQ(T.ToString("%y %h %a 100%% %q"), "26 01 PM 100% %q");
    EXPECT_EQ(T.ToString(), "2026.03.02-13.05.09");
    EXPECT_EQ(FDateTime(2024, 2, 29, 0, 0, 0, 999).ToString("%Y-%m-%d %s"), "2024-02-29 999");
    // Ticks count from the first day of year 1.
    EXPECT_EQ(FDateTime(1, 1, 1).GetTicks(), 0);
}

TEST(FDateTime, UnixTimeAndClocks) {
    EXPECT_EQ(FDateTime::FromUnixTimestamp(0).ToString("%Y-%m-%d %H:%M:%S"), "1970-01-01 00:00:00");
    const FDateTime T(2026, 12, 19, 3, 40, 31);
    EXPECT_EQ(T.ToUnixTimestamp(), 1797651631);
    EXPECT_EQ(FDateTime::FromUnixTimestamp(T.ToUnixTimestamp()), T);

    FDateTime::SetNowOverride(T);
    EXPECT_EQ(FDateTime::UtcNow(), T);
    EXPECT_EQ(FDateTime::Now(), T);
    FDateTime::ClearNowOverride();
    const FDateTime Now = FDateTime::UtcNow();
    EXPECT_GE(Now.GetYear(), 2024);
    EXPECT_LE(Now.GetMillisecond(), 999);
    const double A = FPlatformTime::Seconds();
    const double B = FPlatformTime::Seconds();
    EXPECT_GE(A, 1.0);
    EXPECT_GE(B, A);

    FPlatformTime::SetManualSeconds(100.0);
    FPlatformTime::AdvanceManualSeconds(0.25);
    EXPECT_DOUBLE_EQ(FPlatformTime::Seconds(), 100.25);
    FPlatformTime::ClearManualSeconds();
    EXPECT_FALSE(FPlatformTime::IsManual());
    // Once cleared, the clock carries on from real time and must not fall behind the earlier
    // reading B.
    EXPECT_GE(FPlatformTime::Seconds(), B);
}
