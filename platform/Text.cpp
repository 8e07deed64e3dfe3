#include "platform/Text.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::string BoundedText(std::string_view text, float width, float height, int fontSize) {
    // The narrowest glyphs are about a quarter of the type size wide and lines
    // about the size high: past that many code points nothing more could show.
    const float size = static_cast<float>(std::max(fontSize, 1));
    const double perLine = std::ceil(std::max(width, 1.0f) / (size / 4.0f)) + 1;
    const double lines = std::ceil(std::max(height, size) / size) + 1;
    const std::size_t limit = static_cast<std::size_t>(std::min(perLine * lines, 4096.0));
    std::size_t points = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a code point
        if (points++ == limit) return std::string(text.substr(0, i)) + "\u2026";
    }
    return std::string(text);
}

}  // namespace engine
