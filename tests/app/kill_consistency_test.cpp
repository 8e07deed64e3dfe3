// A scripted session on the file store is killed with SIGKILL at random moments;
// after each kill the stored credit and hand count must be those of a moment the
// session passed through (a consistent prefix: every dealt hand's bet taken,
// every drawn hand counted with its win paid, nothing after), at least as late
// as the last state the session had printed, and the file must load without
// damage. A hand is decided at the draw, so no moment of the session has a hand
// counted and its win still unpaid. Each run goes on from what the killed one left.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "coach/HistoryDb.h"
#include "platform/services/FileStorage.h"
#include "tests/app/ChildProcess.h"

namespace fs = std::filesystem;

namespace {
struct State {
    float credit = 0;
    std::int32_t hands = 0;
    bool operator==(const State&) const = default;
};

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Credit and hand count as stored in the file.
std::optional<State> Stored(const fs::path& file) {
    const auto contents = engine::FileStorage::Parse(ReadAll(file));
    if (!contents.unusable.empty() || !contents.dropped.empty()) return std::nullopt;
    State s;
    if (auto it = contents.values.find("Credit"); it != contents.values.end()) s.credit = std::get<float>(it->second);
    if (auto it = contents.values.find("HandPlayed"); it != contents.values.end())
        s.hands = std::get<std::int32_t>(it->second);
    return s;
}

// The states `prefs` printed, in order (a line cut by the kill is ignored).
std::vector<State> Printed(const std::string& out) {
    std::vector<State> states;
    float credit = 0;
    bool haveCredit = false;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (lines.eof()) break;  // no newline: cut short
        if (line.starts_with("Credit\tfloat\t")) {
            credit = std::stof(line.substr(13));
            haveCredit = true;
        }
        if (line.starts_with("HandPlayed\tint\t") && haveCredit) {
            states.push_back({credit, std::stoi(line.substr(15))});
            haveCredit = false;
        }
    }
    return states;
}

// Five practice hands, holding nothing; the state is printed after every command.
std::string SessionScript(const fs::path& storage, int seed) {
    std::string s = "clock 2026-06-01T12:00:00\nseed " + std::to_string(seed) + "\nstorage " + storage.string() +
                    "\nstart GamePlay\nframes 2\nprefs\n";
    for (int hand = 0; hand < 5; ++hand)
        for (const char* command : {"click DealButton", "wait 1", "click DealButton", "try click DealButton", "wait 1"})
            s += std::string(command) + "\nprefs\n";
    return s;
}

}  // namespace

TEST(KillConsistency, EveryKillLeavesAConsistentPrefixOfTheSession) {
    const fs::path dir = fs::temp_directory_path() / ("vantorel-kill-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    ::setenv("VANTOREL_DATA_DIR", (dir / "data").c_str(), 1);
    ::setenv("VANTOREL_ASSETS_DIR", VANTOREL_ASSETS_DIR, 1);
    const fs::path storage = dir / "storage.json";
    const fs::path reference = dir / "reference.json";
    {
        // A player with coins enough for every hand of the test.
        engine::FileStorage start(storage);
        start.SetFloat("Credit", 5000.0f);
        start.SetInt("HandPlayed", 7);
        ASSERT_TRUE(start.Flush());
    }

    std::mt19937 rng(20261224);
    constexpr int kKills = 60;
    int killedMidway = 0;
    for (int run = 0; run < kKills; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const auto before = Stored(storage);
        ASSERT_TRUE(before.has_value()) << ReadAll(storage);

        // The session without a kill, from the same state, on a copy.
        fs::copy_file(storage, reference, fs::copy_options::overwrite_existing);
        std::ofstream(dir / "reference.script") << SessionScript(reference, run + 1);
        const auto t0 = std::chrono::steady_clock::now();
        ChildProcess whole({"--headless", "--script", (dir / "reference.script").string()}, dir / "reference.out");
        ASSERT_TRUE(whole.Started());
        const int status = whole.Wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadAll(dir / "reference.out");
        const auto took = std::chrono::steady_clock::now() - t0;
        std::vector<State> states = {*before};
        for (const State& s : Printed(ReadAll(dir / "reference.out"))) states.push_back(s);
        ASSERT_GT(states.back().hands, before->hands);
        // Nothing but a hand pays in this session, and a hand's win is stored in
        // the write that counts it: the credit never rises while the count stays.
        for (std::size_t i = 1; i < states.size(); ++i) {
            if (states[i].hands != states[i - 1].hands) continue;
            EXPECT_LE(states[i].credit, states[i - 1].credit)
                << "a win paid after its hand was counted (" << states[i].hands << " hands), so a kill "
                << "between the draw and the end of its reveal would lose it";
        }

        // The same session, killed.
        std::ofstream(dir / "killed.script") << SessionScript(storage, run + 1);
        const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(took) *
                           std::uniform_real_distribution<double>(0.0, 1.0)(rng);
        ChildProcess killed({"--headless", "--script", (dir / "killed.script").string()}, dir / "killed.out");
        ASSERT_TRUE(killed.Started());
        std::this_thread::sleep_for(delay);
        killed.Signal(SIGKILL);
        const int killedStatus = killed.Wait();
        if (WIFSIGNALED(killedStatus)) ++killedMidway;

        const auto after = Stored(storage);
        ASSERT_TRUE(after.has_value()) << "the file does not load whole:\n" << ReadAll(storage);
        const std::size_t seen = Printed(ReadAll(dir / "killed.out")).size();
        bool found = false;
        for (std::size_t i = seen; i < states.size() && !found; ++i) found = states[i] == *after;
        EXPECT_TRUE(found) << "stored credit " << after->credit << " and " << after->hands
                           << " hands are no state of the session at or after its printed step " << seen;
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos) << e.path();
    }
    // Most kills land inside the session, not after its end.
    EXPECT_GE(killedMidway, kKills / 2);
    fs::remove_all(dir);
}

// A kill at each point between the two writes of a hand (its count and win to the
// settings file, the hand to the history): after the next launch the history holds
// the hand exactly once and the stored credit and count are those it paid.
TEST(KillConsistency, AKillBetweenTheSettingsAndTheHistoryWritesIsMendedAtTheNextLaunch) {
    struct Case {
        const char* point;  // where the process dies; "" lives
    };
    for (const Case c : {Case{"hand-stored"}, Case{"hand-recorded"}, Case{""}}) {
        SCOPED_TRACE(std::string("kill at ") + (*c.point ? c.point : "nowhere"));
        const fs::path dir = fs::temp_directory_path() / ("vantorel-killpoint-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        ::setenv("VANTOREL_DATA_DIR", (dir / "data").c_str(), 1);
        ::setenv("VANTOREL_ASSETS_DIR", VANTOREL_ASSETS_DIR, 1);
        const fs::path storage = dir / "storage.json";
        const fs::path history = dir / "history.sqlite";
        {
            engine::FileStorage start(storage);
            start.SetFloat("Credit", 5000.0f);
            start.SetInt("HandPlayed", 7);
            start.SetString("ShowTip", "False");
            ASSERT_TRUE(start.Flush());
        }
        const std::string head = "clock 2026-06-01T12:00:00\nseed 11\nstorage " + storage.string() + "\nhistory " +
                                 history.string() + "\nstart GamePlay\nframes 2\n";
        std::ofstream(dir / "hand.script") << head << "click DealButton\nwait 1\nclick DealButton\nwait 1\n";
        ::setenv("VANTOREL_KILL_AT", c.point, 1);
        ChildProcess hand({"--headless", "--script", (dir / "hand.script").string()}, dir / "hand.out");
        ASSERT_TRUE(hand.Started());
        const int status = hand.Wait();
        ::unsetenv("VANTOREL_KILL_AT");
        if (*c.point)
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << ReadAll(dir / "hand.out");
        else
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadAll(dir / "hand.out");

        std::ofstream(dir / "again.script") << head << "history 10\n";
        ChildProcess again({"--headless", "--script", (dir / "again.script").string()}, dir / "again.out");
        ASSERT_TRUE(again.Started());
        const int againStatus = again.Wait();
        ASSERT_TRUE(WIFEXITED(againStatus) && WEXITSTATUS(againStatus) == 0) << ReadAll(dir / "again.out");

        const auto contents = engine::FileStorage::Parse(ReadAll(storage));
        ASSERT_TRUE(contents.unusable.empty() && contents.dropped.empty());
        EXPECT_FALSE(contents.values.contains("UnrecordedHands")) << "the waiting hand was not taken up";
        const auto after = Stored(storage);
        ASSERT_TRUE(after.has_value());
        coach::HistoryDb db(history);
        const auto hands = db.Last(10);
        ASSERT_EQ(hands.size(), 1u) << ReadAll(dir / "again.out");
        EXPECT_EQ(after->hands, 8);
        EXPECT_FLOAT_EQ(after->credit, static_cast<float>(5000.0 - hands[0].bet + hands[0].win));
    }
}
