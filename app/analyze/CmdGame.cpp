/*
 * Solves the whole game for a pay table and reports the return of optimal play, the spread of
 * final hands and how the trainer's advice compares. Run checks the options, gets the shared hand
 * tables, wraps them with the pay table in a HoldEvaluator and passes that to GameSolver::Solve;
 * Json or Text then formats the GameReport. With --batch, RunPerHand feeds in pay tables instead
 * of hands, and the hand tables serve every line.
 */
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "Commands.h"
#include "InputError.h"
#include "JsonWriter.h"
#include "PayOption.h"
#include "TextColumns.h"
#include "analysis/GameSolver.h"
#include "analysis/HandTables.h"
#include "analysis/PayTable.h"
#include "analysis/StrategyAdvisor.h"
#include "app/ProgramOutput.h"
#include "cardlogic/Hand.h"

namespace {

using analysis::GameReport;

// The largest count --threads accepts; a higher one is refused, not lowered to fit.
constexpr unsigned kMaxThreads = 256;

// Text pairs entry k with finalHands[k], so this order must follow the report's, as must the names
// Json takes from kFinalHandNames.
constexpr HandRank kFinalRanks[] = {
    HandRank::RoyalStraightFlush,
    HandRank::StraightFlush,
    HandRank::FourOfAKind,
    HandRank::FullHouse,
    HandRank::Flush,
    HandRank::Straight,
    HandRank::ThreeOfAKind,
    HandRank::TwoPairs,
    HandRank::HighPair,
    HandRank::Garbage,
};

// 19933230517200 -> "19,933,230,517,200"
std::string Grouped(std::int64_t value) {
    // A comma goes before a digit when the digits left, itself included, are a multiple of three:
    // 2598960 gets one at i = 1 (6 left) and i = 4 (3 left), giving 2,598,960. Testing i > 0 keeps
    // 134459 from starting with a comma. Expects zero or more, since a minus sign would count as a
    // digit.
    std::string digits = std::to_string(value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// The format must take exactly one double. Text beyond 63 characters would be cut, far more than
// the short formats used here produce.
std::string Format(const char* format, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

// One thread when the option is absent. Otherwise the whole text must be a number: "4x" stops
// from_chars at the x and is refused because end falls short, a sign is not accepted for an
// unsigned value, and a number too large sets ec. Zero parses but fails the range test.
unsigned ThreadsOption(const Invocation& inv) {
    const auto text = inv.Value("threads");
    if (!text) return 1;
    unsigned threads = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), threads);
    if (text->empty() || ec != std::errc{} || end != text->data() + text->size() || threads < 1 ||
        threads > kMaxThreads)
        throw InputError("--threads: bad thread count \"" + *text + "\" (1.." + std::to_string(kMaxThreads) + ")");
    return threads;
}

std::string Json(const GameReport& r, const analysis::PayTable& pay, double seconds) {
    std::string out;
    JsonWriter w(out);
    w.BeginObject();
    w.Key("optimal_return").Number(r.OptimalReturn());
    w.Key("advice_return").Number(r.AdviceReturn());
    w.Key("advice_agreement").Number(r.AdviceAgreement());
    w.Key("advice_loss_per_1000").Number(r.AdviceLossPer1000());
    w.Key("tied_deals").Int(r.tiedDeals);
    w.Key("final_hands").BeginObject();
    for (std::size_t k = 0; k < r.finalHands.size(); ++k) w.Key(analysis::kFinalHandNames[k]).Int(r.finalHands[k]);
    w.EndObject();
    w.Key("deals").Int(GameReport::kDeals);
    // A string, because JSON has no way to write a fraction as a number; optimal_return above
    // gives the same value as a decimal.
    w.Key("optimal_return_exact").String(r.OptimalReturnFraction());
    w.Key("pay").String(pay.ToString());
    w.Key("seconds").Number(seconds);
    w.EndObject();
    return out;
}

std::string Text(const GameReport& r, const analysis::PayTable& pay, double seconds, unsigned threads) {
    std::string out;
    out += "Jacks or Better, pay table " + pay.ToString() + " (R,SF,4K,FH,FL,ST,3K,2P,JB per unit bet)\n";
    out += "All " + Grouped(GameReport::kDeals) + " deals (" + Grouped(r.classes) +
           " suit classes), solved exactly in " + Format("%.3f", seconds) + " s on " + std::to_string(threads) +
           (threads == 1 ? " thread" : " threads") + ".\n\n";
    out += "Optimal play\n";
    out += "  Return                      " + Format("%.6f", r.OptimalReturn()) + "  (exactly " +
           r.OptimalReturnFraction() + ")\n";
    out += "  Deals with tied best holds  " + Grouped(r.tiedDeals) + "\n\n";

    // Weights keep the counts whole although holds differ in how many draws they have. By the
    // figures in the help, 2,598,960 deals of 7,669,695 each make 19,933,230,517,200 in total.
    out += "Final hands under optimal play (each deal weighs " + Grouped(GameReport::kWeight) + ")\n";
    std::vector<std::vector<std::string>> rows;
    for (std::size_t k = 0; k < r.finalHands.size(); ++k) {
        // The hand's part of the total weight: a share of 0.25 prints as 25.000000% and "1 in 4".
        // A hand that never comes up leaves the last cell empty, which also avoids dividing by
        // zero.
        const double share = static_cast<double>(r.finalHands[k]) / static_cast<double>(GameReport::kTotalWeight);
        rows.push_back({Hand::GetRankNameText(kFinalRanks[k]), Grouped(r.finalHands[k]), Format("%.6f%%", 100 * share),
                        share > 0 ? "1 in " + Grouped(static_cast<std::int64_t>(std::llround(1 / share))) : ""});
    }
    // The total is the fixed weight of all deals, not a sum of the rows above.
    rows.push_back({"Total", Grouped(GameReport::kTotalWeight), "100%", ""});
    out += TextColumns(rows, {false, true, true}, "  ");

    out += "\nThe trainer's advice (the first hold of \"advise\"), each deal in ascending card order\n";
    out += "  Return                      " + Format("%.6f", r.AdviceReturn()) + '\n';
    out += "  A best hold in              " + Format("%.4f%%", 100 * r.AdviceAgreement()) + " of deals\n";
    out += "  Gives up                    " + Format("%.4f", r.AdviceLossPer1000()) + " units per 1,000 hands\n";
    return out;
}

// Uses the steady clock, so a change of the system time during a long run does not distort the
// result.
double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int Run(const Invocation& inv, CommandIo& io) {
    // Started before the tables are fetched, so the time reported for a single run covers them as
    // well as the solving.
    const auto start = std::chrono::steady_clock::now();
    // Refused here for both modes, ahead of RunPerHand's own check, whose message speaks of hands.
    if (!inv.cards.empty()) throw InputError("game takes no cards (got " + inv.cards.front() + ")");
    const unsigned threads = ThreadsOption(inv);
    const analysis::StrategyAdvisor advisor;

    if (inv.batch) {
        // One pay table per line (an empty line is the game's own), one report each.
        if (inv.Has("pay")) throw InputError("with --batch the pay tables come one per line on standard input");
        // Fetched before the first line is read, so this step falls outside the time each batch
        // report gives.
        const analysis::HandTables& tables = analysis::HandTables::Shared(threads);
        return RunPerHand(inv, io, [&](std::string_view line, bool) {
            const auto lineStart = std::chrono::steady_clock::now();
            // Stays at its default, the game's own table, when the line is blank: the test below
            // then skips Parse. A lone carriage return counts as blank too. A line that fails to
            // parse throws, which RunPerHand turns into an error object before going on to the
            // next.
            analysis::PayTable pay;
            std::string error;
            if (line.find_first_not_of(" \t\r") != std::string_view::npos &&
                !analysis::PayTable::Parse(line, pay, error))
                throw InputError(error);
            const analysis::HoldEvaluator evaluator(tables, pay);
            const GameReport report = analysis::GameSolver::Solve(evaluator, analysis::ClassAdvice::Shared(advisor), threads);
            return Json(report, pay, SecondsSince(lineStart));
        });
    }

    const analysis::PayTable pay = PayOption(inv);
    const analysis::HandTables& tables = analysis::HandTables::Shared(threads);
    const analysis::HoldEvaluator evaluator(tables, pay);
    const GameReport report = analysis::GameSolver::Solve(evaluator, analysis::ClassAdvice::Shared(advisor), threads);
    // Taken before anything is printed, so a slow reader of the output does not add to the figure.
    const double seconds = SecondsSince(start);
    if (inv.json) {
        io.out << Json(report, pay, seconds) << '\n';
    } else {
        io.out << Text(report, pay, seconds, threads);
    }
    // This path bypasses RunPerHand, so it must check the write itself; otherwise a full disk
    // would end in status 0.
    if (!io.out.flush()) return ReportWriteFailure("vantorel-analyze", errno);
    return 0;
}

}  // namespace

Command GameCommand() {
    return {
        "game",
        "the whole game solved exactly: optimal return, final hands, the trainer's advice",
        "game [--json] [--batch] [--threads N] [--pay R,SF,4K,FH,FL,ST,3K,2P,JB]",
        "Solves every one of the 2,598,960 deals exactly (folded into 134,459 suit\n"
        "classes) and reports the return of optimal play, how often each final hand\n"
        "comes up under it (the first best hold in the advisor's order; each deal\n"
        "weighs 7,669,695, the least common multiple of the draw counts), the deals\n"
        "with tied best holds, and for the trainer's own advice (the first hold of\n"
        "\"advise\", cards in ascending order) its return, the share of deals where it\n"
        "is a best hold, and what it gives up per 1,000 hands. --batch reads one pay\n"
        "table per line instead (an empty line is the game's own 9/6) and writes one\n"
        "JSON report per line.\n"
        "\n"
        "  vantorel-analyze game\n"
        "  vantorel-analyze game --threads 4 --pay 800,50,25,8,5,4,3,2,1 --json\n"
        "  printf '800,50,25,8,5,4,3,2,1\\n800,50,25,9,5,4,3,2,1\\n' | vantorel-analyze game --batch\n",
        {
            {"threads", true, "threads to share the work (default 1)"},
            {"pay", true, "pay table per unit bet, R,SF,4K,FH,FL,ST,3K,2P,JB (default 800,50,25,9,6,4,3,2,1)"},
        },
        Run,
    };
}
