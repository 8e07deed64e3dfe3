// The window build's purchase path end to end: the test store in its Google
// Play mode signs the purchase data, the purchaser credits the coins and hands
// the receipt to the embedded backend, which checks the signature.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "backend/VaultryEngine.h"
#include "platform/Services.h"
#include "platform/fakes/FakeDevice.h"
#include "platform/embedded/EmbeddedBackendClient.h"
#include "platform/services/ReceiptSigner.h"
#include "platform/services/TestStorePurchasing.h"
#include "player/GameState.h"
#include "tests/table/TableFixture.h"

using namespace tabletest;

namespace {

class SignedPurchase : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folders; leftovers of an earlier process with that id are removed first.
        dir = std::filesystem::temp_directory_path() / ("vantorel-purchase-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // The fixture goes first, and the folder with the backend's database file after it.
        TableFixture::TearDown();
        std::filesystem::remove_all(dir);
    }
    // Runs frames until `done` or a few seconds of real time have passed (the
    // backend answers from its worker thread).
    template <class F>
    bool FramesUntil(F done) {
        // 500 rounds of 5 ms are about 2.5 s plus the frames themselves; the check after the loop
        // catches an answer from the final round.
        for (int i = 0; i < 500; ++i) {
            if (done()) return true;
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    void Install(bool keyKnownToBackend) {
        std::string error;
        auto signer = engine::ReceiptSigner::Generate(error);
        ASSERT_TRUE(signer) << error;
        auto settings = engine::EmbeddedBackendClient::DefaultSettings();
        settings.DatabasePath = dir / "backend.sqlite3";
        // Must come before the signer moves into the store below, after which `signer` can no
        // longer be used.
        if (keyKnownToBackend) settings.GooglePlayPublicKey = signer->PublicKeyPem();
        engine::Services::SetBackend(std::make_shared<engine::EmbeddedBackendClient>(settings));
        engine::Services::SetDevice(std::make_shared<engine::FakeDevice>());  // the login's identifier
        store = std::make_shared<engine::TestStorePurchasing>(std::move(signer), "org.vantorel.trainer");
        engine::Services::SetPurchasing(store);
    }
    void BuyMicroFromTheTable() {
        // A credit of 2 against a bet of 5 cannot pay for a deal, so the Deal button opens the
        // popup with the micro package.
        StartTable("Practice", 2, 5);
        // The login must be finished before the purchase, since a receipt is not sent for
        // validation while no user is logged in.
        ASSERT_TRUE(FramesUntil([] { return VaultryEngine::IsLoggedIn(); }));
        ASSERT_TRUE(Click("DealButton"));
        ASSERT_TRUE(IsShown("OutOfCoinsPopup"));
        ASSERT_TRUE(Click("BuyMicro"));
        ASSERT_TRUE(IsShown(engine::TestStorePurchasing::kPopupName));
        ASSERT_TRUE(Click(engine::TestStorePurchasing::kConfirmName));
        Frames(1);
    }
    std::filesystem::path dir;
    std::shared_ptr<engine::TestStorePurchasing> store;
};

TEST_F(SignedPurchase, CreditedAndValidatedByTheBackend) {
    Install(true);
    BuyMicroFromTheTable();
    // 2 coins plus the package's 1000, credited without waiting for the backend, whose answer is
    // awaited further down.
    EXPECT_DOUBLE_EQ(GameState::Settings->GetCredit(), 1002);
    EXPECT_FALSE(IsShown("OutOfCoinsPopup"));
    EXPECT_EQ(TextOf("CreditText"), "1002");
    EXPECT_TRUE(FramesUntil([this] { return log->Contains("SUCCESS VLIDATE PURCHASE!!!!"); }));
    EXPECT_FALSE(log->Contains("STORE IS FAKE!!!!"));
}

TEST_F(SignedPurchase, AFailedValidationTakesNoCoinsBack) {
    Install(false);  // the backend has no key to check against
    BuyMicroFromTheTable();
    EXPECT_TRUE(FramesUntil([this] {
        // rfind with position 0 matches the start of the line alone, so the reason after the
        // prefix may be whatever the backend said.
        for (const auto& line : log->Texts())
            if (line.rfind("ERROR Validate Purchase! ", 0) == 0) return true;
        return false;
    }));
    // Checked after the error has arrived, so coins taken back because of it would show.
    EXPECT_DOUBLE_EQ(GameState::Settings->GetCredit(), 1002);
}

TEST_F(SignedPurchase, CancellingInTheStoresPopupBuysNothing) {
    Install(true);
    StartTable("Practice", 2, 5);
    ASSERT_TRUE(Click("DealButton"));
    ASSERT_TRUE(Click("BuyMicro"));
    ASSERT_TRUE(Click(engine::TestStorePurchasing::kCancelName));
    Frames(1);
    EXPECT_TRUE(IsShown("OutOfCoinsPopup"));
    EXPECT_DOUBLE_EQ(GameState::Settings->GetCredit(), 2);
    EXPECT_TRUE(log->Contains("OnPurchaseFailed: FAIL. Product: 'micro_0.99', PurchaseFailureReason: UserCancelled"));
}

}  // namespace
