#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Appends compact JSON to a string. Commas are placed automatically; the
// caller keeps objects and arrays balanced. Numbers print in their shortest
// exact form (0.6207, 800).
class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : mOut(out) {}

    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& Key(std::string_view key);
    JsonWriter& String(std::string_view value);
    JsonWriter& Number(double value);
    JsonWriter& Int(std::int64_t value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();
    // Members or values already rendered as JSON ("\"a\":1,\"b\":2"), placed as one item.
    JsonWriter& Raw(std::string_view json);

    // Shortest text of a double that reads back exactly; used by the human output too.
    static std::string FormatNumber(double value);

private:
    void BeforeValue();

    std::string& mOut;
    bool mNeedComma = false;
};
