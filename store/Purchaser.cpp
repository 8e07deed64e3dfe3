#include "store/Purchaser.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "backend/VaultryEngine.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Notices.h"
#include "platform/Scene.h"
#include "platform/SceneManager.h"
#include "platform/Services.h"
#include "player/AnalyticsEngine.h"
#include "player/Encodings.h"
#include "player/GameState.h"
#include "player/MyRemoteConfig.h"
#include "player/UserSettings.h"
#include "player/TextFormat.h"
#include "store/GooglePurchase.h"
#include "store/OutOfCoinsPopup.h"

namespace {

// The one listener the module keeps for the whole run; it hands every answer
// to the purchaser of the screen on display.
class RunListener : public engine::IStoreListener {
public:
    // With no purchaser on display the two handles are still stored, so the next screen's Start
    // finds the controller and does not initialise again.
    void OnInitialized(engine::IStoreController& controller, engine::IExtensionProvider& extensions) override {
        if (Purchaser* p = Purchaser::Current()) {
            p->OnInitialized(controller, extensions);
        } else {
            engine::Log::Info("OnInitialized: PASS");
            Purchaser::m_StoreController = &controller;
            Purchaser::m_StoreExtensionProvider = &extensions;
        }
    }
    void OnInitializeFailed(engine::InitializationFailureReason reason) override {
        if (Purchaser* p = Purchaser::Current()) {
            p->OnInitializeFailed(reason);
        } else {
            engine::Log::Info(std::string("OnInitializeFailed InitializationFailureReason:") +
                              engine::InitializationFailureReasonName(reason));
        }
    }
    engine::PurchaseProcessingResult ProcessPurchase(const engine::PurchaseEventArgs& purchase) override {
        // A purchase is credited even when it lands between two screens.
        static Purchaser detached;
        Purchaser* p = Purchaser::Current();
        return (p != nullptr ? p : &detached)->ProcessPurchase(purchase);
    }
    void OnPurchaseFailed(const engine::Product& product, engine::PurchaseFailureReason reason) override {
        static Purchaser detached;
        Purchaser* p = Purchaser::Current();
        (p != nullptr ? p : &detached)->OnPurchaseFailed(product, reason);
    }
};

// Repeated initialisation attempts pass this same object, never a second listener.
const std::shared_ptr<RunListener>& Listener() {
    static const auto listener = std::make_shared<RunListener>();
    return listener;
}

// Not owned: Awake and Start set it, and OnDestroy clears it.
Purchaser* gCurrent = nullptr;
// A purchase was asked while the module was not ready.
bool gPurchaseAwaitsModule = false;

// Transactions answered Pending and waiting to be credited: delivered before the
// player's settings existed, or whose credit could not be saved.
std::vector<std::string> gAwaitingSettings;

// Frames between two tries to save a purchase's credit.
constexpr int kSaveRetryFrames = 60;

bool IsAwaiting(const std::string& transaction) {
    return !transaction.empty() &&
           std::find(gAwaitingSettings.begin(), gAwaitingSettings.end(), transaction) != gAwaitingSettings.end();
}

std::string NoticeTopic(const std::string& transaction) { return "purchase " + transaction; }

// Tried again a few frames later through the ordinary crediting (the stored ids
// still keep it from counting twice), and only once it is credited is the store
// told it is finished. The settings are made by the first screen's start; a
// credit that could not be saved is tried about once a second.
void CreditLater(const engine::PurchaseEventArgs& purchase, int frames) {
    engine::MainThread::Post([purchase, frames] {
        if (!GameState::Settings || frames > 0) {
            CreditLater(purchase, frames > 0 ? frames - 1 : 0);
            return;
        }
        const std::string& transaction = purchase.purchasedProduct.transactionID;
        std::erase(gAwaitingSettings, transaction);
        if (Listener()->ProcessPurchase(purchase) == engine::PurchaseProcessingResult::Complete) {
            engine::Notices::Clear(NoticeTopic(transaction));
            if (Purchaser::m_StoreController != nullptr)
                Purchaser::m_StoreController->ConfirmPendingPurchase(purchase.purchasedProduct);
        }
    });
}

}  // namespace

Purchaser* Purchaser::Current() { return gCurrent; }

void Purchaser::ResetForTests() {
    Products.clear();
    m_StoreController = nullptr;
    m_StoreExtensionProvider = nullptr;
    gCurrent = nullptr;
    gPurchaseAwaitsModule = false;
    gAwaitingSettings.clear();
}

// Rebuilding the list invalidates pointers to its entries, so a listener of OnPurchaseComplited
// must not keep the package it is given. Both micro ids are listed with the same coins, so the
// configured sku may be either of them.
void Purchaser::ResetProductList() {
    Products.clear();
    const double micro = MyRemoteConfig::MicroPackCoins();
    Products.push_back({"Mini Package", "mini_2.99", 2.99f, static_cast<double>(MyRemoteConfig::MiniPackageCoins())});
    Products.push_back(
        {"Standrd Package", "standard_4.99", 4.99f, static_cast<double>(MyRemoteConfig::StandardPackageCoins())});
    Products.push_back(
        {"Advance Package", "advance_9.99", 9.99f, static_cast<double>(MyRemoteConfig::AdvancePackageCoins())});
    Products.push_back({"Gold Package", "gold_49.99", 49.99f, static_cast<double>(MyRemoteConfig::GoldPackageCoins())});
    Products.push_back({"Micro Package", "micro_0.99", 0.99f, micro});
    Products.push_back({"Micro Package", "micro_1.99", 1.99f, micro});
}

void Purchaser::Awake() { gCurrent = this; }

void Purchaser::Start() {
    gCurrent = this;
    ResetProductList();
    if (m_StoreController == nullptr) InitializePurchasing();
}

// The next screen may become current before this one is destroyed; the comparison keeps the old
// purchaser from clearing its successor.
void Purchaser::OnDestroy() {
    if (gCurrent == this) gCurrent = nullptr;
}

// The outcome arrives through the listener and not as a return value, so a caller has to look at
// the handles again afterwards. Calling it when both handles are set does nothing.
void Purchaser::InitializePurchasing() {
    if (IsInitializedNoRetry()) return;
    if (!engine::Services::HasPurchasing()) {
        engine::Log::Warning("PLIM: No purchasing module on this platform");
        return;
    }
    engine::ConfigurationBuilder builder;
    // Consumable products can be bought repeatedly, which coin packages need.
    for (const auto& product : Products) builder.AddProduct(product.ProductID, engine::ProductType::Consumable);
    engine::Services::Purchasing().Initialize(Listener(), builder);
}

// The plain query, without side effects. InitializePurchasing has to use this one: IsInitialized
// would call it back without end.
bool Purchaser::IsInitializedNoRetry() { return m_StoreController != nullptr && m_StoreExtensionProvider != nullptr; }

// More than a query: while a handle is missing, each call starts a new attempt and then reports
// whether the handles are there already.
bool Purchaser::IsInitialized() {
    if (!IsInitializedNoRetry()) InitializePurchasing();
    return IsInitializedNoRetry();
}

void Purchaser::OnInitialized(engine::IStoreController& controller, engine::IExtensionProvider& extensions) {
    engine::Log::Info("OnInitialized: PASS");
    // The flag only decides whether a failure is announced. Success clears it and does not start
    // the purchase that was asked for earlier.
    gPurchaseAwaitsModule = false;
    m_StoreController = &controller;
    m_StoreExtensionProvider = &extensions;
}

void Purchaser::OnInitializeFailed(engine::InitializationFailureReason reason) {
    // The failure alert answers a purchase, and on the Store screen its opening too.
    if (gPurchaseAwaitsModule || mAlertOnInitializeFailure) {
        gPurchaseAwaitsModule = false;
        OnPurchaseComplited.Raise(nullptr, false);
    }
    engine::Log::Info(std::string("OnInitializeFailed InitializationFailureReason:") +
                      engine::InitializationFailureReasonName(reason));
}

void Purchaser::BuyConsumable(const std::string& productid) {
    AnalyticsEngine::LogBuyClicked(productid);
    BuyProductID(productid);
}

void Purchaser::BuyProductID(const std::string& productId) {
    if (!IsInitialized()) {
        engine::Log::Info("BuyProductID FAIL. Not initialized.");
        if (engine::Services::HasPurchasing()) {
            gPurchaseAwaitsModule = true;  // the new attempt's failure answers this purchase
            OnStoreNotReady.Raise();
        } else
            OnPurchaseComplited.Raise(nullptr, false);
        return;
    }
    const engine::Product* product = m_StoreController->WithID(productId);
    if (product == nullptr || !product->availableToPurchase) {
        engine::Log::Info(
            "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase");
        return;
    }
    engine::Log::Info(TextFormat::Fill("Purchasing product asychronously: '{0}'", {product->definition.id}));
    m_StoreController->InitiatePurchase(*product);
}

engine::PurchaseProcessingResult Purchaser::ProcessPurchase(const engine::PurchaseEventArgs& purchase) {
    const engine::Product& product = purchase.purchasedProduct;
    const auto it = std::find_if(Products.begin(), Products.end(),
                                 [&product](const PlimIAP& p) { return p.ProductID == product.definition.id; });
    const PlimIAP* entry = it != Products.end() ? &*it : nullptr;
    if (entry == nullptr) {
        // The module delivers only registered ids; anything else is logged, not credited.
        engine::Log::Error("PLIM: Purchase of a product that is not in the catalogue");
        return engine::PurchaseProcessingResult::Complete;
    }
    const std::string& transaction = product.transactionID;
    if (!GameState::Settings) {
        // No credit to add it to yet. Pending keeps it open at the store (a store
        // delivers it again at the next launch if this run ends first).
        if (!IsAwaiting(transaction)) {
            engine::Log::Warning("PLIM: Purchase of " + product.definition.id +
                                 " arrived before the player's settings; it is credited once they exist");
            gAwaitingSettings.push_back(transaction);
            CreditLater(purchase, 0);
        }
        return engine::PurchaseProcessingResult::Pending;
    }
    // The store delivers again what it was told is pending; the try already planned answers it.
    if (IsAwaiting(transaction)) return engine::PurchaseProcessingResult::Pending;
    if (!transaction.empty() && GameState::Settings->IsTransactionProcessed(transaction)) {
        // A store re-delivers what it was never told is finished (a crash between
        // the save and the answer): it was credited then.
        engine::Log::Warning("PLIM: Transaction " + transaction + " was already credited; not crediting it again");
        return engine::PurchaseProcessingResult::Complete;
    }
    // The credit and the id in one write; told finished only once that is on disk.
    if (!GameState::Settings->CreditPurchase(entry->Coins, transaction)) {
        engine::Log::Warning("PLIM: Purchase of " + product.definition.id +
                             " could not be saved; the store keeps it open and it is credited once it can be saved");
        engine::Notices::Raise(NoticeTopic(transaction),
                               "Your purchase of " + Encodings::FormatGeneral(entry->Coins) +
                                   " coins is not saved yet: the store keeps it, and it is credited as soon as "
                                   "progress can be saved");
        if (!transaction.empty()) gAwaitingSettings.push_back(transaction);
        CreditLater(purchase, kSaveRetryFrames);
        return engine::PurchaseProcessingResult::Pending;
    }
    engine::Log::Info("PLIM: About to riase purchase complited event: " +
                      std::to_string(OnPurchaseComplited.ListenerCount()));
    OnPurchaseComplited.Raise(entry, true);

    if (engine::Scene* scene = engine::SceneManager::GetActiveScene()) {
        if (auto* popup = scene->FindObjectOfType<OutOfCoinsPopup>(false)) popup->Hide(nullptr, true);
    }

    try {
        ValidatePurchaseWithVaultry(purchase);
    } catch (const std::exception& e) {
        engine::Log::Info(std::string("Exception in Validate Purchase: ") + e.what());
    }
    return engine::PurchaseProcessingResult::Complete;
}

// Clamps the amount to what 32 unsigned bits can hold: 299 stays 299, -5 gives 0, and 5000000000
// gives 4294967295. Without the upper limit the cast would wrap, turning 4294967296 into 0.
std::uint32_t Purchaser::PriceInHundredths(const engine::Price& localizedPrice) {
    const std::int64_t hundredths = localizedPrice.HundredthsTruncated();
    if (hundredths <= 0) return 0;
    if (hundredths >= static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(hundredths);
}

void Purchaser::ValidatePurchaseWithVaultry(const engine::PurchaseEventArgs& purchase) {
    const engine::Product& product = purchase.purchasedProduct;
    // Receipts, payloads and signatures never reach the log.
    const std::string currency = product.metadata.isoCurrencyCode;
    const std::uint32_t price = PriceInHundredths(product.metadata.localizedPrice);
    // The test store's payload is no JSON text; its store name is enough.
    if (GooglePurchase::FromJsonOuter(product.receipt).Store == "fake") {
        engine::Log::Info("STORE IS FAKE!!!!");
        return;
    }
    // From here on the payload has to be JSON; if it is not, this throws and ProcessPurchase
    // catches it.
    const GooglePurchase receipt = GooglePurchase::FromJson(product.receipt);
    // The raw text is passed on, not the parsed fields: a signature covers the exact characters,
    // and text rebuilt from the fields could differ.
    const std::string& json = receipt.PayloadData.json;
    const std::string& signature = receipt.PayloadData.signature;
    if (GameState::mVaultryEngine) GameState::mVaultryEngine->ValidatePurchase(currency, price, json, signature);
}

// Credit is added only in ProcessPurchase, so a failed purchase leaves nothing to take back.
void Purchaser::OnPurchaseFailed(const engine::Product& product, engine::PurchaseFailureReason reason) {
    engine::Log::Info(
        TextFormat::Fill("OnPurchaseFailed: FAIL. Product: '{0}', PurchaseFailureReason: {1}",
                         {product.definition.storeSpecificId, engine::PurchaseFailureReasonName(reason)}));
}

void Purchaser::RestorePurchases() {
    // Also guards the use of the extension provider below, which is null until initialisation
    // succeeds.
    if (!IsInitialized()) {
        engine::Log::Info("RestorePurchases FAIL. Not initialized.");
        return;
    }
    // Only Apple's stores restore; the module offers their extension only there.
    if (engine::IAppleExtensions* apple = m_StoreExtensionProvider->GetAppleExtensions()) {
        engine::Log::Info("RestorePurchases started ...");
        // The callback captures nothing, so it can run after this screen is gone. Its result
        // describes the restore request; restored purchases themselves are delivered through
        // ProcessPurchase.
        apple->RestoreTransactions([](bool result) {
            engine::Log::Info(std::string("RestorePurchases continuing: ") + (result ? "True" : "False") +
                              ". If no further messages, no purchases available to restore.");
        });
        return;
    }
    const std::string platform =
        engine::Services::HasDevice() ? engine::Services::DeviceInfo().PlatformName() : std::string("Unknown");
    engine::Log::Info("RestorePurchases FAIL. Not supported on this platform. Current = " + platform);
}
