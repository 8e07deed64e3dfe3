/*
 * Turns settled hands into text and keeps the running figures of a session. FormatRecord builds
 * one line from the smaller helpers for cards, holds and numbers, while SessionStats::Add takes in
 * hands one at a time and Accuracy works out the share from those counts.
 */
#include "coach/HandRecord.h"

#include <cstdio>

#include "analysis/EvText.h"
#include "decimal/Decimal.h"

namespace coach {

std::string CardsText(const DealtCodes& cards, char separator) {
    std::string out;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (i > 0) out += separator;
        out += analysis::CardCode::ToText(cards[i]);
    }
    return out;
}

std::string HeldCardsText(const DealtCodes& dealt, std::uint8_t mask) {
    std::string out;
    for (std::size_t p = 0; p < dealt.size(); ++p) {
        // Bit 0 is the first slot: mask 5 (binary 101) holds the first and third cards.
        if ((mask >> p & 1U) == 0) continue;
        if (!out.empty()) out += ',';
        out += analysis::CardCode::ToText(dealt[p]);
    }
    return out.empty() ? "-" : out;
}

std::string HoldWords(const DealtCodes& dealt, std::uint8_t mask) {
    // Caught here because HeldCardsText would answer "-".
    if (mask == 0) return "nothing";
    std::string text = HeldCardsText(dealt, mask);
    for (char& c : text)
        if (c == ',') c = ' ';
    return text;
}

std::string NumberText(double value) { return decimal::ShortestFixed(value); }

std::string FixedText(double value, int decimals) {
    // A huge value (a hand-edited bet) has hundreds of digits: sized, never cut.
    const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
    if (length <= 0) return "0";
    // One byte more than the text, for the null that snprintf writes; resize then drops it. For
    // 0.5 at 2 decimals the length is 4 and the buffer 5.
    std::string out(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(out.data(), out.size(), "%.*f", decimals, value);
    out.resize(static_cast<std::size_t>(length));
    return out;
}

std::string FormatRecord(const HandRecord& r) {
    const Judgement& j = r.judgement;
    std::string out;
    out.reserve(320);
    out += "id=" + std::to_string(r.id);
    out += " time=" + r.time;
    out += " mode=\"" + r.mode + '"';
    out += " deal=" + r.deal;
    out += " bet=" + NumberText(r.bet);
    out += " dealt=" + CardsText(r.dealt);
    out += " hold=" + HeldCardsText(r.dealt, r.hold);
    out += " final=" + CardsText(r.final);
    out += " rank=" + std::string(HandRankName(r.finalRank));
    out += " win=" + NumberText(r.win);
    out += " held=" + std::string(HandRankName(j.heldRank));
    out += " best=" + std::string(HandRankName(j.bestRank));
    out += " ev=" + analysis::EvText(j.holdValue, 6);
    out += " best_ev=" + analysis::EvText(j.bestValue, 6);
    out += " best_hold=" + HeldCardsText(r.dealt, j.bestHold);
    out += " cost=" + FixedText(r.Cost(), 6);
    out += r.tipShown ? " tip=True" : " tip=False";
    out += r.hinted ? " hint=True" : " hint=False";
    out += " pay=" + r.pay;
    return out;
}

Situation HandRecord::SituationOf() const { return {judgement.bestRank, judgement.heldRank}; }

void SessionStats::Add(const HandRecord& record) {
    ++hands;
    // A hinted hand counts in hands and hinted only, which lets Accuracy subtract it.
    if (!record.IsJudged()) {
        ++hinted;
        return;
    }
    if (record.IsMistake()) ++mistakes;
    // Whole draw totals, unscaled by the bet, so the sum stays an exact integer; givenUp is the
    // same loss in coins.
    lost += record.judgement.bestValue - record.judgement.holdValue;
    givenUp += record.Cost();
}

double SessionStats::Accuracy() const {
    // With 10 hands, 2 hinted and 2 mistakes, 8 are judged and the result is 6/8 = 0.75.
    const std::int64_t judged = hands - hinted;
    return judged == 0 ? 1.0 : static_cast<double>(judged - mistakes) / static_cast<double>(judged);
}

}  // namespace coach
