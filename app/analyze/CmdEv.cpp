/*
 * Works out the expected value of all 32 holds of a five-card deal and marks the best ones and the
 * trainer's advice. Run reads the pay table, builds one HoldEvaluator on the shared tables and
 * lets RunPerHand call Evaluate for each hand. Evaluate ties three views of a hold together by a
 * five-bit mask of dealt positions: the evaluator's totals, the advisor's first entry and the
 * printed order.
 */
#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <numeric>
#include <string>

#include "CardText.h"
#include "Commands.h"
#include "InputError.h"
#include "PayOption.h"
#include "TextColumns.h"
#include "analysis/CardCode.h"
#include "analysis/EvText.h"
#include "analysis/HandTables.h"
#include "analysis/HoldEvaluator.h"
#include "analysis/PayTable.h"
#include "cardlogic/Hand.h"

namespace {

using analysis::HoldEvaluator;
using analysis::HoldOptions;

void AppendEv(std::string& out, std::int64_t total) { analysis::AppendEvText(out, total, 6); }

std::string Ev6(std::int64_t total) { return analysis::EvText(total, 6); }

// The tables do not depend on the pay table; one process builds them once.
const analysis::HandTables& Tables() {
    return analysis::HandTables::Shared();
}

std::string Evaluate(const HoldEvaluator& evaluator, std::string_view text, bool json) {
    const Hand dealt(CardText::ParseCount(text, 5, 5));
    const auto codes = analysis::CardCode::FromHand(dealt);
    // ParseCount has already refused a wrong count or a duplicate card; this check guards the
    // dereference of codes below.
    if (!codes) throw InputError("need 5 different cards");
    HoldEvaluator::Totals totals;
    evaluator.Evaluate(*codes, totals);
    const std::int64_t best = *std::max_element(totals.begin(), totals.end());

    // The trainer's advice is the advisor's first entry; its cards are the dealt ones.
    const auto advice = dealt.GetBestHandsToHeld();
    // Bit p stands for dealt position p, the form that indexes totals, so the advice can be
    // compared with any hold. Holding positions 0, 1 and 2 gives 1 + 2 + 4 = 7.
    unsigned adviceMask = 0;
    for (const CardRef& held : advice.front().second)
        for (int p = 0; p < 5; ++p)
            if (dealt[static_cast<std::size_t>(p)].get() == held.get()) adviceMask |= 1U << p;

    // Best first; equal totals keep the advisor's fixed option order.
    std::array<std::uint8_t, HoldOptions::kCount> order{};
    // The array holds masks, not ranks or values. After the sort, a hold's total must still be
    // read as totals[mask], never by its place in order.
    for (int i = 0; i < HoldOptions::kCount; ++i) order[static_cast<std::size_t>(i)] = HoldOptions::At(i);
    std::stable_sort(order.begin(), order.end(), [&](std::uint8_t a, std::uint8_t b) { return totals[a] > totals[b]; });

    std::string out;
    if (json) {
        // Written directly: card texts need no escaping, and a batch writes
        // 32 of these objects per line.
        std::array<std::string, 5> quoted;
        // Each card occurs in 16 of the 32 holds, so its quoted text is made once and reused.
        for (std::size_t p = 0; p < 5; ++p) quoted[p] = '"' + CardText::Format(*dealt[p]) + '"';
        out.reserve(2600);
        out += "{\"holds\":[";
        for (std::size_t i = 0; i < order.size(); ++i) {
            const std::uint8_t mask = order[i];
            out += i == 0 ? "{\"positions\":[" : ",{\"positions\":[";
            bool first = true;
            for (int p = 0; p < 5; ++p) {
                // Skips positions whose bit is clear: mask 5, binary 00101, writes positions 0 and
                // 2. The cards loop below walks the bits the same way, so both arrays match entry
                // for entry.
                if ((mask >> p & 1U) == 0) continue;
                if (!first) out += ',';
                out += static_cast<char>('0' + p);
                first = false;
            }
            out += "],\"cards\":[";
            first = true;
            for (std::size_t p = 0; p < 5; ++p) {
                if ((mask >> p & 1U) == 0) continue;
                if (!first) out += ',';
                out += quoted[p];
                first = false;
            }
            out += "],\"ev\":";
            AppendEv(out, totals[mask]);
            // Totals are integers, so equality is exact and every tied hold is marked best, not
            // just the first.
            out += totals[mask] == best ? ",\"best\":true" : ",\"best\":false";
            out += mask == adviceMask ? ",\"advice\":true}" : ",\"advice\":false}";
        }
        out += "]}";
        return out;
    }

    std::vector<std::vector<std::string>> rows = {{"#", "EV", "Hold", "", "Strategy"}};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::uint8_t mask = order[i];
        // Rebuilt from the mask so that the Strategy column can show the rank of the held cards
        // alone, before any draw.
        Hand held;
        for (int p = 0; p < 5; ++p)
            if ((mask >> p & 1U) != 0) held.Add(dealt[static_cast<std::size_t>(p)]);
        // The cell reads "best", "advice", both with two spaces between, or nothing.
        std::string marks = totals[mask] == best ? "best" : "";
        if (mask == adviceMask) marks += marks.empty() ? "advice" : "  advice";
        rows.push_back({std::to_string(i + 1), Ev6(totals[mask]),
                        held.empty() ? "(discard all)" : CardText::Format(held), marks,
                        Hand::GetRankNameText(held.GetHandRankBeforeDraw())});
    }
    out += "Dealt:      " + CardText::Format(dealt) + '\n';
    out += "Pay table:  " + evaluator.Pay().ToString() + " (R,SF,4K,FH,FL,ST,3K,2P,JB per unit bet)\n\n";
    out += TextColumns(rows, {true, true});
    const HandRank adviceRank = advice.front().first;
    // Cannot be negative, since best is the largest of the totals. Zero means the advice is itself
    // a best hold, perhaps one of several.
    const std::int64_t given = best - totals[adviceMask];
    out += "\nbest:    the highest EV over all draws from the 47 unseen cards";
    out += std::count(totals.begin(), totals.end(), best) > 1 ? " (a tie)\n" : "\n";
    out += "advice:  the trainer's hold, " + Hand::GetRankNameText(adviceRank) + " (" +
           std::string(HandRankName(adviceRank)) + ")";
    out += given == 0 ? ", a best hold\n" : ", gives up " + Ev6(given) + " per unit bet\n";
    return out;
}

int Run(const Invocation& inv, CommandIo& io) {
    // Read first, so a bad --pay is reported before the cards are looked at.
    const analysis::PayTable pay = PayOption(inv);
    // Bad cards are reported before any table is built.
    if (!inv.batch) CardText::ParseCount(inv.CardsText(), 5, 5);
    // One evaluator serves every line of a batch. The lambda below may hold it by reference
    // because RunPerHand returns before it goes out of scope.
    const HoldEvaluator evaluator(Tables(), pay);
    return RunPerHand(inv, io, [&](std::string_view text, bool json) { return Evaluate(evaluator, text, json); });
}

}  // namespace

Command EvCommand() {
    return {
        "ev",
        "exact expected value of all 32 holds of 5 dealt cards",
        "ev [--json] [--batch] [--pay R,SF,4K,FH,FL,ST,3K,2P,JB] CARDS",
        "Computes the exact expected value per unit bet of each of the 32 holds of\n"
        "exactly 5 dealt cards, over every draw from the 47 unseen cards, and lists\n"
        "them best first (equal values in the advisor's fixed order: fewer cards first,\n"
        "then lower positions). \"best\" marks every hold with the highest value (ties\n"
        "are real: a dealt four of a kind, T-T-J-Q-K); \"advice\" marks the trainer's\n"
        "hold, the first entry of \"advise\". Values print to 6 decimals; positions\n"
        "count from 0.\n"
        "\n"
        "  vantorel-analyze ev Js Qs Ks 2h 7d\n"
        "  vantorel-analyze ev --pay 800,50,25,8,5,4,3,2,1 --json Tc Td Jh Qs Kc\n",
        {{"pay", true, "pay table per unit bet, R,SF,4K,FH,FL,ST,3K,2P,JB (default 800,50,25,9,6,4,3,2,1)"}},
        Run,
    };
}
