/*
 * Writes an exact integer total as decimal text without floating point, appending the whole part
 * and the fraction separately.
 */
#include "analysis/EvText.h"

#include <charconv>

#include "analysis/HoldOptions.h"

namespace analysis {

void AppendEvText(std::string& out, std::int64_t total, int decimals) {
    std::int64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    // Up to 6 decimals, total * 2 * scale stays in 64 bits for any pay table.
    const std::int64_t scaled = (total * 2 * scale + HoldOptions::kCommonDraws) / (2 * HoldOptions::kCommonDraws);
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, scaled / scale).ptr;
    out.append(digits, end);
    if (decimals == 0) return;
    out += '.';
    // Adding scale keeps leading zeros: for two decimals and scaled = 105, 100 + 5 gives "105",
    // and skipping its first digit leaves "05".
    const std::string fraction = std::to_string(scale + scaled % scale);
    out.append(fraction, 1, static_cast<std::size_t>(decimals));
}

std::string EvText(std::int64_t total, int decimals) {
    std::string out;
    AppendEvText(out, total, decimals);
    return out;
}

}  // namespace analysis
