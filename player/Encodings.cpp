/*
 * Converts numbers, flags and dates to text and back. The parsers ignore whitespace around the
 * text, then accept it only when all the rest fits the form, and answer nullopt otherwise, so a
 * caller can tell a bad value from a zero. The date parser walks its text with one position that
 * the digit and separator helpers move forward only on success. The number formatters settle NaN,
 * infinities and zero before the general conversion.
 */
#include "player/Encodings.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "decimal/Decimal.h"

namespace {
using namespace std::chrono;

// Returns a view into the caller's text, so it lives no longer than that text. The casts matter
// because isspace is undefined for negative char values.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Reads exactly `count` digits at `pos`, advancing it.
bool ReadDigits(std::string_view s, size_t& pos, size_t minCount, size_t maxCount, int& out) {
    // Stops at maxCount even if more digits follow; the caller's next check then meets the
    // leftover digit. On too few digits, pos and out stay untouched.
    size_t n = 0;
    int v = 0;
    while (pos + n < s.size() && n < maxCount && std::isdigit(static_cast<unsigned char>(s[pos + n]))) {
        v = v * 10 + (s[pos + n] - '0');
        ++n;
    }
    if (n < minCount) return false;
    pos += n;
    out = v;
    return true;
}

bool Expect(std::string_view s, size_t& pos, char c) {
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}
}  // namespace

std::string Encodings::FormatGeneral(double value, int significantDigits) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";  // no "-0"
    char buf[64];
    // With 7 digits, 1234.5 stays "1234.5", while 12345678 becomes "1.234568E+07", since %G
    // changes to an exponent once the digits no longer hold the whole part.
    std::snprintf(buf, sizeof buf, "%.*G", significantDigits, value);
    return buf;
}

std::string Encodings::FormatGeneralFloat(float value) { return FormatGeneral(static_cast<double>(value), 7); }

std::string Encodings::FormatExactFloat(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";
    return decimal::Shortest(value);
}

// Rounds to 15 significant digits (one before the point, 14 after) and then to float, which drops
// double noise first: 0.30000000000000004 is read back as 0.3. Near the midpoint of two floats the
// result can differ from a plain cast.
float Encodings::ToStoredFloat(double value) {
    if (!std::isfinite(value)) return static_cast<float>(value);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    return std::strtof(buf, nullptr);
}

std::string Encodings::FormatBool(bool value) { return value ? "True" : "False"; }

std::optional<bool> Encodings::ParseBool(std::string_view text) {
    const std::string_view t = Trim(text);
    // Only the text is lowered, so the word passed in must be lower case already.
    auto equalsNoCase = [t](std::string_view word) {
        if (t.size() != word.size()) return false;
        for (size_t i = 0; i < t.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(t[i])) != word[i]) return false;
        return true;
    };
    if (equalsNoCase("true")) return true;
    if (equalsNoCase("false")) return false;
    return std::nullopt;
}

std::string Encodings::FormatSortable(engine::LocalTime time) { return engine::FormatSortable(time); }

std::string Encodings::FormatGeneralDate(engine::LocalTime time) {
    const engine::CalendarFields f = engine::FieldsOf(time);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u/%02u/%04d %02d:%02d:%02d", f.month, f.day, f.year, f.hour, f.minute,
                  f.second);
    return buf;
}

std::optional<engine::LocalTime> Encodings::ParseDateTime(std::string_view text) {
    const std::string_view s = Trim(text);
    size_t pos = 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
    if (!ReadDigits(s, pos, 4, 4, y)) return std::nullopt;
    if (pos >= s.size() || (s[pos] != '-' && s[pos] != '/')) return std::nullopt;
    // The first separator is remembered and must come again: "2024/1/5" passes, "2024-1/5" does
    // not.
    const char sep = s[pos++];
    if (!ReadDigits(s, pos, 1, 2, mo) || !Expect(s, pos, sep) || !ReadDigits(s, pos, 1, 2, d)) return std::nullopt;
    // A date alone is complete and means midnight. Once a time begins, hours and minutes are
    // required, while seconds and their fraction are optional.
    if (pos < s.size()) {
        if (s[pos] != 'T' && s[pos] != ' ') return std::nullopt;
        ++pos;
        if (!ReadDigits(s, pos, 1, 2, h) || !Expect(s, pos, ':') || !ReadDigits(s, pos, 2, 2, mi)) return std::nullopt;
        if (Expect(s, pos, ':')) {
            if (!ReadDigits(s, pos, 2, 2, sec)) return std::nullopt;
            if (Expect(s, pos, '.')) {
                int frac = 0;
                const size_t start = pos;
                if (!ReadDigits(s, pos, 1, 7, frac)) return std::nullopt;
                const size_t digits = pos - start;
                // Brings one to seven digits to milliseconds and cuts off the rest: "5" gives 500,
                // "1234567" gives 123.
                double scaled = frac;
                for (size_t i = digits; i < 3; ++i) scaled *= 10;
                for (size_t i = 3; i < digits; ++i) scaled /= 10;
                ms = static_cast<int>(scaled);
            }
        }
        if (pos != s.size()) return std::nullopt;
    }
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // Checked before MakeLocalTime: ok() refuses days such as February 30, but it accepts year 0,
    // hence the separate test.
    if (y < 1 || !ymd.ok() || h > 23 || mi > 59 || sec > 59) return std::nullopt;
    return engine::MakeLocalTime(y, static_cast<unsigned>(mo), static_cast<unsigned>(d), h, mi, sec, ms);
}

engine::LocalTime Encodings::AddMonths(engine::LocalTime time, int months) {
    // floor, not a truncating cast, keeps the time of day non-negative for dates before 1970 too.
    const local_days day = floor<days>(time);
    const auto timeOfDay = time - day;
    year_month_day ymd{day};
    const year_month target = year_month{ymd.year(), ymd.month()} + std::chrono::months{months};
    const unsigned lastDay =
        static_cast<unsigned>(year_month_day_last{target.year(), month_day_last{target.month()}}.day());
    // The day is held to the target month's last: January 31 plus one month gives February 28, or
    // 29 in a leap year.
    const unsigned dayOfMonth = std::min(static_cast<unsigned>(ymd.day()), lastDay);
    const local_days result{target.year() / target.month() / std::chrono::day{dayOfMonth}};
    return engine::LocalTime{result.time_since_epoch()} + timeOfDay;
}

std::optional<std::int32_t> Encodings::ParseInt32(std::string_view text) {
    std::string_view t = Trim(text);
    // from_chars accepts a minus but no plus, so the plus is removed here.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    std::int32_t v = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // Overflow such as "2147483648" sets ec; trailing text such as "12a" leaves ptr short of the
    // end.
    if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
    return v;
}

std::optional<float> Encodings::ParseFloat(std::string_view text) {
    std::string_view t = Trim(text);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    // Plain decimal forms only: no hex, no "inf"/"nan".
    for (char c : t)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == 'e' || c == 'E' || c == '+'))
            return std::nullopt;
    // strtod needs a terminated string, which a view does not promise.
    const std::string copy(t);
    char* end = nullptr;
    const double v = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(v)) return std::nullopt;
    // Parsed as double first to test the range: "1e39" is finite there but too large for a float.
    // The result is then read from the text again, so it is rounded only once.
    if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
    return std::strtof(copy.c_str(), nullptr);
}
