/*
 * Drives the wheel, the price type, the purchasing fake and the text limiter without a window,
 * moving time and callbacks forward by hand. The wheel tests build a one-object scene and advance
 * it with RunFrame, so a spin progresses by exactly the seconds a test passes in. The purchasing
 * test queues answers and releases them with MainThread::Drain, reading the outcome from a
 * listener that turns callbacks into lines of text. Scene registry, forced sector and main-thread
 * queue are static, so tests reset them before relying on them.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/Application.h"
#include "platform/FortuneWheel.h"
#include "platform/MainThread.h"
#include "platform/Purchasing.h"
#include "platform/Scene.h"
#include "platform/SceneManager.h"
#include "platform/Text.h"
#include "platform/Time.h"

#include <sstream>
#include "platform/fakes/FakePurchasingModule.h"

using namespace engine;

namespace {
class WheelTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager::ClearRegistry();
        // The builder captures this fixture and fills in `wheel` when StartScene runs it. The
        // registry outlives the fixture, so TearDown clears it before the captured pointer goes
        // stale.
        SceneManager::Register("W", [this](GameObject& canvas) {
            wheel = &canvas.AddChild("Wheel", {0, 0, 400, 400}).AddComponent<FortuneWheel>();
            // A sector's index is its place in this list: index 2 pays 250, and index 5 pays 1000
            // and is the one marked as a big win. The tests below rely on both positions.
            for (int c : {50, 100, 250, 500, 75, 1000, 150, 200}) wheel->sectors.push_back({c, c == 1000, {}, {}});
            wheel->onSpinEnd.AddListener([this] { ++ends; });
        });
        app.StartScene("W");
        // The forced sector is static and survives from one test to the next; -1, which is no
        // index into the list, replaces whatever an earlier test set.
        FortuneWheel::ForceNextSector(-1);
    }
    void TearDown() override { SceneManager::ClearRegistry(); }
    void RunUntilStopped() {
        for (int i = 0; i < 1000 && wheel->IsSpinning(); ++i) app.RunFrame(1.0 / 30);
    }
    Application app;
    // Owned by the scene's canvas, not by the fixture; null until StartScene has run the builder.
    FortuneWheel* wheel = nullptr;
    int ends = 0;
};
}  // namespace

TEST_F(WheelTest, ASpinEasesOutAndStopsOnTheChosenSectorRaisingTheResultOnce) {
    FortuneWheel::ForceNextSector(2);
    EXPECT_EQ(wheel->GetWin().coins, 0);  // no sector yet
    ASSERT_TRUE(wheel->Spin());
    // The refused second call must leave the running spin alone: the sector, payout and single
    // event checked below still belong to the first.
    EXPECT_FALSE(wheel->Spin());  // already spinning
    // Starting lastStep at a huge value lets the first measured step pass, since there is no
    // earlier one to compare it with.
    float last = wheel->Angle(), lastStep = 1e9f;
    app.RunFrame(1.0 / 30);
    while (wheel->IsSpinning()) {
        const float step = wheel->Angle() - last;
        // The angle has to keep growing through the spin. Wrapping it at 360 degrees midway would
        // show up here as a negative step.
        EXPECT_GE(step, 0.0f);
        // The small allowance absorbs float rounding when two large angles are subtracted. The
        // frame that ends the spin leaves the loop before its own step is measured.
        EXPECT_LE(step, lastStep + 1e-3f);  // never speeds up
        lastStep = step;
        last = wheel->Angle();
        app.RunFrame(1.0 / 30);
    }
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(wheel->StoppedSector(), 2);
    EXPECT_EQ(wheel->SectorAt(wheel->Angle()), 2);  // what the pointer shows is what is paid
    EXPECT_EQ(wheel->GetWin().coins, 250);
    EXPECT_GE(Time::GameTime(), 4.0);
    // One more frame after the stop: the end event belongs to the change from spinning to stopped,
    // not to the stopped state.
    app.RunFrame(1.0 / 30);
    EXPECT_EQ(ends, 1);
}

TEST_F(WheelTest, TheCanSpinSwitchRefusesSpins) {
    wheel->SetCanSpin(false);
    EXPECT_FALSE(wheel->Spin());
    app.RunFrame(1.0 / 30);
    EXPECT_FALSE(wheel->IsSpinning());
    EXPECT_EQ(ends, 0);
}

TEST_F(WheelTest, StoppingSectorsAreUniform) {
    // A fixed seed makes the counts repeatable, so the tolerance below cannot fail by chance from
    // run to run.
    FortuneWheel::Seed(123);
    // With no duration a spin ends in the single frame that follows it, so 8000 spins cost 8000
    // frames.
    wheel->spinDuration = 0;
    std::array<int, 8> counts{};
    constexpr int kSpins = 8000;
    for (int i = 0; i < kSpins; ++i) {
        ASSERT_TRUE(wheel->Spin());
        app.RunFrame(1.0 / 60);
        ASSERT_FALSE(wheel->IsSpinning());
        ASSERT_EQ(wheel->SectorAt(wheel->Angle()), wheel->StoppedSector());
        ++counts[static_cast<size_t>(wheel->StoppedSector())];
    }
    // Each sector expects 8000 / 8 = 1000 stops and may be off by 200, so 800 to 1200 passes. The
    // standard deviation is about 30, which leaves the bound far outside ordinary scatter.
    for (int c : counts) EXPECT_NEAR(c, kSpins / 8, kSpins / 8 / 5);  // within 20%
    EXPECT_EQ(wheel->StoppedSector() == 5, wheel->GetWin().bigWin);
}

TEST(Price, ParsesAndPrintsExactDecimals) {
    // Prices are whole millionths, so no binary fraction is involved. Printing drops trailing
    // zeros (49.990 gives 49.99), and hundredths are cut, not rounded: 2.999 gives 299, and one
    // millionth gives 0.
    const struct {
        const char* text;
        long long micros;
        const char* printed;
        long long hundredths;
    } cases[] = {
        {"1.99", 1990000, "1.99", 199}, {"2.999", 2999000, "2.999", 299},    {"0.99", 990000, "0.99", 99},
        {"10", 10000000, "10", 1000},   {"49.990", 49990000, "49.99", 4999}, {"0.000001", 1, "0.000001", 0},
    };
    for (const auto& c : cases) {
        Price p;
        ASSERT_TRUE(Price::Parse(c.text, p)) << c.text;
        EXPECT_EQ(p.micros, c.micros) << c.text;
        EXPECT_EQ(p.ToString(), c.printed);
        EXPECT_EQ(p.HundredthsTruncated(), c.hundredths) << c.text;
    }
    Price p;
    // Seven decimals are refused because a millionth is the smallest unit held, and the
    // twenty-digit number is beyond a 64-bit integer. A comma is not taken as a decimal point.
    for (const char* bad : {"", ".", "1.2.3", "abc", "1,99", "0.0000001", "99999999999999999999"})
        EXPECT_FALSE(Price::Parse(bad, p)) << bad;
}

namespace {
// Keeps callbacks in arrival order as text, so a test can check both which one came and what it
// carried. The two pointers are borrowed and stay null until initialization succeeds, which the
// test uses as its sign of success.
struct Listener : IStoreListener {
    std::vector<std::string> seen;
    IStoreController* controller = nullptr;
    IExtensionProvider* extensions = nullptr;
    void OnInitialized(IStoreController& c, IExtensionProvider& e) override {
        controller = &c;
        extensions = &e;
        seen.push_back("OnInitialized");
    }
    void OnInitializeFailed(InitializationFailureReason r) override {
        seen.push_back(std::string("OnInitializeFailed ") + InitializationFailureReasonName(r));
    }
    PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs& e) override {
        seen.push_back("ProcessPurchase " + e.purchasedProduct.definition.id + " " + e.purchasedProduct.receipt);
        return PurchaseProcessingResult::Complete;
    }
    void OnPurchaseFailed(const Product& p, PurchaseFailureReason r) override {
        seen.push_back("OnPurchaseFailed " + p.definition.id + " " + PurchaseFailureReasonName(r));
    }
};
}  // namespace

TEST(FakePurchasing, AnswersOnTheMainThreadWithScriptedOutcomes) {
    MainThread::Reset();
    FakePurchasingModule store;
    auto listener = std::make_shared<Listener>();
    ConfigurationBuilder config;
    config.AddProduct("mini_2.99", ProductType::Consumable).AddProduct("micro_0.99", ProductType::Consumable);
    std::ostringstream out;
    // Script returns an error text, empty when the command was accepted; the bad reason near the
    // end relies on the same rule.
    ASSERT_EQ(store.Script({"init", "fail", "AppNotKnown"}, out), "");
    store.Initialize(listener, config);
    EXPECT_TRUE(listener->seen.empty());  // nothing before the main thread runs
    MainThread::Drain();
    ASSERT_EQ(listener->seen.back(), "OnInitializeFailed AppNotKnown");

    ASSERT_EQ(store.Script({"delay", "2"}, out), "");
    ASSERT_EQ(store.Script({"price", "micro_0.99", "0.99", "EUR"}, out), "");
    // The scripted failure was spent on the first Initialize, so this one succeeds. A delay of 2
    // holds the answer through two drains and delivers it on the third.
    store.Initialize(listener, config);
    MainThread::Drain();
    MainThread::Drain();
    EXPECT_EQ(listener->controller, nullptr);
    MainThread::Drain();
    ASSERT_NE(listener->controller, nullptr);
    const Product* micro = listener->controller->WithID("micro_0.99");
    ASSERT_NE(micro, nullptr);
    EXPECT_EQ(micro->metadata.isoCurrencyCode, "EUR");
    EXPECT_EQ(micro->metadata.localizedPrice.HundredthsTruncated(), 99);
    EXPECT_EQ(listener->controller->WithID("mini_2.99")->metadata.localizedPrice.ToString(), "2.99");
    // This id was never added to the configuration, so the lookup gives null instead of a product.
    EXPECT_EQ(listener->controller->WithID("gold_49.99"), nullptr);
    EXPECT_EQ(listener->extensions->GetAppleExtensions(), nullptr);

    // Without a delay, one Drain after each purchase is enough to deliver its result.
    store.SetDelayFrames(0);
    // "next" covers a single purchase: the one after it gets the default receipt again.
    ASSERT_EQ(store.Script({"next", "fake"}, out), "");
    listener->controller->InitiatePurchase(*micro);
    MainThread::Drain();
    EXPECT_NE(listener->seen.back().find("\"Store\":\"fake\""), std::string::npos) << listener->seen.back();
    listener->controller->InitiatePurchase(*micro);  // back to the default: a Google Play receipt
    MainThread::Drain();
    EXPECT_NE(listener->seen.back().find("\"Store\":\"GooglePlay\""), std::string::npos);
    EXPECT_NE(listener->seen.back().find("signature"), std::string::npos);
    ASSERT_EQ(store.Script({"next", "fail", "UserCancelled"}, out), "");
    listener->controller->InitiatePurchase(*micro);
    MainThread::Drain();
    EXPECT_EQ(listener->seen.back(), "OnPurchaseFailed micro_0.99 UserCancelled");
    EXPECT_NE(store.Script({"next", "fail", "Bogus"}, out), "");
    // Calls are recorded even when they end in failure, with the product ids in the order they
    // were added.
    EXPECT_EQ(store.Calls().front(), "Initialize mini_2.99,micro_0.99");
}

// A label lays out no more than its box can show: a short text whole, a huge one
// cut on a character boundary with an ellipsis.
TEST(BoundedTextTest, KeepsWhatFitsAndCutsTheRestOnACharacter) {
    struct Case {
        std::string text;
        float w, h;
        int size;
        bool cut;
    };
    std::string wide;
    // Two bytes per character, 600000 bytes in total, so a cut at an odd offset would split a
    // character.
    for (int i = 0; i < 300000; ++i) wide += "\xc3\xa9";
    const Case cases[] = {
        {"AnnLee123", 260, 26, 24, false},
        {std::string(100, 'W'), 1200, 40, 24, false},
        {std::string(10 << 20, 'W'), 260, 26, 24, true},
        {wide, 260, 26, 24, true},
        {wide, 1280, 720, 6, true},
    };
    for (const Case& c : cases) {
        const std::string out = engine::BoundedText(c.text, c.w, c.h, c.size);
        if (!c.cut) {
            EXPECT_EQ(out, c.text);
            continue;
        }
        // The most allowed is 4096 two-byte characters plus the three bytes of the ellipsis, 8195
        // in all, whatever the input's length.
        EXPECT_LE(out.size(), 4096u * 2 + 3);
        ASSERT_TRUE(out.ends_with("\u2026"));
        const std::string kept = out.substr(0, out.size() - 3);
        EXPECT_EQ(c.text.compare(0, kept.size(), kept), 0);
        // The first byte dropped must begin a character. UTF-8 continuation bytes look like
        // 10xxxxxx: a cut inside the two-byte pair would leave 0xA9 here, and 0xA9 & 0xC0 is 0x80.
        EXPECT_NE(static_cast<unsigned char>(c.text[kept.size()]) & 0xC0, 0x80u) << "cut inside a character";
    }
}
