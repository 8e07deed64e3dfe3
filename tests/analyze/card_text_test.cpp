/*
 * Checks how card text is read, written and reported on. Parsing accepts several spellings and
 * separators, formatting gives back one standard spelling, and bad input raises an InputError
 * whose message quotes the offending token.
 */
#include <gtest/gtest.h>

#include "CardText.h"
#include "InputError.h"

namespace {

// Parses and formats again, so the result shows how the text was understood in the standard
// spelling.
std::string Roundtrip(std::string_view text) { return CardText::Format(Hand(CardText::Parse(text))); }

// An empty result means that the text was accepted. The default range of 0 to 52 keeps the count
// out of the way when only tokens are being tested.
std::string ErrorOf(std::string_view text, int min = 0, int max = 52) {
    try {
        CardText::ParseCount(text, min, max);
    } catch (const InputError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(CardText, ParsesRanksSuitsAndSeparators) {
    struct Row {
        const char* text;
        const char* cards;
    };
    // Both T and 10 stand for the ten, case does not matter, and suits may be letters or the UTF-8
    // suit symbols. Runs of separators count as one.
    const Row rows[] = {
        {"Js Qs Ks", "Js Qs Ks"},
        {"10h,jh,AH", "Th Jh Ah"},
        {"tC 2D 9s", "Tc 2d 9s"},
        {"  ,Js,, Qs\t\r\n", "Js Qs"},
        {"T\xE2\x99\xA0 2\xE2\x99\xA3 3\xE2\x99\xA6 4\xE2\x99\xA5", "Ts 2c 3d 4h"},
        {"10\xE2\x99\xA0,J\xE2\x99\xA0", "Ts Js"},
        {"", ""},
        {" , ", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(Roundtrip(r.text), r.cards) << r.text;
}

TEST(CardText, SameCardIsTheSameObject) {
    const auto a = CardText::Parse("Js");
    const auto b = CardText::Parse("jS");
    // Compares addresses: parsing the same card twice yields the one shared object.
    EXPECT_EQ(a[0].get(), b[0].get());
    EXPECT_EQ(a[0]->Num(), 11);
    EXPECT_EQ(a[0]->CardColor(), CardColor::S);
}

TEST(CardText, BadTokensAreNamed) {
    struct Row {
        const char* text;
        const char* message;
    };
    // The rank is judged before the suit, and what follows the rank is taken whole as the suit, so
    // "Jsx" has a bad suit. A duplicate is quoted as typed: "10h" after "Th". Bytes that are not
    // valid UTF-8 appear as \x escapes, including overlong forms, surrogates and values above
    // U+10FFFF.
    const Row rows[] = {
        {"Js Xs", "unknown rank in card \"Xs\""},
        {"1s", "unknown rank in card \"1s\""},
        {"11s", "unknown rank in card \"11s\""},
        {"\xE2\x99\xA0J", "unknown rank in card \"\xE2\x99\xA0J\""},
        {"Jx", "unknown suit in card \"Jx\""},
        {"Jsx", "unknown suit in card \"Jsx\""},
        {"J\xFF", "unknown suit in card \"J\\xff\""},
        {"Qs J", "missing suit in card \"J\""},
        {"10", "missing suit in card \"10\""},
        {"Js Qs js", "duplicate card \"js\""},
        {"Th 10h", "duplicate card \"10h\""},
        {"Js\x01", "unknown suit in card \"Js\\x01\""},
        {"J\xC0\xAF", "unknown suit in card \"J\\xc0\\xaf\""},
        {"J\xED\xA0\x80", "unknown suit in card \"J\\xed\\xa0\\x80\""},
        {"J\xF4\x90\x80\x80", "unknown suit in card \"J\\xf4\\x90\\x80\\x80\""},
    };
    for (const Row& r : rows)
        EXPECT_NE(ErrorOf(r.text).find(r.message), std::string::npos) << r.text << ": " << ErrorOf(r.text);
}

TEST(CardText, CountIsChecked) {
    EXPECT_EQ(ErrorOf("Js Qs Ks 2h 7d", 5, 5), "");
    EXPECT_NE(ErrorOf("Js Qs Ks 2h", 5, 5).find("too few cards: 4 given (expected exactly 5)"), std::string::npos);
    // The message names the first card past the limit, here the sixth of at most five.
    EXPECT_NE(ErrorOf("2c 3c 4c 5c 6c 7c", 0, 5).find("\"7c\" is one too many (expected 0 to 5)"), std::string::npos);
    // A bad token is reported before the count.
    EXPECT_NE(ErrorOf("2c 3c 4c 5c 6c Zz", 0, 5).find("\"Zz\""), std::string::npos);
}

TEST(CardText, QuoteCutsLongTokens) {
    const std::string quoted = CardText::Quote(std::string(1000, 'x'));
    // The bound leaves room for the quotes and the dots around the shortened text.
    EXPECT_LT(quoted.size(), 40u);
    EXPECT_NE(quoted.find("..."), std::string::npos);
    EXPECT_EQ(CardText::Quote("a\"b"), "\"a\\\"b\"");
}
