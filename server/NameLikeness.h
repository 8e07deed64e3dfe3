#pragma once
// When two names look alike: ICU's spoof checker reduces a name to its
// skeleton (look-alike letters folded to one, e.g. Cyrillic "а" to Latin "a",
// "rn" to "m"); names with equal skeletons are confusable. Only the public
// server links ICU; the game's own backend keeps one player and needs none.

#include <string>
#include <string_view>

namespace server {

// The skeleton of a UTF-8 name; empty when ICU cannot read it (the name is then
// compared as nothing, and CheckName refuses such text first).
std::string NameSkeleton(std::string_view name);

}  // namespace server
