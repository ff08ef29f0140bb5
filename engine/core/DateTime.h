// Calendar dates and times, to the millisecond.
//
// A value is a count of 100-nanosecond ticks since 0001-01-01 00:00:00 in the proleptic
// Gregorian calendar. UtcNow gives universal time, Now the machine's local time; the value itself
// does not remember which.
#pragma once

#include "engine/core/String.h"

class FDateTime {
public:
    static constexpr int64 TicksPerMillisecond = 10000;
    static constexpr int64 TicksPerSecond = 10000000;
    static constexpr int64 TicksPerDay = TicksPerSecond * 86400;

    FDateTime() = default;
    explicit FDateTime(int64 InTicks) : Ticks(InTicks) {}
    FDateTime(int32 Year, int32 Month, int32 Day, int32 Hour = 0, int32 Minute = 0, int32 Second = 0,
              int32 Millisecond = 0);

    static FDateTime UtcNow();
    static FDateTime Now();
    // For tests: while set, UtcNow and Now both return this time.
    static void SetNowOverride(const FDateTime& Time);
    static void ClearNowOverride();
    static FDateTime FromUnixTimestamp(int64 Seconds);

    int64 GetTicks() const { return Ticks; }
    int64 ToUnixTimestamp() const;
    int32 GetYear() const;
    int32 GetMonth() const;
    int32 GetDay() const;
    int32 GetHour() const;
    int32 GetMinute() const;
    int32 GetSecond() const;
    int32 GetMillisecond() const;

    // %Y year (4 digits), %y (2), %m month, %d day, %H hour (24), %h hour (12), %M minute,
    // %S second, %s millisecond (3 digits), %a AM/PM, %%; any other character is copied.
    FString ToString(const char* Format) const;
    // "%Y.%m.%d-%H.%M.%S"
    FString ToString() const { return ToString("%Y.%m.%d-%H.%M.%S"); }

    bool operator==(const FDateTime& O) const { return Ticks == O.Ticks; }
    bool operator<(const FDateTime& O) const { return Ticks < O.Ticks; }

private:
    void GetDate(int32& Year, int32& Month, int32& Day) const;
    int64 Ticks = 0;
};
