// history: reads the game's SQLite record of hands. Built into the program that
// the history command runs, so that no other command loads SQLite.
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Commands.h"
#include "HistoryRun.h"
#include "InputError.h"
#include "JsonWriter.h"
#include "analysis/EvText.h"
#include "app/ProgramOutput.h"
#include "cardlogic/Hand.h"
#include "coach/HistoryDb.h"
#include "platform/Paths.h"

namespace {

using coach::HandRecord;
using coach::HistoryDb;

constexpr int kDefaultLimit = 10;
constexpr int kMaxLimit = 100000;

// The whole text has to be a number in range: "20x" stops the parse before the end, "-1" parses
// but is below 0, and an empty value yields no number. Each of these throws InputError; without
// the option the default applies.
int LimitOption(const Invocation& inv) {
    const auto text = inv.Value("limit");
    if (!text) return kDefaultLimit;
    int limit = 0;
    // A number too big for int comes back as an error in ec, so it is refused instead of wrapping
    // into the allowed range.
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), limit);
    if (text->empty() || ec != std::errc{} || end != text->data() + text->size() || limit < 0 || limit > kMaxLimit)
        throw InputError("--limit takes a whole number from 0 to " + std::to_string(kMaxLimit) + ", got " + *text);
    return limit;
}

// Takes a fraction, not a percentage: 0.875 is formatted as 87.5.
std::string Percent(double share) { return coach::FixedText(share * 100, 2) + " %"; }

// The name in brackets is the same HandRankName that WriteRecord puts into the JSON, so the two
// reports can be matched.
std::string RankText(HandRank rank) {
    return Hand::GetRankNameText(rank) + " (" + std::string(HandRankName(rank)) + ")";
}

// Writes one complete object, so it must be called where a value may stand, as in the open "worst"
// array.
void WriteRecord(JsonWriter& json, const HandRecord& r) {
    // Bit p of the mask selects codes[p]: 31 (binary 11111) writes all five cards, 5 (00101) the
    // first and the third, and 0 an empty array.
    const auto cards = [&](const coach::DealtCodes& codes, std::uint8_t mask) {
        json.BeginArray();
        for (int p = 0; p < 5; ++p)
            if ((mask >> p & 1U) != 0) json.String(analysis::CardCode::ToText(codes[static_cast<std::size_t>(p)]));
        json.EndArray();
    };
    json.BeginObject();
    json.Key("id").Int(r.id);
    json.Key("time").String(r.time);
    json.Key("mode").String(r.mode);
    json.Key("deal").String(r.deal);
    json.Key("bet").Number(r.bet);
    json.Key("dealt");
    cards(r.dealt, 31);
    // Hold masks count places in the dealt hand, so "hold" and "best_hold" both pick from r.dealt
    // and not from r.final, where the replaced cards already differ.
    json.Key("hold");
    cards(r.dealt, r.hold);
    json.Key("final");
    cards(r.final, 31);
    json.Key("final_rank").String(HandRankName(r.finalRank));
    json.Key("win").Number(r.win);
    json.Key("held_rank").String(HandRankName(r.judgement.heldRank));
    json.Key("best_rank").String(HandRankName(r.judgement.bestRank));
    json.Key("ev").Number(r.judgement.HoldEv());
    json.Key("best_ev").Number(r.judgement.BestEv());
    json.Key("best_hold");
    cards(r.dealt, r.judgement.bestHold);
    json.Key("cost").Number(r.Cost());
    json.Key("tip").Bool(r.tipShown);
    json.Key("hint").Bool(r.hinted);
    json.Key("pay").String(r.pay);
    json.EndObject();
}

}  // namespace

// HistoryExec.cpp defines the same function, so a program links one of the two. Input is checked
// before the database is opened, all figures are fetched before formatting starts, and the report
// is built in one string and written at the end. The status is 0 for a good run and 1 when the
// database reported trouble along the way.
int RunHistory(const Invocation& inv, CommandIo& io) {
    // HistoryExec.cpp passes positional words on unchecked, so this is where they are refused.
    if (!inv.cards.empty()) throw InputError("history takes no cards (got " + inv.cards.front() + ")");
    const int limit = LimitOption(inv);
    const std::filesystem::path file =
        inv.Value("db") ? std::filesystem::path(*inv.Value("db")) : engine::Paths::DataFolder() / HistoryDb::kFileName;
    // With an error code the check returns false instead of throwing, so a missing file, a folder
    // and an unreachable path all end in the same InputError.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) throw InputError("no history file at " + file.string());

    // Declared before db because db's callback refers to it. A reported line does not stop the
    // run: the report is still printed, and the flag only changes the exit status.
    bool troubled = false;
    const HistoryDb db(file, [&](const std::string& line) {
        io.err << line << '\n';
        troubled = true;
    });
    const coach::HistorySummary sum = db.Summary();
    const auto situations = db.WorstSituations(limit);
    const auto worst = db.WorstHands(limit);
    // One summary per pay table, in the order PayTables gives them; both output forms read this
    // list.
    std::vector<std::pair<std::string, coach::HistorySummary>> tables;
    for (const std::string& pay : db.PayTables()) tables.emplace_back(pay, db.Summary(0, pay));

    if (inv.json) {
        std::string out;
        JsonWriter json(out);
        json.BeginObject();
        json.Key("file").String(file.string());
        json.Key("hands").Int(sum.hands);
        json.Key("kept").Int(sum.kept);
        json.Key("judged").Int(sum.judged);
        // Hinted hands are derived as those not judged: 120 hands with 110 judged give 10. The
        // text report's Hints line uses the same difference.
        json.Key("hinted").Int(sum.hands - sum.judged);
        json.Key("optimal").Int(sum.optimal);
        json.Key("accuracy").Number(sum.Accuracy());
        json.Key("lost").Number(coach::EvOf(sum.lost));
        json.Key("given_up").Number(sum.givenUp);
        json.Key("bet").Number(sum.bet);
        json.Key("win").Number(sum.win);
        json.Key("first").String(sum.first);
        json.Key("last").String(sum.last);
        // Written for every table, even when the default one is alone, while the text report
        // leaves its section out in that case.
        json.Key("tables").BeginArray();
        for (const auto& [pay, t] : tables) {
            json.BeginObject();
            json.Key("pay").String(pay);
            json.Key("hands").Int(t.hands);
            json.Key("judged").Int(t.judged);
            json.Key("optimal").Int(t.optimal);
            json.Key("accuracy").Number(t.Accuracy());
            json.Key("lost").Number(coach::EvOf(t.lost));
            json.Key("given_up").Number(t.givenUp);
            json.Key("bet").Number(t.bet);
            json.Key("win").Number(t.win);
            json.EndObject();
        }
        json.EndArray();
        json.Key("situations").BeginArray();
        for (const auto& s : situations) {
            json.BeginObject();
            // WriteRankFields adds members to an object that is already open, so each rank needs
            // its own BeginObject and EndObject around the call.
            json.Key("best").BeginObject();
            WriteRankFields(json, s.situation.best);
            json.EndObject();
            json.Key("held").BeginObject();
            WriteRankFields(json, s.situation.held);
            json.EndObject();
            json.Key("mistakes").Int(s.mistakes);
            json.Key("given_up").Number(s.givenUp);
            json.EndObject();
        }
        json.EndArray();
        json.Key("worst").BeginArray();
        for (const auto& r : worst) WriteRecord(json, r);
        json.EndArray();
        json.EndObject();
        // The flush pushes buffered text out now, so that a full disk or closed pipe shows up as a
        // failed stream here, while errno is still fresh. JsonWriter adds no newline, hence the
        // one here.
        if (!(io.out << out << '\n').flush()) return ReportWriteFailure("vantorel-analyze", errno);
        return troubled ? 1 : 0;
    }

    std::string out;
    out += "History:    " + file.string() + '\n';
    out += "Hands:      " + std::to_string(sum.hands);
    // Hands and kept differ once older hands are stored only by day: 5000 hands with 1000 kept
    // adds "(the latest 1000 one by one, older ones by day)".
    if (sum.hands != sum.kept) out += " (the latest " + std::to_string(sum.kept) + " one by one, older ones by day)";
    out += '\n';
    if (sum.hands > 0) out += "Played:     " + sum.first + " to " + sum.last + '\n';
    out += "Accuracy:   " + Percent(sum.Accuracy()) + " of hands held at the best exact value (" +
           std::to_string(sum.optimal) + ")\n";
    if (sum.judged != sum.hands)
        out += "Hints:      " + std::to_string(sum.hands - sum.judged) +
               " hands played after a hint, counted neither as mistakes nor as accurate\n";
    out += "Given up:   " + coach::FixedText(sum.givenUp, 2) + " coins; " + analysis::EvText(sum.lost, 4) +
           " per coin bet";
    // Guards the division on an empty record. The average is over all hands, hinted ones included:
    // a loss of 1.5 over 300 hands is 0.005 a hand.
    if (sum.hands > 0)
        out += " (" + coach::FixedText(coach::EvOf(sum.lost) / static_cast<double>(sum.hands), 4) + " a hand)";
    out += '\n';
    // Per pay table once more than the game's own was played.
    if (tables.size() > 1 || (tables.size() == 1 && tables.front().first != coach::kDefaultPay)) {
        out += "\nBy pay table:\n";
        for (const auto& [pay, t] : tables)
            out += "  " + pay + ": " + std::to_string(t.hands) + " hands, " + Percent(t.Accuracy()) +
                   " at the best exact value, " + coach::FixedText(t.givenUp, 2) + " coins given up, won " +
                   coach::NumberText(t.win) + " of " + coach::NumberText(t.bet) + " bet\n";
    }
    if (!situations.empty()) {
        out += "\nWorst situations by total cost:\n";
        for (const auto& s : situations)
            out += "  " + coach::FixedText(s.givenUp, 2) + " coins in " + std::to_string(s.mistakes) +
                   (s.mistakes == 1 ? " hand: " : " hands: ") + "held " + RankText(s.situation.held) + " where " +
                   RankText(s.situation.best) + " was best\n";
    }
    if (!worst.empty()) {
        out += "\nWorst hands:\n";
        // Both holds are shown as cards of the dealt hand, each with its value per coin, while the
        // cost at the end is in coins and so is followed by the bet.
        for (const auto& r : worst)
            out += "  #" + std::to_string(r.id) + " " + r.time + "  " + coach::CardsText(r.dealt, ' ') + "  held " +
                   coach::HeldCardsText(r.dealt, r.hold) + " (EV " + analysis::EvText(r.judgement.holdValue, 4) +
                   "), best " + coach::HeldCardsText(r.dealt, r.judgement.bestHold) + " (EV " +
                   analysis::EvText(r.judgement.bestValue, 4) + "): " + coach::FixedText(r.Cost(), 2) +
                   " coins at bet " + coach::NumberText(r.bet) + '\n';
    }
    // The text already ends in a newline, so none is added, unlike in the JSON branch.
    if (!(io.out << out).flush()) return ReportWriteFailure("vantorel-analyze", errno);
    return troubled ? 1 : 0;
}
