#pragma once
// The game's one coach for the whole process: the exact tables (built on a
// thread of their own), the history of hands, this visit's figures and how the
// next deals are picked. Main thread only, apart from the tables' builder.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "cardlogic/Deck.h"
#include "coach/Coach.h"
#include "coach/DealPicker.h"
#include "coach/HandRecord.h"
#include "coach/HistoryDb.h"

namespace coach {

class CoachState {
public:
    enum class DealKind { Ordinary, Drill, Tough, Replay };

    // One deal in this many of a drill is an ordinary one.
    static constexpr int kDrillOrdinaryEvery = 4;
    // Reshuffles a drill or tough deal may take before an ordinary deal stands.
    static constexpr int kPickTries = 3000;

    // Starts building the current pay table's tables if nothing has; never blocks.
    static void StartTables();
    // The tables once built, else nullptr: of the current pay table, or of one
    // by name (which starts building them). Each table is built once, on a
    // thread of its own.
    static const Coach* Tables();
    static const Coach* Tables(std::string_view pay);
    static const Coach& WaitForTables();
    static const Coach& WaitForTables(std::string_view pay);
    // The whole game's report of a pay table (optimal and list returns), once solved.
    static const analysis::GameReport* Report(std::string_view pay);
    static const analysis::GameReport& WaitForReport(std::string_view pay);
    // The pay table whose exact values the coach gives ("9/6" unless chosen).
    static void UsePayTable(std::string_view pay);
    static const std::string& PayTable() { return sPay; }
    // Scripts: UsePayTable waits until that table's tables are built, and Report
    // until its report is solved, so no value depends on timing.
    static void WaitWhenChoosing(bool wait) { sWaitWhenChoosing = wait; }
    // Tests: while delayed, Tables answers nullptr as if they were still being
    // built (WaitForTables still returns them).
    static void DelayTablesForTests(bool delay) { sDelayTables = delay; }

    // Where the history lives; the file is opened at the next use. Reports go
    // to the reporter given (the game logs them); a file left unused (it cannot
    // be opened) is told to `unusable` with why (the game tells the player).
    static void UseHistory(const std::filesystem::path& file, HistoryDb::Reporter report = {},
                           HistoryDb::Reporter unusable = {});
    static HistoryDb& History();

    // This visit of the table.
    static void StartSession();
    static const SessionStats& Session() { return sSession; }
    static std::int64_t SessionStartId() { return sSessionStart; }
    // The newest hand before this run of the game recorded any.
    static std::int64_t RunStartId();
    // Stores a settled hand and counts it in the session; false when the history could not keep it.
    static bool Record(HandRecord& record);

    // How the next deals are picked. Drill and Tough last until changed; a
    // replay deals its cards once, then deals go back to ordinary.
    static void Plan(DealKind kind);
    static void PlanReplay(const DealtCodes& cards);
    static DealKind Planned() { return sPlan; }
    // The situations a drill deals: those of the recorded mistakes.
    static std::set<Situation> DrillSituations();
    // Refills and shuffles the deck for the next deal as planned; the deal's source.
    static std::string_view ShuffleForDeal(Deck& deck);

    // Tests and scripts only: a fresh process state (the built tables are kept).
    static void ResetForTests();

private:
    static CoachBuilder& Builder(std::string_view pay);

    static inline std::map<std::string, std::unique_ptr<CoachBuilder>, std::less<>> sBuilders;
    static inline std::string sPay{kDefaultPay};
    static inline bool sWaitWhenChoosing = false;
    static inline bool sDelayTables = false;
    static inline std::unique_ptr<HistoryDb> sHistory;
    static inline std::filesystem::path sHistoryFile{HistoryDb::kMemory};
    static inline HistoryDb::Reporter sReport;
    static inline HistoryDb::Reporter sUnusable;
    static inline SessionStats sSession;
    static inline std::int64_t sSessionStart = 0;
    static inline std::int64_t sRunStart = -1;
    static inline DealKind sPlan = DealKind::Ordinary;
    static inline DealtCodes sReplay{};
};

}  // namespace coach
