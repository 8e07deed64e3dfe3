/*
 * Turns store enums into names and converts prices between decimal text and whole millionths using
 * integer arithmetic only, so no rounding creeps in. Text that Parse accepts comes back from
 * ToString in its shortest form, for example "+1.990" as "1.99".
 */
#include "platform/Purchasing.h"

#include <cctype>
#include <limits>

namespace engine {

const char* InitializationFailureReasonName(InitializationFailureReason reason) {
    switch (reason) {
        case InitializationFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
        case InitializationFailureReason::NoProductsAvailable: return "NoProductsAvailable";
        case InitializationFailureReason::AppNotKnown: return "AppNotKnown";
    }
    return "PurchasingUnavailable";
}

const char* PurchaseFailureReasonName(PurchaseFailureReason reason) {
    switch (reason) {
        case PurchaseFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
        case PurchaseFailureReason::ExistingPurchasePending: return "ExistingPurchasePending";
        case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
        case PurchaseFailureReason::SignatureInvalid: return "SignatureInvalid";
        case PurchaseFailureReason::UserCancelled: return "UserCancelled";
        case PurchaseFailureReason::PaymentDeclined: return "PaymentDeclined";
        case PurchaseFailureReason::DuplicateTransaction: return "DuplicateTransaction";
        case PurchaseFailureReason::Unknown: return "Unknown";
    }
    return "Unknown";
}

// Writes out only on success, so a failed parse leaves the caller's price as it was. The sign is
// kept apart until the end, because in "-0.5" the whole part is 0 and could not carry it.
bool Price::Parse(const std::string& text, Price& out) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t whole = 0, frac = 0;
    int fracDigits = 0;
    bool digits = false;
    // Leaves room for the fraction: the limit is 9223372036853, and that times 1000000 plus 999999
    // still fits in 64 bits. Testing after each digit also keeps the next multiplication by 10
    // from overflowing.
    constexpr std::int64_t kMaxWhole = std::numeric_limits<std::int64_t>::max() / 1000000 - 1;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        whole = whole * 10 + (text[i] - '0');
        if (whole > kMaxWhole) return false;
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
            // Beyond six places only zeros pass: "1.9900000" parses, "1.0000001" fails.
            if (fracDigits == 6) {
                if (text[i] != '0') return false;  // finer than a millionth
                continue;
            }
            frac = frac * 10 + (text[i] - '0');
            ++fracDigits;
            digits = true;
        }
    }
    // Rejects "", "-", "." and trailing characters as in "1.99 ", while ".5" and "5." pass.
    if (!digits || i != text.size()) return false;
    // Scales the fraction to six places: "1.99" gives frac 99 after two digits, four more steps
    // make 990000, and micros becomes 1990000.
    for (int d = fracDigits; d < 6; ++d) frac *= 10;
    out.micros = (whole * 1000000 + frac) * (negative ? -1 : 1);
    return true;
}

std::string Price::ToString() const {
    const bool negative = micros < 0;
    // Adding 1 before negating avoids overflow for the smallest int64, whose positive counterpart
    // does not fit in the type.
    const std::uint64_t m =
        negative ? static_cast<std::uint64_t>(-(micros + 1)) + 1 : static_cast<std::uint64_t>(micros);
    std::string frac = std::to_string(m % 1000000);
    // Restores leading zeros: 1050000 leaves "50000", padded to "050000", trimmed to "05", giving
    // "1.05".
    frac.insert(0, 6 - frac.size(), '0');
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    return (negative ? "-" : "") + std::to_string(m / 1000000) + (frac.empty() ? "" : "." + frac);
}

ConfigurationBuilder& ConfigurationBuilder::AddProduct(const std::string& id, ProductType type) {
    mProducts.push_back({id, id, type});
    return *this;
}

}  // namespace engine
