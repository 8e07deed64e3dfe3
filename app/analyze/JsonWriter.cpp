/*
 * Appends JSON to the caller's string piece by piece, with mNeedComma as the only state. Values
 * and opening brackets go through BeforeValue, which writes a comma if one is due; an opening
 * bracket or a key then clears the flag, and a finished value or closing bracket leaves it set.
 * Nesting is not tracked, so the caller must close what it opened.
 */
#include "JsonWriter.h"

#include "Utf8.h"

#include <charconv>
#include <cmath>

#include "decimal/Decimal.h"

void JsonWriter::BeforeValue() {
    if (mNeedComma) mOut += ',';
    mNeedComma = true;
}

JsonWriter& JsonWriter::BeginObject() {
    BeforeValue();
    mOut += '{';
    mNeedComma = false;
    return *this;
}

// Skips BeforeValue, as no comma may precede the bracket; the closed object counts as an item of
// its parent, so the flag is set.
JsonWriter& JsonWriter::EndObject() {
    mOut += '}';
    mNeedComma = true;
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    BeforeValue();
    mOut += '[';
    mNeedComma = false;
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    mOut += ']';
    mNeedComma = true;
    return *this;
}

// String supplies the comma and the escaping; clearing the flag afterwards keeps a comma from
// landing between colon and value.
JsonWriter& JsonWriter::Key(std::string_view key) {
    String(key);
    mOut += ':';
    mNeedComma = false;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view value) {
    BeforeValue();
    mOut += '"';
    std::size_t plain = 0;  // start of the run not yet copied
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c >= 0x80) {
            const std::size_t len = Utf8SequenceLength(value, i);
            if (len > 0) {
                // The loop's own increment covers the last byte; the sequence stays in the
                // uncopied run.
                i += len - 1;
                continue;
            }
            // Broken UTF-8 would make the whole line invalid JSON.
            mOut.append(value.data() + plain, i - plain);
            // Only the one bad byte is dropped, and scanning resumes at the next.
            plain = i + 1;
            mOut += "\\ufffd";
            continue;
        }
        if (c >= 0x20 && c != '"' && c != '\\' && c != 0x7F) continue;
        mOut.append(value.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
            case '"': mOut += "\\\""; break;
            case '\\': mOut += "\\\\"; break;
            case '\n': mOut += "\\n"; break;
            case '\r': mOut += "\\r"; break;
            case '\t': mOut += "\\t"; break;
            default: {
                static constexpr char kHex[] = "0123456789abcdef";
                const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
                mOut.append(escape, sizeof escape);
            }
        }
    }
    mOut.append(value.data() + plain, value.size() - plain);
    mOut += '"';
    return *this;
}

std::string JsonWriter::FormatNumber(double value) {
    if (!std::isfinite(value)) return "null";
    return decimal::Shortest(value);
}

JsonWriter& JsonWriter::Number(double value) {
    BeforeValue();
    if (!std::isfinite(value)) {
        mOut += "null";
        return *this;
    }
    mOut += decimal::Shortest(value);
    return *this;
}

JsonWriter& JsonWriter::Int(std::int64_t value) {
    BeforeValue();
    // The longest value, the lowest int64, takes 20 characters, so to_chars cannot run out of
    // room.
    char buf[24];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    mOut.append(buf, result.ptr);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    BeforeValue();
    mOut += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    mOut += "null";
    return *this;
}

JsonWriter& JsonWriter::Raw(std::string_view json) {
    BeforeValue();
    mOut.append(json);
    return *this;
}
