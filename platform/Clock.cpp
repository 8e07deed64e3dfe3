/*
 * Serves wall time and steady time either from the system clocks or, while gManual is set, from
 * two counters that Advance moves together. The state is shared by all callers and guarded by
 * gMutex, which is not recursive: the public calls take it once, and RealSteady expects it held.
 * The free functions convert calendar fields and touch none of it.
 */
#include "platform/Clock.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace engine {
namespace {
std::mutex gMutex;
bool gManual = false;
LocalTime gManualNow{};
// Game time below one millisecond still owed to the manual clock; from 0 up to but not including 1
// between calls.
double gCarryMs = 0;
// The steady clock: real steady time plus an offset, or a manual count that
// only Advance moves. Each switch carries the reading over, so it never runs back.
std::chrono::milliseconds gSteadyOffset{0};
std::chrono::milliseconds gManualSteady{0};

std::chrono::milliseconds RealSteady() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch()) +
           gSteadyOffset;
}

LocalTime RealLocalNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    // Taken from the same reading as the whole seconds; a second now() could fall into the next
    // second.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()) % 1000;
    return MakeLocalTime(tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1), static_cast<unsigned>(tm.tm_mday),
                         tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms.count()));
}
}  // namespace

LocalTime Clock::Now() {
    std::lock_guard lock(gMutex);
    return gManual ? gManualNow : RealLocalNow();
}

std::chrono::milliseconds Clock::Steady() {
    std::lock_guard lock(gMutex);
    return gManual ? gManualSteady : RealSteady();
}

void Clock::Set(LocalTime now) {
    std::lock_guard lock(gMutex);
    // Only the switch from the real clock takes its reading over; a repeated Set moves the wall
    // time and leaves the steady count alone.
    if (!gManual) gManualSteady = RealSteady();
    gManual = true;
    gManualNow = now;
    gCarryMs = 0;
}

void Clock::Advance(double seconds) {
    std::lock_guard lock(gMutex);
    if (!gManual || seconds <= 0) return;
    // With 16.7 ms a call, the first moves 16 and keeps 0.7; the second has 17.4, moves 17 and
    // keeps 0.4.
    gCarryMs += seconds * 1000.0;
    const auto whole = static_cast<long long>(gCarryMs);
    gCarryMs -= static_cast<double>(whole);
    gManualNow += std::chrono::milliseconds{whole};
    gManualSteady += std::chrono::milliseconds{whole};
}

bool Clock::IsManual() {
    std::lock_guard lock(gMutex);
    return gManual;
}

void Clock::UseRealClock() {
    std::lock_guard lock(gMutex);
    if (gManual) {
        const auto real = RealSteady();
        // With manual at 9000 and real at 5000 the offset grows by 4000, so the next reading is
        // 9000. A real clock already ahead needs no change.
        if (gManualSteady > real) gSteadyOffset += gManualSteady - real;
    }
    gManual = false;
}

LocalTime MakeLocalTime(int year, unsigned month, unsigned day, int hour, int minute, int second, int millisecond) {
    using namespace std::chrono;
    // The month must be 1 to 12; a day past the month's end runs on, so April 31 becomes May 1.
    const local_days date{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}};
    return LocalTime{date.time_since_epoch()} + hours{hour} + minutes{minute} + seconds{second} +
           milliseconds{millisecond};
}

CalendarFields FieldsOf(LocalTime time) {
    using namespace std::chrono;
    // floor rounds towards the past, so 1 ms before the epoch gives 23:59:59 of the previous day,
    // not a negative time.
    const auto secs = floor<seconds>(time);
    const local_days day = floor<days>(secs);
    const year_month_day ymd{day};
    const hh_mm_ss hms{secs - day};
    return {static_cast<int>(ymd.year()),
            static_cast<unsigned>(ymd.month()),
            static_cast<unsigned>(ymd.day()),
            static_cast<int>(hms.hours().count()),
            static_cast<int>(hms.minutes().count()),
            static_cast<int>(hms.seconds().count())};
}

std::string FormatSortable(LocalTime time) {
    const CalendarFields f = FieldsOf(time);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute,
                  f.second);
    return buf;
}

}  // namespace engine
