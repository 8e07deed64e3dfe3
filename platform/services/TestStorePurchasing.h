#pragma once
// The window build's purchasing module: the app store's test store, since no
// real store is reachable on a desktop. Products are registered by id and priced
// from the id's last "_" part ("mini_2.99" costs 2.99 USD). Each purchase asks
// the player to confirm or cancel in a popup of its own over the live screen,
// then completes or fails.
//
// Receipts come in the unified JSON form. In the default mode they name the
// store "fake". In the Google Play mode they carry Google Play purchase data
// signed with a development key (a PEM file named by a setting), so the
// backend's signature check can be run end to end.

#include <memory>
#include <string>
#include <vector>

#include "platform/Purchasing.h"
#include "platform/services/ReceiptSigner.h"

namespace engine {

class GameObject;

class TestStorePurchasing : public PurchasingModule,
                            public IStoreController,
                            public IExtensionProvider,
                            public std::enable_shared_from_this<TestStorePurchasing> {
public:
    static constexpr const char* kConfirmName = "TestStoreConfirm";
    static constexpr const char* kCancelName = "TestStoreCancel";
    static constexpr const char* kPopupName = "TestStorePopup";

    // Fake-store receipts.
    TestStorePurchasing() = default;
    // Google Play receipts signed with `signer`, for the app `packageName`.
    TestStorePurchasing(std::unique_ptr<ReceiptSigner> signer, std::string packageName);

    void Initialize(std::shared_ptr<IStoreListener> listener, const ConfigurationBuilder& configuration) override;
    const Product* WithID(const std::string& id) const override;
    std::vector<Product> All() const override { return mProducts; }
    void InitiatePurchase(const Product& product) override;
    void ConfirmPendingPurchase(const Product&) override {}
    IAppleExtensions* GetAppleExtensions() override { return nullptr; }

    // The popup's two answers (its buttons call them).
    void Confirm();
    void Cancel();
    bool IsAsking() const { return !mAsking.empty(); }
    // The popup went with its screen: the purchase is cancelled.
    void OnPopupDestroyed();

    // The receipt of a completed purchase (public for tests).
    std::string MakeReceipt(const Product& product);

private:
    void ShowPopup(const Product& product);
    void ClosePopup();
    Product* Find(const std::string& id);

    std::shared_ptr<IStoreListener> mListener;
    std::vector<Product> mProducts;
    std::unique_ptr<ReceiptSigner> mSigner;
    std::string mPackageName;
    std::string mAsking;  // id of the purchase waiting for the player
    GameObject* mPopup = nullptr;
    int mTransactions = 0;
};

}  // namespace engine
