/*
 * Exercises the SQLite history of played hands against real files, in-memory databases and files
 * it cannot use. Each test gets an empty folder of its own, builds hands judged by the shared
 * coach, records them and reads them back, often through a second HistoryDb on the same file to
 * prove that the data reached the disk. Messages from the database are gathered in a list, so a
 * test can demand silence or exactly one report. Most expected figures follow from one deal, Js Qs
 * Ks 2h 7d, where holding the three suited cards is best and holding the king alone is a mistake.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CoachFixture.h"
#include "coach/HistoryDb.h"

namespace coach {
namespace {

namespace fs = std::filesystem;
using testing::Deal;
using testing::SharedCoach;

// Also the base of the bad-file tests, so they share its folder handling and helpers.
class HistoryDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep parallel runs apart. A parameterized test has a slash
        // in its name, which makes this a nested path, so create_directories is needed to build
        // the parents too.
        mFolder = fs::temp_directory_path() / ("vantorel-history-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same process id may have left, since the tests count
        // on ids starting at 1.
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        mFile = mFolder / HistoryDb::kFileName;
    }
    // Runs after the test body has ended, when its local HistoryDb objects are already closed.
    void TearDown() override { fs::remove_all(mFolder); }

    // The callback keeps a pointer to the fixture and appends to one list, so reports from several
    // databases in a test add up.
    HistoryDb::Reporter Collect() {
        return [this](const std::string& line) { mReports.push_back(line); };
    }

    // A hand with the given hold, judged exactly; day picks the date.
    static HandRecord Hand(const char* cards, std::uint8_t hold, double bet = 1.25, const char* day = "2026-12-24") {
        HandRecord r;
        r.time = std::string(day) + "T07:20:20";
        r.mode = "Practice";
        r.bet = bet;
        // Bit 0 of hold stands for the first dealt card: with Js Qs Ks 2h 7d, 0b00111 holds the
        // three spades and 0b00100 the king alone.
        r.dealt = Deal(cards);
        r.hold = hold;
        // No draw is played out. The final cards are only filler, because the judgement depends on
        // the deal and the hold.
        r.final = r.dealt;
        r.finalRank = HandRank::Garbage;
        r.judgement = SharedCoach().Judge(r.dealt, hold);
        return r;
    }

    // Finds files named after the database, then a dot, the kind and a dash; whatever follows the
    // dash is not checked.
    std::vector<fs::path> Aside(const std::string& kind) const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(mFolder)) {
            const std::string name = e.path().filename().string();
            // A write-ahead log next to a moved database has the same prefix and would be counted
            // as a second moved file.
            if (name.starts_with(std::string(HistoryDb::kFileName) + "." + kind + "-") && !name.ends_with("-wal"))
                found.push_back(e.path());
        }
        return found;
    }

    fs::path mFolder;
    // Only the path is set up; the file does not exist until a test or HistoryDb creates it.
    fs::path mFile;
    std::vector<std::string> mReports;
};

TEST_F(HistoryDbTest, KeepsEveryFieldOfAHand) {
    HistoryDb db(mFile, Collect());
    HandRecord r = Hand("Js Qs Ks 2h 7d", 0b00100, 2.5);
    r.mode = "3 Minutes";
    r.deal = DealSource::Drill;
    r.final = Deal("9c Qd Ks 4h 8d");
    r.finalRank = HandRank::Garbage;
    r.win = 0;
    r.tipShown = true;
    // Record writes the new row's id back into the hand.
    ASSERT_TRUE(db.Record(r));
    EXPECT_EQ(r.id, 1);

    // Opens the file a second time while db is still open, so the row must come from the file and
    // not from memory held by db.
    const auto rows = HistoryDb(mFile).Last(5);
    ASSERT_EQ(rows.size(), 1u);
    const HandRecord& back = rows[0];
    EXPECT_EQ(FormatRecord(back), FormatRecord(r));
    EXPECT_EQ(back.judgement.bestHold, r.judgement.bestHold);
    EXPECT_EQ(back.judgement.holdValue, r.judgement.holdValue);
    EXPECT_TRUE(mReports.empty());
}

// A child process records 30 hands and kills itself, then the parent must find them all.
TEST_F(HistoryDbTest, WritesAheadAndSurvivesAKill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child opens its own database after the fork, as an SQLite connection must not be carried
    // across one. It reports failure through exit codes, 3 for a failed Record and 4 for outliving
    // the signal, and _exit keeps it from running the parent's cleanup.
    if (child == 0) {
        HistoryDb db(mFile);
        for (int i = 0; i < 30; ++i) {
            HandRecord r = Hand("Js Qs Ks 2h 7d", static_cast<std::uint8_t>(i % 32));
            if (!db.Record(r)) ::_exit(3);
        }
        ::raise(SIGKILL);  // no destructor, no checkpoint
        ::_exit(4);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // True only for death by signal, so exit codes 3 and 4 both fail here.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    // A clean close of the last connection would normally remove the log, so its presence shows
    // that the hands were not checkpointed by a close. This must be checked before the parent
    // opens the database.
    ASSERT_TRUE(fs::exists(fs::path(mFile.string() + "-wal")));

    HistoryDb db(mFile, Collect());
    EXPECT_EQ(db.Summary().hands, 30);
    EXPECT_EQ(db.LastId(), 30);
    EXPECT_TRUE(mReports.empty());

    // Asks SQLite directly. Write-ahead mode is stored in the database file, so a fresh connection
    // sees it too.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(mFile.c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
    // The statement has to be finalized first, or sqlite3_close refuses with a busy error.
    sqlite3_finalize(s);
    sqlite3_close(raw);
}

TEST_F(HistoryDbTest, FoldsOlderHandsIntoDailyTotals) {
    // The third argument is how many hands stay as full rows; older ones survive only in totals.
    HistoryDb db(mFile, Collect(), 5);
    // A separate tally of the same hands, against which the database's sums of kept and folded
    // hands are checked.
    SessionStats all;
    std::int64_t optimal = 0;
    for (int i = 0; i < 12; ++i) {
        // Alternately the best hold and the lone king, over two days.
        HandRecord r =
            Hand("Js Qs Ks 2h 7d", i % 2 == 0 ? 0b00111 : 0b00100, 1.25 * (i + 1), i < 6 ? "2026-12-23" : "2026-12-24");
        r.win = i;
        ASSERT_TRUE(db.Record(r));
        all.Add(r);
        optimal += r.IsMistake() ? 0 : 1;
    }
    const auto kept = db.Last(100);
    ASSERT_EQ(kept.size(), 5u);
    // Twelve hands less five kept leaves ids 1 to 7 folded, which is the whole first day and one
    // hand of the second.
    EXPECT_EQ(kept.front().id, 8);
    EXPECT_EQ(kept.back().id, 12);

    const HistorySummary sum = db.Summary();
    EXPECT_EQ(sum.hands, 12);
    EXPECT_EQ(sum.kept, 5);
    EXPECT_EQ(sum.optimal, optimal);
    EXPECT_EQ(sum.lost, all.lost);
    EXPECT_NEAR(sum.givenUp, all.givenUp, 1e-9);
    // The wins are 0 to 11, which add up to 66.
    EXPECT_NEAR(sum.win, 66, 1e-9);
    // No kept hand is from this day any more, so the date must come from the folded totals.
    EXPECT_EQ(sum.first, "2026-12-23");

    // The folded mistakes still count in their situation.
    const auto worst = db.WorstSituations(10);
    ASSERT_EQ(worst.size(), 1u);
    EXPECT_EQ(worst[0].situation.best, HandRank::ThreeToStraightFlushType1);
    EXPECT_EQ(worst[0].situation.held, HandRank::KOnly);
    // The mistakes have even ids: 2, 4 and 6 are folded, 8, 10 and 12 still kept, and both halves
    // must be counted.
    EXPECT_EQ(worst[0].mistakes, 6);
    EXPECT_NEAR(worst[0].givenUp, all.givenUp, 1e-9);

    // Reopened, the bound still holds from where it was.
    HistoryDb again(mFile, Collect(), 5);
    HandRecord r = Hand("Js Qs Ks 2h 7d", 0b00111);
    ASSERT_TRUE(again.Record(r));
    // The new hand gets id 13, so hand 8 is folded and the window runs from 9 to 13.
    EXPECT_EQ(again.Last(100).front().id, 9);
    EXPECT_EQ(again.Summary().hands, 13);
}

TEST_F(HistoryDbTest, WorstHandsCostliestFirstAndSinceAnId) {
    HistoryDb db(HistoryDb::kMemory);
    // Mistakes get ids 1, 3 and 5 and the good hands 2, 4 and 6. The mistakes differ only in their
    // bet, so the bet alone decides the order of cost.
    for (double bet : {1.25, 100.0, 5.0}) {
        HandRecord r = Hand("Js Qs Ks 2h 7d", 0b00100, bet);
        db.Record(r);
        HandRecord good = Hand("Js Qs Ks 2h 7d", 0b00111, bet);
        db.Record(good);
    }
    const auto worst = db.WorstHands(10);
    ASSERT_EQ(worst.size(), 3u);
    EXPECT_EQ(worst[0].bet, 100.0);
    EXPECT_EQ(worst[1].bet, 5.0);
    EXPECT_EQ(worst[2].bet, 1.25);
    // The bound is exclusive: id 3 itself is left out, and only the mistake with id 5 remains.
    const auto since = db.WorstHands(10, 3);  // after the 100-coin mistake
    ASSERT_EQ(since.size(), 1u);
    EXPECT_EQ(since[0].bet, 5.0);
    EXPECT_TRUE(db.InMemory());
}

TEST_F(HistoryDbTest, ProgressPerHundredHands) {
    HistoryDb db(HistoryDb::kMemory);
    for (int i = 0; i < 250; ++i) {
        // A mistake every 10th hand in the first hundred, every 5th after.
        const bool mistake = i < 100 ? i % 10 == 0 : i % 5 == 0;
        HandRecord r = Hand("Js Qs Ks 2h 7d", mistake ? 0b00100 : 0b00111);
        db.Record(r);
    }
    const auto points = db.Progress(100);
    // 250 hands make two full groups and a last one of 50, which is kept although incomplete.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].hands, 100);
    EXPECT_DOUBLE_EQ(points[0].Accuracy(), 0.9);
    EXPECT_DOUBLE_EQ(points[1].Accuracy(), 0.8);
    EXPECT_EQ(points[2].hands, 50);
    EXPECT_EQ(points[2].firstId, 201);
    const Judgement j = SharedCoach().Judge(Deal("Js Qs Ks 2h 7d"), 0b00100);
    // The first hundred holds ten equal mistakes. The 1.25 bet does not enter, as the loss is
    // counted per unit bet.
    EXPECT_NEAR(points[0].LostPer100(), 10 * j.Lost(), 1e-9);
}

// One case of the bad-file test: a name for the test, the expected mark and the way to make the
// file.
struct BadFile {
    const char* name;
    const char* kind;  // the aside file's mark
    // A plain function pointer, so a lambda used here cannot capture anything.
    void (*make)(const fs::path&);
};

// The temporary stream is closed at the end of the statement, so the text is on disk before
// HistoryDb looks at it.
void Garbage(const fs::path& file) { std::ofstream(file) << "this is not a database, only some text\n"; }

// Goes around HistoryDb to create files that it would not write itself.
void WithSql(const fs::path& file, const char* sql) {
    sqlite3* raw = nullptr;
    sqlite3_open(file.c_str(), &raw);
    sqlite3_exec(raw, sql, nullptr, nullptr, nullptr);
    sqlite3_close(raw);
}

class HistoryBadFileTest : public HistoryDbTest, public ::testing::WithParamInterface<BadFile> {};

// A history as the first format wrote it: two kept hands (a right one and a
// mistake) and one folded day.
constexpr const char* kVersion1File = R"sql(
CREATE TABLE hands(id INTEGER PRIMARY KEY, time TEXT NOT NULL, mode TEXT NOT NULL, deal TEXT NOT NULL,
  bet REAL NOT NULL, dealt TEXT NOT NULL, hold INTEGER NOT NULL, final TEXT NOT NULL, final_rank INTEGER NOT NULL,
  win REAL NOT NULL, held_rank INTEGER NOT NULL, best_rank INTEGER NOT NULL, hold_value INTEGER NOT NULL,
  best_value INTEGER NOT NULL, best_hold INTEGER NOT NULL, tip INTEGER NOT NULL);
CREATE TABLE days(day TEXT PRIMARY KEY, hands INTEGER NOT NULL, optimal INTEGER NOT NULL, lost INTEGER NOT NULL,
  given_up REAL NOT NULL, bet REAL NOT NULL, win REAL NOT NULL);
CREATE TABLE situations(best_rank INTEGER NOT NULL, held_rank INTEGER NOT NULL, mistakes INTEGER NOT NULL,
  given_up REAL NOT NULL, PRIMARY KEY(best_rank, held_rank));
INSERT INTO hands VALUES(5, '2026-12-24T07:20:20', 'Practice', 'shuffle', 1.25, 'Js Qs Ks 2h 7d', 7,
  'Js Qs Ks 2h 7d', 360, 0, 170, 170, 11756395, 11756395, 7, 0);
INSERT INTO hands VALUES(6, '2026-12-24T07:21:20', 'Practice', 'shuffle', 1.25, 'Js Qs Ks 2h 7d', 4,
  'Js Qs Ks 2h 7d', 360, 0, 330, 170, 3340155, 11756395, 7, 1);
INSERT INTO days VALUES('2026-12-23', 4, 3, 7669695, 1.25, 5, 2.5);
PRAGMA user_version = 1;
)sql";

TEST_F(HistoryDbTest, AFirstFormatFileIsUpgradedInPlaceAndKeepsEveryHand) {
    WithSql(mFile, kVersion1File);
    {
        // The inner scope closes the upgraded file, so that the second opening below reads what
        // was really stored.
        HistoryDb db(mFile, Collect());
        EXPECT_TRUE(mReports.empty()) << mReports.front();
        const auto rows = db.Last(10);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1].id, 6);
        EXPECT_TRUE(rows[1].tipShown);
        // The old table has no column for hints or the pay table, so the upgrade has to supply
        // these two values.
        EXPECT_FALSE(rows[1].hinted);
        EXPECT_EQ(rows[1].pay, "9/6");
        EXPECT_TRUE(rows[1].IsMistake());
        const HistorySummary sum = db.Summary();
        EXPECT_EQ(sum.hands, 6);  // two kept, four folded
        EXPECT_EQ(sum.judged, 6);
        // Three from the folded day and hand 5; hand 6 held the king alone.
        EXPECT_EQ(sum.optimal, 4);
        EXPECT_EQ(sum.first, "2026-12-23");
        EXPECT_EQ(db.PayTables(), std::vector<std::string>{"9/6"});
        HandRecord r = Hand("Kh Qh 5c 7d 2s", 0b00001);
        r.pay = "8/5";
        ASSERT_TRUE(db.Record(r));
        EXPECT_EQ(r.id, 7);
    }
    HistoryDb again(mFile, Collect());
    EXPECT_TRUE(mReports.empty());
    EXPECT_EQ(again.Summary().hands, 7);
    // The four folded hands count under 9/6 together with the two old rows, which leaves only the
    // new hand for 8/5.
    EXPECT_EQ(again.Summary(0, "8/5").hands, 1);
    EXPECT_EQ(again.Summary(0, "9/6").hands, 6);
    EXPECT_EQ(again.PayTables(), (std::vector<std::string>{"8/5", "9/6"}));
}

// A hand played after a hint is recorded as such and counts neither as a
// mistake nor as accurate, in every figure.
TEST_F(HistoryDbTest, HintedHandsAreKeptButNotJudged) {
    HistoryDb db(mFile);
    HandRecord right = Hand("Js Qs Ks 2h 7d", 0b00111);
    HandRecord wrong = Hand("Js Qs Ks 2h 7d", 0b00100);
    HandRecord hintedWrong = Hand("Kh Qh 5c 7d 2s", 0b00001);
    hintedWrong.hinted = true;
    HandRecord hintedRight = Hand("Kh Qh 5c 7d 2s", 0b00011);
    hintedRight.hinted = true;
    // Goes through pointers so that the ids land in the named records; wrong.id is needed below.
    for (HandRecord* r : {&right, &wrong, &hintedWrong, &hintedRight}) ASSERT_TRUE(db.Record(*r));
    const HistorySummary sum = db.Summary();
    EXPECT_EQ(sum.hands, 4);
    EXPECT_EQ(sum.judged, 2);
    EXPECT_EQ(sum.optimal, 1);
    EXPECT_DOUBLE_EQ(sum.Accuracy(), 0.5);
    // Only the unhinted mistake costs anything, though the hinted king-only hold was worse than
    // holding both hearts.
    EXPECT_NEAR(sum.givenUp, wrong.Cost(), 1e-9);
    const auto worst = db.WorstHands(10);
    ASSERT_EQ(worst.size(), 1u);
    EXPECT_EQ(worst[0].id, wrong.id);
    ASSERT_EQ(db.WorstSituations(10).size(), 1u);
    EXPECT_EQ(db.WorstSituations(10)[0].mistakes, 1);
    const auto points = db.Progress(100);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].hands, 2);
    const auto rows = db.Last(4);
    // Last returns the oldest first, so index 2 is the third hand recorded, the hinted wrong one.
    EXPECT_TRUE(rows[2].hinted);
    EXPECT_FALSE(rows[2].IsMistake());
    EXPECT_NE(FormatRecord(rows[2]).find(" tip=False hint=True pay=9/6"), std::string::npos);
    SessionStats session;
    for (const auto& r : rows) session.Add(r);
    EXPECT_EQ(session.hinted, 2);
    EXPECT_EQ(session.mistakes, 1);
    EXPECT_DOUBLE_EQ(session.Accuracy(), 0.5);
}

TEST_P(HistoryBadFileTest, MovedAsideReportedAndANewHistoryStarts) {
    GetParam().make(mFile);
    // Measured before HistoryDb touches the file; the same size afterwards shows that it was moved
    // whole and not replaced.
    const auto before = fs::file_size(mFile);
    HistoryDb db(mFile, Collect());
    const auto aside = Aside(GetParam().kind);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(fs::file_size(aside[0]), before);
    ASSERT_EQ(mReports.size(), 1u);
    EXPECT_NE(mReports[0].find("moved it to " + aside[0].string()), std::string::npos) << mReports[0];
    EXPECT_FALSE(db.InMemory());
    HandRecord r = Hand("Js Qs Ks 2h 7d", 0b00111);
    EXPECT_TRUE(db.Record(r));
    EXPECT_EQ(HistoryDb(mFile).Summary().hands, 1);
}

// The three cases are plain text, a format version too high to read, and a valid database without
// the expected tables. Only the version case is marked newer, the others corrupt.
INSTANTIATE_TEST_SUITE_P(Files, HistoryBadFileTest,
                         ::testing::Values(BadFile{"Garbage", "corrupt", Garbage},
                                           BadFile{"NewerFormat", "newer",
                                                   [](const fs::path& f) {
                                                       WithSql(f, "CREATE TABLE hands(x); PRAGMA user_version = 3;");
                                                   }},
                                           BadFile{"SomeOtherDatabase", "corrupt",
                                                   [](const fs::path& f) { WithSql(f, "CREATE TABLE notes(text);"); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// SQLite cannot open a folder as a database. That costs one report, but recording and summaries
// must go on working for this object.
TEST_F(HistoryDbTest, AFolderInTheWayKeepsTheHandsInMemory) {
    fs::create_directories(mFile);
    HistoryDb db(mFile, Collect());
    ASSERT_EQ(mReports.size(), 1u);
    HandRecord r = Hand("Js Qs Ks 2h 7d", 0b00111);
    EXPECT_TRUE(db.Record(r));
    EXPECT_EQ(db.Summary().hands, 1);
}

}  // namespace
}  // namespace coach
