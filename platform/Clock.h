#pragma once
// The local wall clock (date and time of day as the player's device shows it, no
// zone). Real by default; tests and scripts set it, after which it advances only
// with game time, so runs are repeatable.

#include <chrono>
#include <string>

namespace engine {

using LocalTime = std::chrono::local_time<std::chrono::milliseconds>;

class Clock {
public:
    static LocalTime Now();
    // Time that only runs forward, from an arbitrary start: the real steady
    // clock, or game time under the manual clock. Setting or changing the wall
    // clock never moves it, so durations measured on it hold.
    static std::chrono::milliseconds Steady();

    // Switches to the manual clock at the given local time.
    static void Set(LocalTime now);
    // Moves the manual clock forward by game time (the frame loop calls it every
    // frame); fractions of a millisecond are carried, not lost.
    static void Advance(double seconds);
    static bool IsManual();
    // Back to the real clock.
    static void UseRealClock();
};

// Local time from calendar fields, e.g. MakeLocalTime(2026, 3, 31, 10, 15, 30).
LocalTime MakeLocalTime(int year, unsigned month, unsigned day, int hour = 0, int minute = 0, int second = 0,
                        int millisecond = 0);

// The calendar fields of a local time, the fraction of a second dropped (the
// inverse of MakeLocalTime).
struct CalendarFields {
    int year;
    unsigned month, day;
    int hour, minute, second;
};
CalendarFields FieldsOf(LocalTime time);

// "yyyy-MM-ddTHH:mm:ss", the fraction of a second dropped.
std::string FormatSortable(LocalTime time);

}  // namespace engine
