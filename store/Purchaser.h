#pragma once
// Buys coin packages through the app store's purchasing module. Every screen
// that sells coins carries one; the catalogue and the module's handles are
// shared by all of them for the whole run. The module keeps one listener for
// the run, which forwards to the purchaser of the screen on display.
//
// Coins are credited and saved as soon as the store reports a purchase, before
// and independently of the backend's validation of the receipt; the store is
// told a purchase is finished only once its credit is on disk. One reported
// before the player's settings exist, or whose credit cannot be saved (a full
// disk), is answered Pending (the store delivers it again), tried again until
// it is credited and saved, and then confirmed to the store; the player is told
// while its credit waits.

#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Purchasing.h"
#include "store/PlimIAP.h"
#include "store/PurchaseComplitedEvent.h"

class Purchaser : public engine::Component {
public:
    static inline std::vector<PlimIAP> Products;
    static inline engine::IStoreController* m_StoreController = nullptr;
    static inline engine::IExtensionProvider* m_StoreExtensionProvider = nullptr;

    PurchaseComplitedEvent OnPurchaseComplited;
    // A purchase asked before the module is ready; the module's answer follows.
    engine::Event<> OnStoreNotReady;
    // The Store screen's purchaser answers a failed initialisation with the
    // failure alert even when no purchase was asked; the table's panel does not.
    bool mAlertOnInitializeFailure = false;

    // Rebuilds the six packages from the current remote values.
    static void ResetProductList();
    void InitializePurchasing();
    bool IsInitialized();
    void BuyConsumable(const std::string& productid);
    void RestorePurchases();

    // The module's callbacks (through the run-long listener).
    void OnInitialized(engine::IStoreController& controller, engine::IExtensionProvider& extensions);
    void OnInitializeFailed(engine::InitializationFailureReason reason);
    engine::PurchaseProcessingResult ProcessPurchase(const engine::PurchaseEventArgs& purchase);
    void OnPurchaseFailed(const engine::Product& product, engine::PurchaseFailureReason reason);

    void ValidatePurchaseWithVaultry(const engine::PurchaseEventArgs& purchase);

    // The purchaser of the screen on display (nullptr between screens).
    static Purchaser* Current();

    // Price in hundredths of the currency, any fraction dropped (1.99 -> 199, 2.999 -> 299).
    static std::uint32_t PriceInHundredths(const engine::Price& localizedPrice);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Tests: forget the module's handles and the catalogue.
    static void ResetForTests();

private:
    static bool IsInitializedNoRetry();
    void BuyProductID(const std::string& productId);
};
