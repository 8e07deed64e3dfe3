#pragma once
// The record of every settled hand: a SQLite file in WAL mode with one prepared
// insert per hand, each hand committed before Record returns (a killed process
// loses nothing stored). Bounded: the latest hands are kept one row each, older
// ones are folded into per-day and per-situation totals. A file that is not a
// history, is damaged or has a newer format is moved aside and reported, and a
// new history starts. A file that cannot be opened for other reasons (permissions,
// I/O errors, a full disk) is left as it is: this run's hands are kept in memory
// and Unusable() says why. The caller never sees an exception.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "coach/HandRecord.h"

namespace coach {

struct SituationTotal {
    Situation situation;
    std::int64_t mistakes = 0;
    double givenUp = 0;  // coins
};

struct HistorySummary {
    std::int64_t hands = 0;   // kept rows and folded days together
    std::int64_t judged = 0;  // of them, not played after a hint
    std::int64_t optimal = 0;
    std::int64_t lost = 0;  // exact total per coin bet
    double givenUp = 0;     // coins
    double bet = 0;
    double win = 0;
    std::int64_t kept = 0;  // hands still held one row each
    std::string first;      // time of the oldest and newest hand ("" when none)
    std::string last;

    double Accuracy() const;
};

// One point of the progress chart: a run of consecutive kept hands.
struct ProgressPoint {
    std::int64_t firstId = 0;
    std::int64_t hands = 0;
    std::int64_t optimal = 0;
    std::int64_t lost = 0;

    double Accuracy() const;
    // Value given up per 100 hands, per coin bet.
    double LostPer100() const;
};

class HistoryDb {
public:
    static constexpr int kSchemaVersion = 2;
    static constexpr std::int64_t kKeepHands = 100000;
    // The file name that keeps the history in memory only.
    static constexpr const char* kMemory = ":memory:";
    static constexpr const char* kFileName = "history.sqlite";

    using Reporter = std::function<void(const std::string&)>;

    explicit HistoryDb(std::filesystem::path file, Reporter report = {}, std::int64_t keep = kKeepHands);
    ~HistoryDb();
    HistoryDb(const HistoryDb&) = delete;
    HistoryDb& operator=(const HistoryDb&) = delete;

    // Stores the hand and sets its id. False when it could not be stored (reported).
    bool Record(HandRecord& record);

    // The newest count hands, oldest first.
    std::vector<HandRecord> Last(int count) const;
    // Mistakes after the hand afterId, costliest first (ties: newest first).
    std::vector<HandRecord> WorstHands(int count, std::int64_t afterId = 0) const;
    std::vector<SituationTotal> WorstSituations(int count) const;
    // The hands after the hand afterId (0: the whole history, folded days
    // included), of one pay table by name or of all (empty).
    HistorySummary Summary(std::int64_t afterId = 0, std::string_view pay = {}) const;
    // The names of the pay tables played, in order.
    std::vector<std::string> PayTables() const;
    std::vector<ProgressPoint> Progress(int perPoint = 100) const;
    // Id of the newest hand; 0 when empty.
    std::int64_t LastId() const;

    const std::filesystem::path& File() const { return mFile; }
    bool InMemory() const;
    // True when hands reach the place asked for (the file, or memory when asked for):
    // false for a memory stand-in of a file that cannot be used.
    bool Durable() const { return mDurable; }
    // Why the file is left unused ("cannot open PATH: REASON"); empty when it is used.
    const std::string& Unusable() const { return mUnusable; }

private:
    struct Connection;
    void Open();
    void OpenFresh(const std::filesystem::path& at);
    void MoveAside(const std::string& why, const char* kind);
    void Report(const std::string& line) const;
    template <class F>
    auto Query(const char* what, F&& f) const -> decltype(f());

    std::filesystem::path mFile;
    Reporter mReport;
    std::int64_t mKeep;
    std::unique_ptr<Connection> mConn;
    std::int64_t mFirstId = 0;
    bool mDurable = false;
    std::string mUnusable;
};

}  // namespace coach
