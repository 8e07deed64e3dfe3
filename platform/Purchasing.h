#pragma once
// The app store's in-app purchasing module: products registered by id (all the
// game sells are consumables), initialisation with one listener kept for the whole
// run, purchases answered through the listener, product metadata with an exact
// price, receipts, and the Apple-only restore. Listener calls run on the main
// thread (implementations post through MainThread).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class ProductType { Consumable, NonConsumable, Subscription };

enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };
const char* InitializationFailureReasonName(InitializationFailureReason reason);

enum class PurchaseFailureReason {
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    SignatureInvalid,
    UserCancelled,
    PaymentDeclined,
    DuplicateTransaction,
    Unknown,
};
const char* PurchaseFailureReasonName(PurchaseFailureReason reason);

enum class PurchaseProcessingResult { Complete, Pending };

// A price as the store states it, exact: millionths of the currency unit
// (1.99 is 1990000), never a binary floating-point number.
struct Price {
    std::int64_t micros = 0;

    // "1.99", "2.999", "10"; nullopt-like failure returns false.
    static bool Parse(const std::string& text, Price& out);
    std::string ToString() const;  // shortest exact decimal: "1.99", "2.999", "10"
    // The price in hundredths with any fraction dropped (2.999 gives 299).
    std::int64_t HundredthsTruncated() const { return micros / 10000; }
    bool operator==(const Price&) const = default;
};

struct ProductMetadata {
    std::string localizedPriceString;  // as the store shows it, e.g. "$1.99"
    std::string localizedTitle;
    std::string localizedDescription;
    std::string isoCurrencyCode;  // "USD"
    Price localizedPrice;
};

struct ProductDefinition {
    std::string id;               // the game's id, e.g. "mini_2.99"
    std::string storeSpecificId;  // the store's id (the same unless mapped)
    ProductType type = ProductType::Consumable;
};

struct Product {
    ProductDefinition definition;
    bool availableToPurchase = false;
    ProductMetadata metadata;
    bool hasReceipt = false;
    std::string receipt;  // unified JSON: {"Store": ..., "TransactionID": ..., "Payload": ...}
    std::string transactionID;
};

// What initialisation asks for: products by id with their type.
class ConfigurationBuilder {
public:
    ConfigurationBuilder& AddProduct(const std::string& id, ProductType type);
    const std::vector<ProductDefinition>& Products() const { return mProducts; }

private:
    std::vector<ProductDefinition> mProducts;
};

class IStoreController {
public:
    virtual ~IStoreController() = default;
    // The initialised products; nullptr for an id that was not registered.
    virtual const Product* WithID(const std::string& id) const = 0;
    virtual std::vector<Product> All() const = 0;
    // Starts a purchase; the answer comes to the listener's ProcessPurchase or OnPurchaseFailed.
    virtual void InitiatePurchase(const Product& product) = 0;
    // Finishes a purchase whose ProcessPurchase answered Pending.
    virtual void ConfirmPendingPurchase(const Product& product) = 0;
};

class IAppleExtensions {
public:
    virtual ~IAppleExtensions() = default;
    virtual void RestoreTransactions(std::function<void(bool)> onDone) = 0;
};

class IExtensionProvider {
public:
    virtual ~IExtensionProvider() = default;
    // nullptr where the store is not Apple's.
    virtual IAppleExtensions* GetAppleExtensions() = 0;
};

struct PurchaseEventArgs {
    Product purchasedProduct;  // with its receipt
};

class IStoreListener {
public:
    virtual ~IStoreListener() = default;
    virtual void OnInitialized(IStoreController& controller, IExtensionProvider& extensions) = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
    virtual PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs& purchase) = 0;
    virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
};

class PurchasingModule {
public:
    virtual ~PurchasingModule() = default;
    // Begins initialisation; the module keeps the listener for the whole run and
    // answers OnInitialized or OnInitializeFailed later. The controller and the
    // extensions passed to OnInitialized live as long as the module.
    virtual void Initialize(std::shared_ptr<IStoreListener> listener, const ConfigurationBuilder& configuration) = 0;
};

}  // namespace engine
