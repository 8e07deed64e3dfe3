/*
 * Converts between a pay table and nine comma-separated whole numbers. Parse gathers the numbers
 * in a local array and passes them to the array constructor, which adds the zero for Garbage;
 * ToString writes the nine back in the same order and leaves that zero out.
 */
#include "analysis/PayTable.h"

#include <charconv>

namespace analysis {

PayTable::PayTable() : PayTable({800, 50, 25, 9, 6, 4, 3, 2, 1}) {}

PayTable::PayTable(const std::array<std::int64_t, kFinalHandCount - 1>& pays) {
    for (std::size_t i = 0; i < pays.size(); ++i) {
        mPays[i] = pays[i];
    }
    mPays[static_cast<std::size_t>(FinalHand::Garbage)] = 0;
}

bool PayTable::Parse(std::string_view text, PayTable& table, std::string& error) {
    std::array<std::int64_t, kFinalHandCount - 1> pays{};
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = text.find(',', start);
        std::string_view token =
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
        while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
        // Tested before the number is read, so a trailing comma after the ninth value is reported
        // as too many values, not as a bad token.
        if (count == pays.size()) {
            error = "pay table has more than 9 values (R,SF,4K,FH,FL,ST,3K,2P,JB)";
            return false;
        }
        std::int64_t value = 0;
        auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
        // from_chars stops at the first character it cannot use, so end must be the token's end:
        // "9x" reads 9 but is refused.
        if (token.empty() || ec != std::errc{} || end != token.data() + token.size() || value < 0 || value > kMaxPay) {
            error = "bad pay value '" + std::string(token) + "' (whole numbers 0.." + std::to_string(kMaxPay) + ")";
            return false;
        }
        pays[count++] = value;
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    if (count != pays.size()) {
        error = "pay table needs 9 values (R,SF,4K,FH,FL,ST,3K,2P,JB), got " + std::to_string(count);
        return false;
    }
    // Assigned only after every check, so a failed Parse leaves the caller's table as it was.
    table = PayTable(pays);
    return true;
}

std::string PayTable::ToString() const {
    std::string out;
    for (std::size_t i = 0; i + 1 < mPays.size(); ++i) {
        if (i != 0) out += ',';
        out += std::to_string(mPays[i]);
    }
    return out;
}

}  // namespace analysis
