/*
 * Converts between calendar dates, Unix time and a single tick count, and reads the system clock
 * into that count. The date arithmetic runs through a day number relative to 1970-01-01, which the
 * constructor and GetDate shift so that ticks start at 0001-01-01. UtcNow and Now first consult a
 * process-wide override held in two atomics and read the clock only when it is off. The getters
 * and ToString derive their fields from the tick count on each call, so nothing is cached.
 */
#include "engine/core/DateTime.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace {
// Days since 1970-01-01 of a civil date, and back (after H. Hinnant's public algorithms).
int64 DaysFromCivil(int64 Y, int64 M, int64 D) {
    // Years are counted from March, so that a leap day falls at the very end of its year and needs
    // no special case. January and February therefore belong to the year before.
    Y -= M <= 2;
    // Floors the division for negative years too, which keeps Yoe within 0 to 399.
    const int64 Era = (Y >= 0 ? Y : Y - 399) / 400;
    const int64 Yoe = Y - Era * 400;
    const int64 Doy = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
    const int64 Doe = Yoe * 365 + Yoe / 4 - Yoe / 100 + Doy;
    // An era of 400 years has 146097 days. For 1970-01-01, Y becomes 1969, Era 4, Yoe 369, Doy 306
    // and Doe 135080, so 584388 + 135080 - 719468 gives 0.
    return Era * 146097 + Doe - 719468;
}

void CivilFromDays(int64 Z, int32& Year, int32& Month, int32& Day) {
    Z += 719468;
    const int64 Era = (Z >= 0 ? Z : Z - 146096) / 146097;
    const int64 Doe = Z - Era * 146097;
    // Takes the leap days out before dividing by 365, so that the last day of a leap year does not
    // spill into the next year.
    const int64 Yoe = (Doe - Doe / 1460 + Doe / 36524 - Doe / 146096) / 365;
    const int64 Doy = Doe - (365 * Yoe + Yoe / 4 - Yoe / 100);
    const int64 Mp = (5 * Doy + 2) / 153;
    Day = static_cast<int32>(Doy - (153 * Mp + 2) / 5 + 1);
    // Mp counts months from March as 0, so 10 is January, and the next line gives January and
    // February back to the following calendar year.
    Month = static_cast<int32>(Mp < 10 ? Mp + 3 : Mp - 9);
    Year = static_cast<int32>(Yoe + Era * 400 + (Month <= 2));
}

// Ticks of 1970-01-01.
const int64 UnixEpochTicks = -DaysFromCivil(1, 1, 1) * FDateTime::TicksPerDay;

int64 UnixNowMicros(int64& SecondsOut) {
    const auto Now = std::chrono::system_clock::now().time_since_epoch();
    const int64 Micros = std::chrono::duration_cast<std::chrono::microseconds>(Now).count();
    // Rounds down, so the returned remainder stays within 0 to 999999 before 1970 as well: -1
    // microsecond becomes second -1 and remainder 999999.
    SecondsOut = Micros >= 0 ? Micros / 1000000 : (Micros - 999999) / 1000000;
    return Micros - SecondsOut * 1000000;
}
}  // namespace

FDateTime::FDateTime(int32 Year, int32 Month, int32 Day, int32 Hour, int32 Minute, int32 Second, int32 Millisecond) {
    const int64 Days = DaysFromCivil(Year, Month, Day) - DaysFromCivil(1, 1, 1);
    Ticks = Days * TicksPerDay + (int64(Hour) * 3600 + int64(Minute) * 60 + Second) * TicksPerSecond +
            int64(Millisecond) * TicksPerMillisecond;
}

namespace {
std::atomic<bool> GOverride{false};
std::atomic<int64> GOverrideTicks{0};
}  // namespace

void FDateTime::SetNowOverride(const FDateTime& Time) {
    // The time is stored before the flag, so a reader that sees the flag set does not pick up the
    // initial zero.
    GOverrideTicks.store(Time.Ticks);
    GOverride.store(true);
}

void FDateTime::ClearNowOverride() { GOverride.store(false); }

FDateTime FDateTime::UtcNow() {
    if (GOverride.load()) return FDateTime(GOverrideTicks.load());
    int64 Seconds = 0;
    const int64 Micros = UnixNowMicros(Seconds);
    return FDateTime(UnixEpochTicks + Seconds * TicksPerSecond + Micros * 10);
}

FDateTime FDateTime::Now() {
    if (GOverride.load()) return FDateTime(GOverrideTicks.load());
    int64 Seconds = 0;
    const int64 Micros = UnixNowMicros(Seconds);
    const std::time_t T = static_cast<std::time_t>(Seconds);
    std::tm Local{};
    if (!localtime_r(&T, &Local)) return UtcNow();
    // The sub-second part is added separately because std::tm stops at whole seconds; one
    // microsecond is 10 ticks.
    return FDateTime(FDateTime(Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday, Local.tm_hour, Local.tm_min,
                               Local.tm_sec)
                         .Ticks +
                     Micros * 10);
}

FDateTime FDateTime::FromUnixTimestamp(int64 Seconds) { return FDateTime(UnixEpochTicks + Seconds * TicksPerSecond); }

int64 FDateTime::ToUnixTimestamp() const {
    const int64 D = Ticks - UnixEpochTicks;
    // Rounds down rather than toward zero: one tick before the epoch gives -1, not 0.
    return D >= 0 ? D / TicksPerSecond : (D - TicksPerSecond + 1) / TicksPerSecond;
}

void FDateTime::GetDate(int32& Year, int32& Month, int32& Day) const {
    CivilFromDays(Ticks / TicksPerDay + DaysFromCivil(1, 1, 1), Year, Month, Day);
}

int32 FDateTime::GetYear() const {
    int32 Y, M, D;
    GetDate(Y, M, D);
    return Y;
}
int32 FDateTime::GetMonth() const {
    int32 Y, M, D;
    GetDate(Y, M, D);
    return M;
}
int32 FDateTime::GetDay() const {
    int32 Y, M, D;
    GetDate(Y, M, D);
    return D;
}
int32 FDateTime::GetHour() const { return static_cast<int32>((Ticks / (TicksPerSecond * 3600)) % 24); }
int32 FDateTime::GetMinute() const { return static_cast<int32>((Ticks / (TicksPerSecond * 60)) % 60); }
int32 FDateTime::GetSecond() const { return static_cast<int32>((Ticks / TicksPerSecond) % 60); }
int32 FDateTime::GetMillisecond() const { return static_cast<int32>((Ticks / TicksPerMillisecond) % 1000); }

FString FDateTime::ToString(const char* Format) const {
    int32 Y, Mo, D;
    GetDate(Y, Mo, D);
    const int32 H = GetHour();
    FString Out;
    for (const char* P = Format; P && *P; ++P) {
        // A lone '%' at the end of the format is copied as text, which also keeps the step below
        // from running past the terminator.
        if (*P != '%' || !P[1]) {
            Out += *P;
            continue;
        }
        switch (*++P) {
            case 'Y': Out += FString::Printf("%04d", Y); break;
            case 'y': Out += FString::Printf("%02d", Y % 100); break;
            case 'm': Out += FString::Printf("%02d", Mo); break;
            case 'd': Out += FString::Printf("%02d", D); break;
            case 'H': Out += FString::Printf("%02d", H); break;
            // Hours 0 and 12 both print as 12, and 13 prints as 01.
            case 'h': Out += FString::Printf("%02d", H % 12 == 0 ? 12 : H % 12); break;
            case 'M': Out += FString::Printf("%02d", GetMinute()); break;
            case 'S': Out += FString::Printf("%02d", GetSecond()); break;
            case 's': Out += FString::Printf("%03d", GetMillisecond()); break;
            case 'a': Out += H < 12 ? "AM" : "PM"; break;
            case '%': Out += '%'; break;
            default:
                Out += '%';
                Out += *P;
        }
    }
    return Out;
}
