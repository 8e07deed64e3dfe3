/*
 * Ranks five cards as a finished hand and prints the rank with its win per unit bet; Run passes
 * FinalHand to RunPerHand, which supplies the cards and writes the result.
 */
#include <string>

#include "CardText.h"
#include "Commands.h"
#include "JsonWriter.h"
#include "cardlogic/Hand.h"

namespace {

std::string FinalHand(std::string_view text, bool json) {
    const Hand hand(CardText::ParseCount(text, 5, 5));
    // Uses the ranking for after the draw, where classify uses the one for before it: these five
    // cards can no longer change, so the result is a paying rank or Garbage.
    const HandRank rank = hand.GetHandRankAfterDraw();
    // A bet of 1 makes the win a figure per unit bet. It is worked out ahead of the branch so that
    // JSON and text show the same number.
    const double win = Hand::GetWin(rank, 1);
    std::string out;
    if (json) {
        JsonWriter w(out);
        w.BeginObject();
        WriteRankFields(w, rank);
        w.Key("win_per_unit").Number(win);
        w.EndObject();
        return out;
    }
    out += "Cards:   " + CardText::Format(hand) + '\n';
    out += "Rank:    " + std::to_string(static_cast<int>(rank)) + ' ' + std::string(HandRankName(rank)) + '\n';
    out += "Text:    " + Hand::GetRankNameText(rank) + '\n';
    out += "Return:  " + JsonWriter::FormatNumber(Hand::GetRankReturn(rank)) + '\n';
    out += "Win:     " + JsonWriter::FormatNumber(win) + " per unit bet\n";
    return out;
}

int Run(const Invocation& inv, CommandIo& io) { return RunPerHand(inv, io, FinalHand); }

}  // namespace

Command FinalCommand() {
    return {
        "final",
        "pay rank and win per unit bet of 5 final cards",
        "final [--json] [--batch] CARDS",
        "Evaluates exactly 5 cards as a final hand: its paying rank (royal flush down\n"
        "to jacks or better, otherwise Garbage) and the coins it wins per unit bet on\n"
        "the 9/6 table (royal flush 800, straight flush 50, four of a kind 25, full\n"
        "house 9, flush 6, straight 4, three of a kind 3, two pairs 2, high pair 1).\n"
        "\n"
        "  vantorel-analyze final Ah Kh Qh Jh Th\n"
        "  vantorel-analyze final --json Jc Jd 3h 5s 9c\n",
        {},
        Run,
    };
}
