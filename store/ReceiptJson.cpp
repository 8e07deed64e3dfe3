/*
 * Turns receipt text into JSON objects and copies single fields out of them. ParseObject hands
 * back an object or throws, so the Read overloads can look keys up without checking the value's
 * kind first.
 */
#include "store/ReceiptJson.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "store/ReceiptFormatError.h"

namespace receiptjson {

nlohmann::json ParseObject(const std::string& text, const char* what) {
    // True for an empty text too, since all_of holds on an empty range. The unsigned char
    // parameter keeps bytes above 127 from reaching isspace as negative numbers.
    const bool blank = std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
    if (blank) return nlohmann::json::object();
    // No exceptions from the parser: its messages quote the text it read.
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) throw ReceiptFormatError(std::string(what) + " is not valid JSON");
    if (!value.is_object()) throw ReceiptFormatError(std::string(what) + " is not a JSON object");
    return value;
}

void Read(const nlohmann::json& object, const char* key, std::string& field) {
    const auto it = object.find(key);
    if (it != object.end() && it->is_string()) field = it->get<std::string>();
}

void Read(const nlohmann::json& object, const char* key, std::int64_t& field) {
    const auto it = object.find(key);
    if (it == object.end()) return;
    // A number written as 5.0 parses as floating point, so it is skipped.
    if (it->is_number_integer()) field = it->get<std::int64_t>();
}

void Read(const nlohmann::json& object, const char* key, std::int32_t& field) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return;
    // Read at 64 bits so the range check sees the full number: 3000000000 leaves the field alone
    // instead of wrapping to -1294967296.
    const auto v = it->get<std::int64_t>();
    if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
        field = static_cast<std::int32_t>(v);
}

}  // namespace receiptjson
