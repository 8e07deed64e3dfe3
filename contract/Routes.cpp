/*
 * Builds request paths and router patterns from a Template's two halves. With encodes its value,
 * so a slash becomes %2F and stays inside one segment; Pattern inserts its group as it is.
 */
#include "contract/Routes.h"

namespace server::route {

std::string Template::With(std::string_view value) const { return Before + Encode(value) + After; }

std::string Template::Pattern(std::string_view part) const { return Before + std::string(part) + After; }

std::string Encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned bytes keep c >> 4 within 0 to 15.
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

}  // namespace server::route
