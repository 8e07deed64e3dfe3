/*
 * Drives JsonWriter through its chained calls and compares the text it appends to a string with
 * exact expected JSON. One test covers structure and numbers, the other two strings, well-formed
 * and malformed. The string tests also pass the result to nlohmann::json, so the writer is checked
 * against an independent parser too.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "JsonWriter.h"

TEST(JsonWriter, WritesCompactDocumentsWithShortestNumbers) {
    std::string out;
    JsonWriter w(out);
    w.BeginObject();
    // 0.6207 has no exact binary form, so the expected text shows the shortest digits are wanted,
    // not a long expansion.
    w.Key("a").Number(0.6207);
    w.Key("b").Number(800);
    w.Key("c").Number(2.59574);
    w.Key("d").BeginArray().Int(0).Int(-3).EndArray();
    w.Key("e").BeginArray().EndArray();
    w.Key("f").Bool(true);
    w.Key("g").Null();
    w.EndObject();
    EXPECT_EQ(out, R"({"a":0.6207,"b":800,"c":2.59574,"d":[0,-3],"e":[],"f":true,"g":null})");
}

TEST(JsonWriter, EscapesStrings) {
    const std::string nasty = std::string("q\"b\\s\n\r\t") + '\x01' + "\x7f" + "\xE2\x99\xA0";
    std::string out;
    JsonWriter(out).String(nasty);
    // DEL (0x7f) is escaped although JSON allows it raw, while the three bytes of U+2660 pass
    // through unchanged.
    EXPECT_EQ(out, "\"q\\\"b\\\\s\\n\\r\\t\\u0001\\u007f\xE2\x99\xA0\"");
    EXPECT_EQ(nlohmann::json::parse(out).get<std::string>(), nasty);
}

// Each of these is not UTF-8; the writer must still produce valid JSON.
TEST(JsonWriter, MalformedUtf8BecomesReplacementCharacters) {
    struct Row {
        const char* bytes;
        const char* json;
    };
    const Row rows[] = {
        {"a\xC0\xAF", "\"a\\ufffd\\ufffd\""},                      // overlong '/'
        {"\xE0\x80\xAF", "\"\\ufffd\\ufffd\\ufffd\""},             // overlong, three bytes
        {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},             // surrogate U+D800
        {"\xF4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},  // U+110000
        {"\xF8\x88\x80\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd\""},
        {"\xE2\x99", "\"\\ufffd\\ufffd\""},                                    // cut short
        {"\xF4\x8F\xBF\xBF\xEF\xBF\xBD", "\"\xF4\x8F\xBF\xBF\xEF\xBF\xBD\""},  // U+10FFFF, U+FFFD kept
    };
    for (const Row& r : rows) {
        std::string out;
        JsonWriter(out).String(r.bytes);
        EXPECT_EQ(out, r.json) << r.bytes;
        EXPECT_TRUE(nlohmann::json::accept(out)) << out;
    }
}
