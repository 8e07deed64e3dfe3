// The storage file: reading any text never throws, and what was read writes
// out as a file that reads back to exactly the same values.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "platform/services/FileStorage.h"

namespace {
// Two floats match by their bytes, because == would accept 0.0 for -0.0 and hide a lost sign. NaN
// matches NaN whatever its payload, since == calls a NaN different from itself.
bool SameValue(const engine::StoredValue& a, const engine::StoredValue& b) {
    if (a.index() != b.index()) return false;
    if (auto* fa = std::get_if<float>(&a)) {
        const float fb = std::get<float>(b);
        if (std::isnan(*fa)) return std::isnan(fb);
        return std::memcmp(fa, &fb, sizeof fb) == 0;
    }
    return a == b;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto first = engine::FileStorage::Parse(text);
    // Text rejected as a whole must not leave half-read values behind, and with no values there is
    // nothing to write out and read again.
    if (!first.unusable.empty()) {
        FuzzCheck(first.values.empty(), "an unusable file still gave values");
        return 0;
    }
    const auto second = engine::FileStorage::Parse(engine::FileStorage::Serialize(first.values));
    FuzzCheck(second.unusable.empty() && second.dropped.empty(), "a written file does not read back");
    // The loop below only finds values that are missing or changed; the equal count is what rules
    // out additional keys.
    FuzzCheck(second.values.size() == first.values.size(), "a written file reads back another count");
    for (const auto& [key, value] : first.values) {
        const auto it = second.values.find(key);
        FuzzCheck(it != second.values.end() && SameValue(it->second, value), "a written value reads back changed");
    }
    return 0;
}
