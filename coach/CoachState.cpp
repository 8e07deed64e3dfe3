/*
 * Holds the process-wide coach in static members: a map of table builders, the open history, the
 * session's figures and the plan for coming deals. Callers reach tables and reports through
 * Builder, which creates a pay table's builder on first request, and reach stored hands through
 * History, which opens the database on first use. ShuffleForDeal brings the two together: the
 * tables judge a shuffled deal, and the history's mistakes say which situations a drill wants.
 */
#include "coach/CoachState.h"

#include "cardlogic/MyExtentions.h"
#include "cardlogic/PayTables.h"

namespace coach {

CoachBuilder& CoachState::Builder(std::string_view pay) {
    // Keys are the catalogue's own names, so the by-name callers resolve through PayTables::ByName
    // before they come here.
    auto it = sBuilders.find(pay);
    if (it == sBuilders.end()) {
        const JacksPayTable& table = PayTables::ByName(pay);
        analysis::PayTable exact;
        std::string error;
        analysis::PayTable::Parse(table.PayText(), exact, error);  // the catalogue's own tables always parse
        it = sBuilders.emplace(std::string(table.name), std::make_unique<CoachBuilder>(exact)).first;
    }
    return *it->second;
}

void CoachState::StartTables() { Builder(sPay); }

const Coach* CoachState::Tables() { return Tables(sPay); }

const Coach* CoachState::Tables(std::string_view pay) {
    // Asking Builder first starts the build even while sDelayTables hides the result.
    const Coach* built = Builder(PayTables::ByName(pay).name).Ready();
    return sDelayTables ? nullptr : built;
}

const Coach& CoachState::WaitForTables() { return WaitForTables(sPay); }

const Coach& CoachState::WaitForTables(std::string_view pay) { return Builder(PayTables::ByName(pay).name).Wait(); }

const analysis::GameReport* CoachState::Report(std::string_view pay) {
    CoachBuilder& builder = Builder(PayTables::ByName(pay).name);
    // Scripts read the returns as soon as a screen shows them.
    return sWaitWhenChoosing ? &builder.WaitForReport() : builder.Report();
}

const analysis::GameReport& CoachState::WaitForReport(std::string_view pay) {
    return Builder(PayTables::ByName(pay).name).WaitForReport();
}

void CoachState::UsePayTable(std::string_view pay) {
    sPay = std::string(PayTables::ByName(pay).name);
    Builder(sPay);
    if (sWaitWhenChoosing) WaitForTables();
}

void CoachState::UseHistory(const std::filesystem::path& file, HistoryDb::Reporter report,
                            HistoryDb::Reporter unusable) {
    // Closing the old history makes the next History call open the new file and take sRunStart
    // again.
    sHistory.reset();
    sHistoryFile = file;
    sReport = std::move(report);
    sUnusable = std::move(unusable);
}

HistoryDb& CoachState::History() {
    if (!sHistory) {
        sHistory = std::make_unique<HistoryDb>(sHistoryFile, sReport);
        // Read at opening, before Record can insert, so it marks the newest hand already in the
        // file.
        sRunStart = sHistory->LastId();
        if (!sHistory->Unusable().empty() && sUnusable) sUnusable(sHistory->Unusable());
    }
    return *sHistory;
}

std::int64_t CoachState::RunStartId() {
    History();
    return sRunStart;
}

void CoachState::StartSession() {
    sSession = {};
    sSessionStart = History().LastId();
}

bool CoachState::Record(HandRecord& record) {
    // Counted before storing, so a failed write still shows in the session.
    sSession.Add(record);
    return History().Record(record);
}

void CoachState::Plan(DealKind kind) { sPlan = kind; }

void CoachState::PlanReplay(const DealtCodes& cards) {
    sPlan = DealKind::Replay;
    sReplay = cards;
}

std::set<Situation> CoachState::DrillSituations() {
    std::set<Situation> out;
    for (const SituationTotal& s : History().WorstSituations(1000)) out.insert(s.situation);
    return out;
}

std::string_view CoachState::ShuffleForDeal(Deck& deck) {
    const DealKind plan = sPlan;
    // A replay is spent here: the plan returns to Ordinary before the cards are stacked.
    if (plan == DealKind::Replay) {
        sPlan = DealKind::Ordinary;
        StackTop(deck, sReplay);
        return DealSource::Replay;
    }
    // Null while the tables are being built; a drill or tough plan then stays set, and this deal
    // takes the ordinary shuffle at the end.
    const Coach* coach = Tables();
    if (coach && plan == DealKind::Tough) {
        const DealFilters filters(*coach);
        if (ShuffleUntil(
                deck, [&](const DealtCodes& d) { return filters.IsTough(d); }, kPickTries))
            return DealSource::Tough;
        // None of the kPickTries shuffles qualified, and the last one stands as an ordinary deal.
        return DealSource::Shuffle;
    }
    if (coach && plan == DealKind::Drill &&
        MyExtentions::ThreadSafeRandom::ThisThreadsRandom().Next(kDrillOrdinaryEvery) != 0) {
        const std::set<Situation> situations = DrillSituations();
        const DealFilters filters(*coach);
        if (!situations.empty() &&
            ShuffleUntil(
                deck, [&](const DealtCodes& d) { return filters.Poses(d, situations); }, kPickTries))
            return DealSource::Drill;
        return DealSource::Shuffle;
    }
    deck.Initilize();
    deck.Shuffle();
    return DealSource::Shuffle;
}

void CoachState::ResetForTests() {
    sHistory.reset();
    sHistoryFile = HistoryDb::kMemory;
    sReport = {};
    sUnusable = {};
    sSession = {};
    sSessionStart = 0;
    sRunStart = -1;
    sPlan = DealKind::Ordinary;
    sReplay = {};
    sPay = std::string(kDefaultPay);
    sDelayTables = false;
}

}  // namespace coach
