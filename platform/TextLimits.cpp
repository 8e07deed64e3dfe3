/*
 * Scans JSON text once for size and bracket depth, without recursion or building values.
 */
#include "platform/TextLimits.h"

namespace engine {

std::string JsonBeyondLimits(std::string_view text, std::size_t maxBytes, int maxDepth) {
    if (text.size() > maxBytes) return "larger than any such file";
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so \" does not end the string; brackets inside strings
            // are not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // With maxDepth 2, "[[" passes and "[[[" is refused.
            if (++depth > maxDepth) return "nested too deep";
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return {};
}

}  // namespace engine
