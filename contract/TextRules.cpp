/*
 * Decides whether a text may stand as a name, and holds a few smaller text helpers. CheckName
 * trims, then walks the name one code point at a time with NextCodePoint, collects what it meets
 * in a few flags and picks one problem at the end. IsUtf8Text uses the same decoder, so both agree
 * on what well-formed means.
 */
#include "contract/TextRules.h"

#include <cstdint>
#include <optional>

namespace server {
namespace {

// The next code point of well-formed UTF-8 (no overlong forms, no surrogates).
std::optional<std::uint32_t> NextCodePoint(std::string_view text, std::size_t& i) {
    // The caller must pass i below text.size(). On success i moves past the whole sequence; on
    // failure it stays, so the caller has to stop there.
    const auto lead = static_cast<unsigned char>(text[i]);
    std::uint32_t cp = 0;
    int extra = 0;
    if (lead < 0x80) {
        cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        cp = lead & 0x1F;
        extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        cp = lead & 0x0F;
        extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        cp = lead & 0x07;
        extra = 3;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text fails here, before a byte past the end is read.
    if (i + static_cast<std::size_t>(extra) >= text.size()) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        // Each following byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and then 0x20AC.
        cp = (cp << 6) | (next & 0x3F);
    }
    static constexpr std::uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    // The minimum for each length refuses overlong forms: C0 80 decodes to 0, below the 0x80 a
    // two-byte form must reach.
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    i += 1 + static_cast<std::size_t>(extra);
    return cp;
}

// Also the line separators and the byte-order mark, which no name needs.
bool IsControl(std::uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 || cp == 0xFEFF;
}

bool IsDirectionControl(std::uint32_t cp) {
    return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069);
}

// Characters that draw nothing: spaces, zero-width and joining marks, fillers,
// variation selectors and tags.
bool IsInvisible(std::uint32_t cp) {
    return cp == 0x20 || cp == 0xA0 || cp == 0xAD || cp == 0x034F || cp == 0x115F || cp == 0x1160 || cp == 0x1680 ||
           cp == 0x180E || (cp >= 0x2000 && cp <= 0x200D) || cp == 0x202F || cp == 0x205F ||
           (cp >= 0x2060 && cp <= 0x2064) || cp == 0x3000 || cp == 0x3164 || (cp >= 0xFE00 && cp <= 0xFE0F) ||
           cp == 0xFEFF || cp == 0xFFA0 || (cp >= 0xE0000 && cp <= 0xE007F) || (cp >= 0xE0100 && cp <= 0xE01EF);
}

// What can hide in a name that looks like another: zero-width spaces and word
// joiners (the joiners of emoji sequences stay allowed), tags, the braille
// blank, the Hangul fillers, and noncharacters.
bool IsHiding(std::uint32_t cp) {
    return cp == 0x034F || cp == 0x115F || cp == 0x1160 || cp == 0x180E || cp == 0x200B ||
           (cp >= 0x2060 && cp <= 0x2064) || cp == 0x2800 || cp == 0x3164 || cp == 0xFFA0 ||
           (cp >= 0xE0000 && cp <= 0xE007F) || (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
}

// Combining marks (the blocks of marks that stack on a letter).
bool IsCombiningMark(std::uint32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x0483 && cp <= 0x0489) || (cp >= 0x0591 && cp <= 0x05BD) ||
           (cp >= 0x0610 && cp <= 0x061A) || (cp >= 0x064B && cp <= 0x065F) || (cp >= 0x1AB0 && cp <= 0x1AFF) ||
           (cp >= 0x1DC0 && cp <= 0x1DFF) || (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE20 && cp <= 0xFE2F);
}

constexpr int kMostStackedMarks = 2;

}  // namespace

// The result is a view into the caller's text and must not outlive it. For "  ab " first is 2 and
// last is 3, so two characters remain.
std::string_view TrimSpace(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

NameCheck CheckName(std::string_view text, int maxCharacters) {
    NameCheck check;
    check.Name = std::string(TrimSpace(text));
    if (check.Name.empty()) {
        check.Problem = NameProblem::Empty;
        return check;
    }
    int count = 0;
    bool visible = false;
    bool direction = false;
    bool hiding = false;
    int marks = 0;
    const std::string_view name = check.Name;
    for (std::size_t i = 0; i < name.size();) {
        const auto cp = NextCodePoint(name, i);
        if (!cp || IsControl(*cp)) {
            check.Problem = NameProblem::NotText;
            return check;
        }
        if (IsDirectionControl(*cp)) direction = true;
        if (IsHiding(*cp)) hiding = true;
        // Counts marks in a row, and a code point that is no mark starts again at 0. A letter with
        // three U+0301 reaches 3 and counts as hiding.
        marks = IsCombiningMark(*cp) ? marks + 1 : 0;
        if (marks > kMostStackedMarks) hiding = true;
        // The braille blank is not in IsInvisible, so it is excluded here; otherwise a name made
        // only of it would count as visible.
        if (!IsInvisible(*cp) && *cp != 0x2800) visible = true;
        ++count;
    }
    // The order decides which problem is reported when several apply: a name of only U+200B is
    // both hiding and without visible characters, and comes out as Invisible.
    if (direction)
        check.Problem = NameProblem::DirectionControl;
    else if (!visible)
        check.Problem = NameProblem::Invisible;
    else if (hiding)
        check.Problem = NameProblem::Hidden;
    else if (count > maxCharacters)
        check.Problem = NameProblem::TooLong;
    return check;
}

// Empty text passes, and so do control characters other than NUL.
bool IsUtf8Text(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto cp = NextCodePoint(text, i);
        if (!cp || *cp == 0) return false;
    }
    return true;
}

std::string EscapeLikePattern(std::string_view text) {
    std::string out;
    for (char c : text) {
        // The backslash is the escape character itself, so it needs escaping too: 50%_a becomes
        // 50\%\_a.
        if (c == '%' || c == '_' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace server
