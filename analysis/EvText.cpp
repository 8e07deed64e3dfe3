#include "analysis/EvText.h"

#include <charconv>

#include "analysis/HoldOptions.h"

namespace analysis {

void AppendEvText(std::string& out, std::int64_t total, int decimals) {
    std::int64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    // Whole draws and the rest apart, so that any total (one read from a
    // hand-edited history, say) is shown without overflow.
    constexpr std::int64_t kDraws = HoldOptions::kCommonDraws;
    const std::int64_t scaled = total / kDraws * scale + (total % kDraws * 2 * scale + kDraws) / (2 * kDraws);
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, scaled / scale).ptr;
    out.append(digits, end);
    if (decimals == 0) return;
    out += '.';
    const std::string fraction = std::to_string(scale + scaled % scale);
    out.append(fraction, 1, static_cast<std::size_t>(decimals));
}

std::string EvText(std::int64_t total, int decimals) {
    std::string out;
    AppendEvText(out, total, decimals);
    return out;
}

}  // namespace analysis
