#pragma once
// Bounds for the JSON files a player's machine keeps: a file far larger than any
// real one, or nested far deeper, is damage (or hostile), refused before parsing
// so that neither the parser nor a value's destructor can run away.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Why the text is beyond the bounds ("larger than ...", "nested too deep"); empty when within.
std::string JsonBeyondLimits(std::string_view text, std::size_t maxBytes, int maxDepth);

}  // namespace engine
