#pragma once
// Reading receipt records by field name, the way the engine reads a JSON text
// into a record: missing keys and keys of another type leave the field as it is.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace receiptjson {

// Parses an object; an empty or all-blank text is an empty object. Throws
// ReceiptFormatError naming `what` (never the text) otherwise.
nlohmann::json ParseObject(const std::string& text, const char* what);

void Read(const nlohmann::json& object, const char* key, std::string& field);
void Read(const nlohmann::json& object, const char* key, std::int64_t& field);
void Read(const nlohmann::json& object, const char* key, std::int32_t& field);

}  // namespace receiptjson
