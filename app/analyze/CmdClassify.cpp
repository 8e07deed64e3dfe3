/*
 * Names the strategy rank of zero to five held cards and prints it with its display text and
 * return; Run passes ClassifyHand to RunPerHand, which supplies the cards and writes the result.
 */
#include <string>

#include "CardText.h"
#include "Commands.h"
#include "JsonWriter.h"
#include "cardlogic/Hand.h"

namespace {

std::string ClassifyHand(std::string_view text, bool json) {
    // The minimum of 0 lets an empty text through as the empty hold, so a blank batch line gets a
    // rank and not an error.
    const Hand hold(CardText::ParseCount(text, 0, 5));
    // Ranks the cards as a hold that may still draw, even when there are five; the final command
    // ranks five cards as a finished hand.
    const HandRank rank = hold.GetHandRankBeforeDraw();
    std::string out;
    if (json) {
        JsonWriter w(out);
        w.BeginObject();
        WriteRankFields(w, rank);
        w.EndObject();
        return out;
    }
    out += "Cards:   " + (hold.empty() ? std::string("(none)") : CardText::Format(hold)) + '\n';
    out += "Rank:    " + std::to_string(static_cast<int>(rank)) + ' ' + std::string(HandRankName(rank)) + '\n';
    out += "Text:    " + Hand::GetRankNameText(rank) + '\n';
    out += "Return:  " + JsonWriter::FormatNumber(Hand::GetRankReturn(rank)) + '\n';
    return out;
}

int Run(const Invocation& inv, CommandIo& io) { return RunPerHand(inv, io, ClassifyHand); }

}  // namespace

Command ClassifyCommand() {
    return {
        "classify",
        "strategy rank of 0 to 5 held cards",
        "classify [--json] [--batch] [CARDS...]",
        "Names the strategy rank of a hold of 0 to 5 cards: the first pattern of the\n"
        "36-level strategy list that the cards match exactly (10 best, 360 Garbage),\n"
        "with its display text and the expected return per unit bet of holding it.\n"
        "No cards is the empty hold; in a batch an empty line is the empty hold.\n"
        "\n"
        "  vantorel-analyze classify Js Qs Ks\n"
        "  vantorel-analyze classify --json 10h Jh Ah\n",
        {},
        Run,
    };
}
