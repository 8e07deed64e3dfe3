/*
 * Reads cards from text and writes them back. Parse and ParseCount share ParseCards, which cuts
 * the text at separators, reads a rank and then a suit from each token, and refuses repeated
 * cards. Bad input ends in an InputError that shows the token through Quote, so that odd bytes
 * stay readable in the message. Format writes the short form that the parser accepts.
 */
#include "CardText.h"

#include <array>
#include <cstdint>

#include "InputError.h"
#include "Utf8.h"

namespace {

// Built once, on the first call. The index num * 4 + color - 9 runs from 0 (number 2, color 1) to
// 51 (number 14, color 4), and ParseCards uses the same formula.
const std::array<CardRef, 52>& SharedCards() {
    static const std::array<CardRef, 52> cards = [] {
        std::array<CardRef, 52> all;
        for (int num = 2; num <= 14; ++num)
            for (int color = 1; color <= 4; ++color)
                all[static_cast<std::size_t>(num * 4 + color - 9)] = MakeCard(num, color);
        return all;
    }();
    return cards;
}

bool IsSeparator(char c) {
    return c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Rank from the front of a token: its number and how many bytes it took, or 0.
int ParseRank(std::string_view token, std::size_t& used) {
    // Reads token[0] unchecked, so the token must not be empty. A lone '1' is no rank: "1h" falls
    // through to 0.
    used = 1;
    if (token.size() >= 2 && token[0] == '1' && token[1] == '0') {
        used = 2;
        return 10;
    }
    switch (token[0]) {
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9': return token[0] - '0';
        case 'T':
        case 't': return 10;
        case 'J':
        case 'j': return 11;
        case 'Q':
        case 'q': return 12;
        case 'K':
        case 'k': return 13;
        case 'A':
        case 'a': return 14;
        default: return 0;
    }
}

// Takes all that follows the rank, so extra characters fail: "Ahh" leaves "hh", which matches
// nothing. The numbers 1 to 4 follow the order of kSuits in Format.
int ParseSuit(std::string_view suit) {
    if (suit.size() == 1) {
        switch (suit[0]) {
            case 'c':
            case 'C': return 1;
            case 'd':
            case 'D': return 2;
            case 'h':
            case 'H': return 3;
            case 's':
            case 'S': return 4;
            default: return 0;
        }
    }
    // U+2663, U+2666, U+2665, U+2660 in UTF-8.
    if (suit == "\xE2\x99\xA3") return 1;
    if (suit == "\xE2\x99\xA6") return 2;
    if (suit == "\xE2\x99\xA5") return 3;
    if (suit == "\xE2\x99\xA0") return 4;
    return 0;
}

}  // namespace

std::string CardText::Quote(std::string_view token) {
    constexpr std::size_t kMax = 24;
    std::string out = "\"";
    std::size_t shown = 0;
    for (std::size_t i = 0; i < token.size();) {
        // Tested only while input remains, so a token of exactly 24 units gets no dots. A unit is
        // one sequence or one escaped byte, not one byte of output.
        if (shown == kMax) {
            out += "...";
            break;
        }
        const std::size_t len = Utf8SequenceLength(token, i);
        // Unsigned, so that bytes from 0x80 up do not turn negative in the comparison and the kHex
        // index below.
        const auto c = static_cast<unsigned char>(token[i]);
        if (len == 0 || (len == 1 && (c < 0x20 || c == 0x7F))) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
            ++i;
        } else {
            // Escaping the backslash too keeps a typed \x1b apart from the escape written for the
            // byte 0x1B.
            if (c == '"' || c == '\\') out += '\\';
            out.append(token.substr(i, len));
            i += len;
        }
        ++shown;
    }
    out += '"';
    return out;
}

namespace {

// tokens, if given, runs parallel to the returned cards. Its entries are views into text and are
// valid only as long as that is.
std::vector<CardRef> ParseCards(std::string_view text, std::vector<std::string_view>* tokens) {
    std::vector<CardRef> cards;
    std::uint64_t seen = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsSeparator(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !IsSeparator(text[end])) ++end;
        // Holds at least one character, since text[i] is not a separator here; ParseRank relies on
        // this.
        const std::string_view token = text.substr(i, end - i);
        i = end;
        if (tokens) tokens->push_back(token);

        std::size_t used = 0;
        const int num = ParseRank(token, used);
        if (num == 0)
            throw InputError("unknown rank in card " + CardText::Quote(token) +
                             " (ranks are 2-9, T or 10, J, Q, K, A)");
        const std::string_view suitText = token.substr(used);
        if (suitText.empty())
            throw InputError("missing suit in card " + CardText::Quote(token) + " (suits are c, d, h, s)");
        const int color = ParseSuit(suitText);
        if (color == 0) throw InputError("unknown suit in card " + CardText::Quote(token) + " (suits are c, d, h, s)");

        const int order = num * 4 + color - 9;
        const std::uint64_t bit = std::uint64_t{1} << order;
        // Compares cards, not spellings: "10h" and "Th" both give order 34, so the second is
        // refused.
        if (seen & bit) throw InputError("duplicate card " + CardText::Quote(token));
        seen |= bit;
        cards.push_back(SharedCards()[static_cast<std::size_t>(order)]);
    }
    return cards;
}

}  // namespace

std::vector<CardRef> CardText::Parse(std::string_view text) { return ParseCards(text, nullptr); }

std::vector<CardRef> CardText::ParseCount(std::string_view text, int min, int max) {
    std::vector<std::string_view> tokens;
    // The whole text is parsed before the count is checked, so a bad or repeated card is reported
    // ahead of a wrong number of cards.
    auto cards = ParseCards(text, &tokens);
    const int n = static_cast<int>(cards.size());
    if (n >= min && n <= max) return cards;
    const std::string wanted =
        min == max ? "exactly " + std::to_string(min) : std::to_string(min) + " to " + std::to_string(max);
    // tokens[max] is the first surplus card: with max 5 and seven cards given, the message quotes
    // the sixth.
    if (n > max)
        throw InputError("too many cards: " + std::to_string(n) + " given, " +
                         Quote(tokens[static_cast<std::size_t>(max)]) + " is one too many (expected " + wanted + ")");
    throw InputError("too few cards: " + std::to_string(n) + " given (expected " + wanted + ")");
}

// Number 10 with color 3 gives "Th". Values outside the tables are still printed, the number in
// decimal and the color as '?', instead of indexing past the end.
std::string CardText::Format(const Card& card) {
    static constexpr std::string_view kRanks = "23456789TJQKA";
    static constexpr std::string_view kSuits = "cdhs";
    std::string out;
    if (card.Num() >= 2 && card.Num() <= 14)
        out += kRanks[static_cast<std::size_t>(card.Num() - 2)];
    else
        out += std::to_string(card.Num());
    if (card.Color() >= 1 && card.Color() <= 4)
        out += kSuits[static_cast<std::size_t>(card.Color() - 1)];
    else
        out += '?';
    return out;
}

std::string CardText::Format(const Hand& hand) {
    std::string out;
    for (const auto& card : hand) {
        // out is empty only before the first card, so spaces come only between cards and an empty
        // hand gives an empty string.
        if (!out.empty()) out += ' ';
        out += Format(*card);
    }
    return out;
}
