#pragma once
// What the backend accepts as a name that other players see (display names,
// statistic and board names): well-formed UTF-8, no control or bidi-control
// characters, no byte-order mark, no characters that hide inside visible text,
// and at least one visible character.

#include <string>
#include <string_view>

namespace server {

enum class NameProblem {
    None,
    Empty,             // nothing left after trimming
    NotText,           // not UTF-8, or holds a control character, a line separator or a byte-order mark
    DirectionControl,  // a bidi override, embedding, isolate or mark, which can reverse what others see
    Invisible,         // only spaces or zero-width characters
    Hidden,            // a zero-width space or word joiner, a tag, a blank or filler that draws nothing
                       // beside visible text, a noncharacter, or more than two marks stacked on one letter
    TooLong,
};

struct NameCheck {
    NameProblem Problem = NameProblem::None;
    std::string Name;  // trimmed of surrounding ASCII white space
};

// Trims and checks; maxCharacters counts code points.
NameCheck CheckName(std::string_view text, int maxCharacters);

std::string_view TrimSpace(std::string_view text);

// Well-formed UTF-8 without NUL: what a database's text column can hold.
bool IsUtf8Text(std::string_view text);

// The text as a LIKE pattern (with ESCAPE '\') that its wildcards do not widen.
std::string EscapeLikePattern(std::string_view text);

}  // namespace server
