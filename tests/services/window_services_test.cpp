#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/Application.h"
#include "platform/Button.h"
#include "platform/MainThread.h"
#include "platform/Scene.h"
#include "platform/SceneManager.h"
#include "platform/services/FacebookStandIn.h"
#include "platform/services/ReceiptSigner.h"
#include "platform/services/TestStorePurchasing.h"
#include "server/GooglePlayReceiptVerifier.h"

using namespace engine;

namespace {

class Listener : public IStoreListener {
public:
    // Not owned; it stays null until OnInitialized, which is how Start() tells that the store is
    // ready.
    IStoreController* Controller = nullptr;
    std::vector<Product> Bought;
    std::vector<PurchaseFailureReason> Failures;
    void OnInitialized(IStoreController& c, IExtensionProvider&) override { Controller = &c; }
    void OnInitializeFailed(InitializationFailureReason) override {}
    PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs& e) override {
        Bought.push_back(e.purchasedProduct);
        // Complete tells the store that the purchase is fully handled, so nothing stays pending
        // for a later confirmation.
        return PurchaseProcessingResult::Complete;
    }
    void OnPurchaseFailed(const Product&, PurchaseFailureReason r) override { Failures.push_back(r); }
};

class TestStore : public ::testing::Test {
protected:
    void SetUp() override {
        MainThread::Reset();
        SceneManager::ClearRegistry();
        // The scenes are registered with empty builders, so they add no objects that could be
        // mistaken for the store's popup.
        SceneManager::Register("Screen", [](GameObject&) {});
        SceneManager::Register("Other", [](GameObject&) {});
        app = std::make_unique<Application>();
        // The popup lives in the active scene, so a scene must be running before a purchase is
        // started.
        ASSERT_TRUE(app->StartScene("Screen"));
        app->RunFrame(0.02);
    }
    void Start(std::shared_ptr<TestStorePurchasing> module) {
        store = std::move(module);
        ConfigurationBuilder builder;
        builder.AddProduct("mini_2.99", ProductType::Consumable).AddProduct("micro_0.99", ProductType::Consumable);
        store->Initialize(listener, builder);
        // Gives the store a frame in which to deliver its initialization answer.
        app->RunFrame(0.02);
        ASSERT_NE(listener->Controller, nullptr);
    }
    Button* PopupButton(const char* name) const {
        // Returns null both when the popup is closed and when the object has no Button, so tests
        // assert on it before its first use.
        GameObject* o = app->ActiveScene()->FindObject(name, false);
        return o ? o->GetComponent<Button>() : nullptr;
    }
    std::unique_ptr<Application> app;
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    std::shared_ptr<TestStorePurchasing> store;
};

TEST_F(TestStore, ProductsArePricedFromTheirIds) {
    Start(std::make_shared<TestStorePurchasing>());
    const Product* micro = store->WithID("micro_0.99");
    ASSERT_NE(micro, nullptr);
    EXPECT_TRUE(micro->availableToPurchase);
    // The price is read from the end of the id: "micro_0.99" gives 0.99, which is 99 hundredths.
    EXPECT_EQ(micro->metadata.localizedPrice.HundredthsTruncated(), 99);
    EXPECT_EQ(micro->metadata.isoCurrencyCode, "USD");
    // This id was not added in Start(). Being well formed is not enough to make it a product.
    EXPECT_EQ(store->WithID("gold_49.99"), nullptr);
}

TEST_F(TestStore, ConfirmCompletesWithAFakeStoreReceipt) {
    Start(std::make_shared<TestStorePurchasing>());
    store->InitiatePurchase(*store->WithID("mini_2.99"));
    ASSERT_NE(PopupButton(TestStorePurchasing::kConfirmName), nullptr);
    EXPECT_TRUE(app->Events().Click(PopupButton(TestStorePurchasing::kConfirmName)->gameObject()));
    // The listener hears of the click only after a frame has run.
    app->RunFrame(0.02);
    ASSERT_EQ(listener->Bought.size(), 1u);
    const auto receipt = nlohmann::json::parse(listener->Bought[0].receipt);
    EXPECT_EQ(receipt["Store"], "fake");
    EXPECT_FALSE(receipt["TransactionID"].get<std::string>().empty());
    // An answered popup must be gone, or its buttons could be clicked a second time.
    EXPECT_EQ(app->ActiveScene()->FindObject(TestStorePurchasing::kPopupName, true), nullptr);
}

TEST_F(TestStore, CancelFailsAsCancelledAndLeavingTheScreenCancelsToo) {
    Start(std::make_shared<TestStorePurchasing>());
    store->InitiatePurchase(*store->WithID("mini_2.99"));
    EXPECT_TRUE(app->Events().Click(PopupButton(TestStorePurchasing::kCancelName)->gameObject()));
    app->RunFrame(0.02);
    ASSERT_EQ(listener->Failures.size(), 1u);
    EXPECT_EQ(listener->Failures[0], PurchaseFailureReason::UserCancelled);

    store->InitiatePurchase(*store->WithID("mini_2.99"));
    // The mini_2.99 popup is still open, so this second purchase fails with
    // ExistingPurchasePending while the first one goes on.
    store->InitiatePurchase(*store->WithID("micro_0.99"));  // one at a time
    app->RunFrame(0.02);
    EXPECT_EQ(listener->Failures.back(), PurchaseFailureReason::ExistingPurchasePending);
    // Leaving the scene takes the open popup with it; the store has to end that purchase as a
    // failure, or it would block later ones.
    SceneManager::LoadScene("Other");
    app->RunFrame(0.02);
    app->RunFrame(0.02);
    EXPECT_FALSE(store->IsAsking());
    // One failure from the Cancel button, one from the second purchase and one from leaving the
    // scene make three.
    EXPECT_EQ(listener->Failures.size(), 3u);
    EXPECT_TRUE(listener->Bought.empty());
}

TEST_F(TestStore, GooglePlayModeSignsWhatTheBackendVerifies) {
    std::string error;
    auto signer = ReceiptSigner::Generate(error);
    ASSERT_TRUE(signer) << error;
    // Must be read before the signer is moved into the store on the next line.
    const std::string publicKey = signer->PublicKeyPem();
    Start(std::make_shared<TestStorePurchasing>(std::move(signer), "org.example.trainer"));
    store->InitiatePurchase(*store->WithID("micro_0.99"));
    // Answers the popup directly instead of through a click; the outcome still arrives with the
    // frame.
    store->Confirm();
    app->RunFrame(0.02);
    ASSERT_EQ(listener->Bought.size(), 1u);
    const auto receipt = nlohmann::json::parse(listener->Bought[0].receipt);
    EXPECT_EQ(receipt["Store"], "GooglePlay");
    // The receipt is nested: Payload is a string holding JSON, and its "json" entry is again a
    // string. That inner string is what was signed, so it goes to the verifier unparsed.
    const auto payload = nlohmann::json::parse(receipt["Payload"].get<std::string>());
    const std::string json = payload["json"];
    const std::string signature = payload["signature"];
    EXPECT_EQ(nlohmann::json::parse(json)["productId"], "micro_0.99");
    EXPECT_EQ(nlohmann::json::parse(json)["packageName"], "org.example.trainer");

    server::GooglePlayReceiptVerifier verifier(publicKey);
    ASSERT_TRUE(verifier.IsConfigured()) << verifier.KeyProblem();
    EXPECT_TRUE(verifier.Verify(json, signature).Ok());
    // One added space leaves the JSON equally valid but changes the signed bytes, so verification
    // must fail.
    EXPECT_FALSE(verifier.Verify(json + " ", signature).Ok());
}

TEST(ReceiptSignerTest, KeyIsMadeOnceWithOwnerOnlyAccessAndReadBack) {
    // The process id keeps test runs at the same time apart; the folder is removed first in case
    // an earlier run left one behind.
    const auto dir = std::filesystem::temp_directory_path() / ("vantorel-signer-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const auto path = (dir / "key.pem").string();
    std::string error;
    // The folder does not exist yet, so this call has to create it as well as the key file.
    auto made = ReceiptSigner::LoadOrCreate(path, error);
    ASSERT_TRUE(made) << error;
    const auto perms = std::filesystem::status(path).permissions();
    // Masks the mode down to the group and others bits. The file holds a private key, so none of
    // them may be set.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
    auto again = ReceiptSigner::LoadOrCreate(path, error);
    ASSERT_TRUE(again) << error;
    // Equal public keys show that the second call read the file and did not generate a new pair.
    EXPECT_EQ(made->PublicKeyPem(), again->PublicKeyPem());
    EXPECT_FALSE(ReceiptSigner::FromPem("not a key", error));
    // The rejected text must not be repeated in the message, because what is passed here may be a
    // private key.
    EXPECT_EQ(error.find("not a key"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(FacebookStandInTest, NobodyLogsInAndSharesFailHonestly) {
    MainThread::Reset();
    FacebookStandIn facebook;
    bool initialised = false;
    facebook.Init([&] { initialised = true; });
    FacebookLoginResult login;
    facebook.LogInWithReadPermissions({"public_profile"}, [&](const FacebookLoginResult& r) { login = r; });
    FacebookShareResult share;
    facebook.ShareLink("https://example.org", "", "", "", [&](const FacebookShareResult& r) { share = r; });
    EXPECT_FALSE(initialised);  // answers arrive on the main thread
    MainThread::Drain();
    EXPECT_TRUE(initialised);
    EXPECT_TRUE(facebook.IsInitialized());
    EXPECT_FALSE(facebook.IsLoggedIn());
    // The two refusals differ: a login ends as cancelled, while a share is not cancelled but
    // carries an error text.
    EXPECT_TRUE(login.Cancelled);
    EXPECT_FALSE(share.Cancelled);
    EXPECT_EQ(share.Error, "Facebook is not available on this device");
}

}  // namespace
