/*
 * Lists the holds that GetBestHandsToHeld finds for five dealt cards, one per strategy rank, as a
 * JSON array or a text table. Run passes AdviseHand to RunPerHand, which calls it once or for each
 * batch line. Bad cards leave it as an exception for the callers to report.
 */
#include <algorithm>
#include <string>

#include "CardText.h"
#include "Commands.h"
#include "JsonWriter.h"
#include "TextColumns.h"
#include "cardlogic/Hand.h"

namespace {

// Position of a held card among the dealt ones (holds share the dealt cards).
int PositionOf(const Hand& dealt, const CardRef& card) {
    // Compares the addresses of the card objects, not rank and suit, so it works only for cards
    // taken from this deal. With Js Qs Ks 2h 7d dealt, a held Ks gives 2; -1 means no match.
    for (int p = 0; p < dealt.Count(); ++p)
        if (dealt[static_cast<std::size_t>(p)].get() == card.get()) return p;
    return -1;
}

std::string AdviseHand(std::string_view text, bool json) {
    const Hand dealt(CardText::ParseCount(text, 5, 5));
    const auto advice = dealt.GetBestHandsToHeld();
    std::string out;
    if (json) {
        JsonWriter w(out);
        w.BeginArray();
        for (const auto& [rank, hold] : advice) {
            w.BeginObject();
            WriteRankFields(w, rank);
            // Discarding all five writes two empty arrays here, where the text form says "(discard
            // all)".
            w.Key("positions").BeginArray();
            for (const auto& card : hold) w.Int(PositionOf(dealt, card));
            w.EndArray();
            w.Key("cards").BeginArray();
            for (const auto& card : hold) w.String(CardText::Format(*card));
            w.EndArray();
            w.EndObject();
        }
        w.EndArray();
        return out;
    }

    // Headings come first; their order must match the cells of the rows pushed below.
    std::vector<std::vector<std::string>> rows = {{"Rank", "Hold", "Return", "Strategy", "Name"}};
    for (const auto& [rank, hold] : advice)
        rows.push_back({std::to_string(static_cast<int>(rank)), hold.empty() ? "(discard all)" : CardText::Format(hold),
                        JsonWriter::FormatNumber(Hand::GetRankReturn(rank)), Hand::GetRankNameText(rank),
                        std::string(HandRankName(rank))});
    out += "Dealt: " + CardText::Format(dealt) + "\n\n";
    out += TextColumns(rows, {true});
    return out;
}

int Run(const Invocation& inv, CommandIo& io) { return RunPerHand(inv, io, AdviseHand); }

}  // namespace

Command AdviseCommand() {
    return {
        "advise",
        "the best hold of each strategy rank among the 32 holds of 5 dealt cards",
        "advise [--json] [--batch] CARDS",
        "Classifies all 32 holds of exactly 5 dealt cards and lists one hold per\n"
        "strategy rank found, best first: the earliest hold in the fixed order (fewer\n"
        "cards first, then lower positions). The first line is the advice; the last is\n"
        "always Garbage, discarding all five. Held cards are shown in dealt order;\n"
        "positions count from 0.\n"
        "\n"
        "  vantorel-analyze advise Js Qs Ks 2h 7d\n"
        "  vantorel-analyze advise --json \"K\xE2\x99\xA6 5\xE2\x99\xA3 Q\xE2\x99\xA0 8\xE2\x99\xA5 A\xE2\x99\xA0\"\n",
        {},
        Run,
    };
}
