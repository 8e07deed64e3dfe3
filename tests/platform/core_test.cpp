/*
 * Tests the engine's basic services: events, work handed to the main thread, the clock, local
 * storage, typed config values and the log. The main-thread queue, the clock and the log are
 * static and outlive a test, so the tests reset the queue, set the clock back and let log captures
 * end with their scope.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "platform/Clock.h"
#include "platform/CloudService.h"
#include "platform/Event.h"
#include "platform/LocalStorage.h"
#include "platform/Log.h"
#include "platform/MainThread.h"

using namespace engine;

TEST(Event, ListenersMayRemoveThemselvesWhileRaised) {
    Event<int> ev;
    std::vector<int> seen;
    // Declared first and captured by reference, because the id is known only once AddListener has
    // returned.
    Event<int>::Id self = 0;
    self = ev.AddListener([&](int v) {
        seen.push_back(v);
        ev.RemoveListener(self);
    });
    ev.AddListener([&](int v) { seen.push_back(v * 10); });
    ev.Raise(1);
    ev.Raise(2);
    // The first raise still reaches the second listener after the first removes itself, giving 1
    // and 10; the second raise adds only 20.
    EXPECT_EQ(seen, (std::vector<int>{1, 10, 20}));
    EXPECT_EQ(ev.ListenerCount(), 1);
}

TEST(MainThread, WorkPostedFromAnotherThreadRunsAtTheNextDrainInOrder) {
    MainThread::Reset();
    std::vector<int> order;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) MainThread::Post([&order, i] { order.push_back(i); });
    });
    // Joining first makes sure all three posts are queued, so the empty list shows that Post
    // itself runs nothing.
    worker.join();
    EXPECT_TRUE(order.empty());
    MainThread::Post([&] { MainThread::Post([&] { order.push_back(99); }); });
    // Three posts from the worker and the outer one here; the inner post is queued during this
    // drain and not counted.
    EXPECT_EQ(MainThread::Drain(), 4);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(MainThread::Drain(), 1);  // posted while draining: next frame
    EXPECT_EQ(order.back(), 99);
}

TEST(MainThread, AThrowingHandlerIsLoggedAndTheRestStillRun) {
    MainThread::Reset();
    LogCapture cap;
    int ran = 0;
    MainThread::Post([] { throw std::runtime_error("boom"); });
    MainThread::Post([&] { ++ran; });
    // The handler that threw counts as run.
    EXPECT_EQ(MainThread::Drain(), 2);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(cap.Contains("Exception in a service answer: boom"));
}

TEST(Clock, ManualClockAdvancesWithGameTimeWithoutLosingFractions) {
    Clock::Set(MakeLocalTime(2026, 3, 31, 10, 15, 30));
    // Each step is a fraction of a second, so the clock must carry the remainders over to reach
    // one full second after 60 steps.
    for (int i = 0; i < 60; ++i) Clock::Advance(1.0 / 60.0);
    EXPECT_EQ(Clock::Now(), MakeLocalTime(2026, 3, 31, 10, 15, 31));
    Clock::UseRealClock();
    EXPECT_FALSE(Clock::IsManual());
}

TEST(LocalStorage, ReadingAnotherKindYieldsTheFallback) {
    MemoryStorage s;
    s.SetFloat("Credit", 100.25f);
    s.SetString("SoundFX", "True");
    EXPECT_TRUE(s.HasKey("Credit"));
    EXPECT_FLOAT_EQ(s.GetFloat("Credit"), 100.25f);
    // A float is not converted to an int: the fallback of 0 comes back, not 100.
    EXPECT_EQ(s.GetInt("Credit"), 0);
    EXPECT_EQ(s.GetString("Credit"), "");
    EXPECT_EQ(s.GetString("SoundFX"), "True");
    EXPECT_EQ(s.GetInt("Missing", 7), 7);
    EXPECT_STREQ(StoredValueKind(s.Entries().at("Credit")), "float");
}

TEST(ConfigValue, TypedReadsConvertOrFail) {
    EXPECT_DOUBLE_EQ(ConfigValue(std::int64_t{10}).DoubleValue(), 10.0);
    EXPECT_EQ(ConfigValue(std::string("12")).LongValue(), 12);
    EXPECT_TRUE(ConfigValue(std::string(" TRUE ")).BooleanValue());
    EXPECT_EQ(ConfigValue(2.0).LongValue(), 2);
    // 2.0 converts because it is whole, while 2.5 would lose its fraction.
    EXPECT_THROW(ConfigValue(2.5).LongValue(), ConfigReadError);
    EXPECT_THROW(ConfigValue(std::string("abc")).DoubleValue(), ConfigReadError);
    EXPECT_THROW(ConfigValue().StringValue(), ConfigReadError);  // undefined key
    EXPECT_THROW(ConfigValue(true).DoubleValue(), ConfigReadError);
}

TEST(Log, CaptureSeesLinesInOrderWithLevels) {
    LogCapture cap;
    Log::Info("a");
    Log::Warning("b");
    auto lines = cap.TakeNew();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].level, LogLevel::Warning);
    Log::Error("c");
    EXPECT_EQ(cap.TakeNew().size(), 1u);
    // Count still finds a line that TakeNew has already handed out.
    EXPECT_EQ(cap.Count("a"), 1);
}

// A capture that ends while another thread is logging must not leave that
// thread inside its freed sink (the sanitizer builds catch the old fault).
TEST(Log, CapturesEndWhileAnotherThreadLogs) {
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        while (!stop) Log::Info("from the worker");
    });
    // Many short captures make it likely that some end while the writer is in the middle of a
    // line.
    for (int i = 0; i < 2000; ++i) {
        LogCapture cap;
        Log::Info("from the main thread");
        EXPECT_GE(cap.Count("from the main thread"), 1);
    }
    // The writer loops until this is set, so joining first would wait forever.
    stop = true;
    writer.join();
}

TEST(Log, ASinkMayLogAndRemoveItself) {
    LogCapture cap;
    int id = 0;
    id = Log::AddSink([&id](LogLevel, const std::string& text) {
        if (text != "first") return;
        Log::RemoveSink(id);
        Log::Warning("said by the sink");
    });
    Log::Info("first");
    // The sink has removed itself by now, so this line brings no second warning.
    Log::Info("first");
    EXPECT_EQ(cap.Count("said by the sink"), 1);
    EXPECT_EQ(cap.Count("first"), 2);
}
