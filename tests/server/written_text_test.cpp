// The answers and log lines written without building a Json first must be the
// very text the Json writer makes, whatever a player put in a name.

#include <gtest/gtest.h>

#include <regex>
#include <condition_variable>
#include <future>
#include <mutex>
#include <sstream>

#include "contract/Wire.h"
#include "server/http/ServerLog.h"

namespace server {
namespace {

using Json = wire::Json;

// The reference text: compact, with characters outside ASCII left unescaped. The replace handler
// puts U+FFFD in place of invalid UTF-8, where the default handler would throw.
std::string Dumped(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Covers quotes, control characters, multi-byte characters and invalid UTF-8. The text with a zero
// byte needs its length of 10 spelled out, or it would end at that byte.
const std::vector<std::string> kAwkwardTexts = {
    "",
    "Ann",
    "say \"hi\" \\ back/slash",
    "tab\there\nnew line\r\b\f",
    std::string("nul\0inside", 10),
    "\x01\x1f\x7f controls",
    "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x83\x8f",  // two-, three- and four-byte characters
    "broken \xff byte",
    "cut short \xc3",
    "surrogate \xed\xa0\x80 half",
    "overlong \xc0\xaf slash",
};

TEST(WrittenText, StringsAreWrittenAsTheJsonWriterWritesThem) {
    for (const auto& text : kAwkwardTexts) {
        std::string out;
        wire::AppendString(out, text);
        EXPECT_EQ(out, Dumped(Json(text))) << text;
    }
}

TEST(WrittenText, ABoardAnswerIsTheJsonWritersText) {
    LeaderboardResponse board;
    EXPECT_EQ(wire::LeaderboardText(board), Dumped(wire::ToJson(board)));
    // Braced values are evaluated left to right, so the test of position sees it already
    // incremented: the first row has position 0 and the lowest int, the second position 1 and the
    // highest. The lowest is written as a subtraction because 2147483648 does not fit an int.
    int position = 0;
    for (const auto& text : kAwkwardTexts)
        board.Rows.push_back({position++, position % 2 ? -2147483647 - 1 : 2147483647, text, "PLAYER" + text});
    board.Rows.push_back({2147483647, 0, "last", "00000000000000FF"});
    EXPECT_EQ(wire::LeaderboardText(board), Dumped(wire::ToJson(board)));
}

TEST(WrittenText, ARequestLineIsTheJsonWritersLine) {
    struct Case {
        http::RequestLine line;
        Json expected;  // without the time
    };
    // An empty player or code must leave its key out altogether, and a time of 0 must still be
    // written as 0.0.
    const std::vector<Case> cases = {
        {{"GET", "/v1/leaderboards/Top/around-me", 200, 0.61, "127.0.0.1", "40A90975D6E5F6D7", ""},
         {{"method", "GET"},
          {"path", "/v1/leaderboards/Top/around-me"},
          {"status", 200},
          {"ms", 0.61},
          {"address", "127.0.0.1"},
          {"player", "40A90975D6E5F6D7"}}},
        {{"POST", "/v1/me/data", 401, 12.5, "::1", "", "not_authenticated"},
         {{"method", "POST"}, {"path", "/v1/me/data"}, {"status", 401}, {"ms", 12.5}, {"address", "::1"},
          {"code", "not_authenticated"}}},
        {{"GET", "/v1/x\"\xff", 503, 3.0, "10.0.0.7", "", "unavailable"},
         {{"method", "GET"}, {"path", "/v1/x\"\xff"}, {"status", 503}, {"ms", 3.0}, {"address", "10.0.0.7"},
          {"code", "unavailable"}}},
        {{"GET", "/v1/health", 200, 0, "127.0.0.1", "", ""},
         {{"method", "GET"}, {"path", "/v1/health"}, {"status", 200}, {"ms", 0.0}, {"address", "127.0.0.1"}}},
        {{"PUT", "/", 500, 1234.56, "127.0.0.1", "", "internal"},
         {{"method", "PUT"}, {"path", "/"}, {"status", 500}, {"ms", 1234.56}, {"address", "127.0.0.1"},
          {"code", "internal"}}},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        http::ServerLog log(out);
        log.Request(c.line);
        std::string line = out.str();
        // Has to stop the test here, as back() on an empty string is undefined.
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\n');
        line.pop_back();
        // The time differs on each run, so only its form is checked: UTC with milliseconds, as the
        // last key before the closing brace.
        const std::regex time(R"(,"time":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z"\})");
        ASSERT_TRUE(std::regex_search(line, time)) << line;
        Json expected = c.expected;
        expected["event"] = "request";
        // A 401 is still logged as info; 500 and above are errors.
        expected["level"] = c.line.Status >= 500 ? "error" : "info";
        // The match swallowed the closing brace along with the time, so the brace is put back
        // before comparing.
        EXPECT_EQ(std::regex_replace(line, time, "}"), Dumped(expected));
    }
}

// Which lines each level keeps (a probe's request line is debug, a 500 always
// an error), and the journal's priority prefix on every line when asked for.
TEST(WrittenText, TheLogLevelKeepsTheLinesAtOrAboveIt) {
    struct Case {
        const char* level;
        bool debug, info, warning, error, probe, failed;  // which lines are written
    };
    const Case cases[] = {
        {"debug", true, true, true, true, true, true},
        {"info", false, true, true, true, false, true},
        {"warning", false, false, true, true, false, true},
        {"error", false, false, false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        const auto level = http::LogLevelNamed(c.level);
        ASSERT_TRUE(level);
        for (const bool journal : {false, true}) {
            std::ostringstream out;
            http::ServerLog log(out);
            log.SetLevel(*level);
            log.UseJournalPrefixes(journal);
            log.Debug("d");
            log.Info("i");
            log.Warning("w");
            log.Error("e");
            log.Request({"GET", "/v1/health", 200, 0.1, "127.0.0.1", "", ""}, true);
            log.Request({"GET", "/v1/me/data", 500, 0.1, "127.0.0.1", "", "internal"}, false);
            const std::string text = out.str();
            const auto has = [&](const std::string& piece) { return text.find(piece) != std::string::npos; };
            EXPECT_EQ(has(R"("event":"d")"), c.debug);
            EXPECT_EQ(has(R"("event":"i")"), c.info);
            EXPECT_EQ(has(R"("event":"w")"), c.warning);
            EXPECT_EQ(has(R"("event":"e")"), c.error);
            EXPECT_EQ(has(R"("path":"/v1/health")"), c.probe);
            EXPECT_EQ(has(R"("path":"/v1/me/data")"), c.failed);
            std::istringstream lines(text);
            for (std::string line; std::getline(lines, line);) {
                const std::regex prefix("^<[3467]>\\{");
                EXPECT_EQ(std::regex_search(line, prefix), journal) << line;
                if (journal && line.find(R"("level":"debug")") != std::string::npos) {
                    EXPECT_EQ(line.rfind("<7>", 0), 0u) << line;
                }
                if (journal && line.find(R"("level":"error")") != std::string::npos) {
                    EXPECT_EQ(line.rfind("<3>", 0), 0u) << line;
                }
            }
        }
    }
    EXPECT_FALSE(http::LogLevelNamed("verbose"));
}

// A stream that takes nothing until it is opened, as a disk or a journal that
// stalls: what it was given is kept in order.
class StallingBuffer : public std::stringbuf {
public:
    void Open() {
        std::lock_guard lock(mMutex);
        mOpen = true;
        mChanged.notify_all();
    }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        WaitOpen();
        return std::stringbuf::xsputn(s, n);
    }
    int_type overflow(int_type c) override {
        WaitOpen();
        return std::stringbuf::overflow(c);
    }

private:
    void WaitOpen() {
        std::unique_lock lock(mMutex);
        mChanged.wait(lock, [this] { return mOpen; });
    }
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mOpen = false;
};

// In the background a stalled stream holds up no caller, and every line comes
// out whole and in order once it moves again.
TEST(WrittenText, ABackgroundLogLeavesCallersFreeWhileItsStreamStalls) {
    StallingBuffer buffer;
    std::ostream out(&buffer);
    std::string text;
    {
        http::ServerLog log(out);
        log.WriteInBackground();
        // On a stalled stream these would not return if each waited for it (the
        // test opens the stream after 10 s in any case, so it ends).
        auto logging = std::async(std::launch::async, [&] {
            for (int i = 0; i < 1000; ++i)
                log.Request({"GET", "/v1/line/" + std::to_string(i), 200, 0.1, "127.0.0.1", "", ""});
            log.Info("last");
        });
        EXPECT_EQ(logging.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        buffer.Open();
        logging.get();
        log.Flush();
        text = buffer.str();
        log.Info("after the flush");  // written by the time the log is gone
    }
    std::istringstream lines(text);
    int next = 0;
    for (std::string line; std::getline(lines, line);) {
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '}') << line;
        if (next < 1000) {
            EXPECT_NE(line.find("\"path\":\"/v1/line/" + std::to_string(next) + "\""), std::string::npos) << line;
        } else {
            EXPECT_NE(line.find("\"event\":\"last\""), std::string::npos) << line;
        }
        ++next;
    }
    EXPECT_EQ(next, 1001);
    EXPECT_NE(buffer.str().find("after the flush"), std::string::npos);
}

}  // namespace
}  // namespace server
