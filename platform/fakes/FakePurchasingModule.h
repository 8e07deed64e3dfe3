#pragma once
// Purchasing module for tests and scripts. Products registered at initialisation
// get a price from their id's last "_" part ("mini_2.99" costs 2.99 USD) unless
// set; answers go through the main-thread queue, after an optional number of
// extra frames. Every call is recorded. Script commands (service purchasing ...):
//   init ok | init fail [REASON]        outcome of the next initialisation (default ok)
//   delay FRAMES                        extra frames before each answer (default 0)
//   next success | fake | pending | fail [REASON]
//                                       outcome of the next purchase (default success:
//                                       a Google Play receipt; fake: the test store's;
//                                       pending: delivered only at `release`)
//   release                             delivers the pending purchases
//   redeliver                           delivers the last delivered purchase again, with
//                                       its transaction (a store that was not told it is done)
//   price ID PRICE [CURRENCY]           exact decimal price, e.g. price micro_0.99 0.99 EUR
//   available ID on|off                 whether a product can be bought
//   apple on|off                        whether the store is Apple's (restore works)
//   restore true|false                  the answer of a restore
//   calls                               prints the recorded calls, one a line
// REASON is a failure reason's name, e.g. UserCancelled, PurchasingUnavailable.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Purchasing.h"

namespace engine {

class FakePurchasingModule : public PurchasingModule,
                             public IStoreController,
                             public IExtensionProvider,
                             public IAppleExtensions {
public:
    enum class Outcome { Success, FakeStore, Pending, Fail };

    // Scripting.
    void SetInitializationFailure(std::optional<InitializationFailureReason> failure) { mInitFailure = failure; }
    void SetDelayFrames(int frames) { mDelayFrames = frames < 0 ? 0 : frames; }
    void SetNextPurchase(Outcome outcome, PurchaseFailureReason reason = PurchaseFailureReason::UserCancelled);
    // The outcome of purchases after the next one (default success).
    void SetDefaultOutcome(Outcome outcome) { mDefault = mNext = outcome; }
    void SetPrice(const std::string& id, Price price, const std::string& currency = "USD");
    void SetAvailable(const std::string& id, bool available);
    void SetApple(bool apple) { mApple = apple; }
    void SetRestoreResult(bool result) { mRestoreResult = result; }
    // Delivers the purchases held pending; returns how many.
    int ReleasePending();
    // Delivers the last delivered purchase again; false when there is none.
    bool Redeliver();
    int PendingCount() const { return static_cast<int>(mPending.size()); }
    // Registers `service purchasing` for this instance.
    void RegisterScriptHandler();
    std::string Script(const std::vector<std::string>& args, std::ostream& out);

    // Records: "Initialize mini_2.99,standard_4.99", "InitiatePurchase mini_2.99", ...
    const std::vector<std::string>& Calls() const { return mCalls; }
    bool IsInitialized() const { return mInitialized; }
    IStoreListener* Listener() const { return mListener.get(); }

    // PurchasingModule
    void Initialize(std::shared_ptr<IStoreListener> listener, const ConfigurationBuilder& configuration) override;
    // IStoreController
    const Product* WithID(const std::string& id) const override;
    std::vector<Product> All() const override;
    void InitiatePurchase(const Product& product) override;
    void ConfirmPendingPurchase(const Product& product) override;
    // IExtensionProvider
    IAppleExtensions* GetAppleExtensions() override { return mApple ? this : nullptr; }
    // IAppleExtensions
    void RestoreTransactions(std::function<void(bool)> onDone) override;

    static bool ParseInitFailure(const std::string& name, InitializationFailureReason& out);
    static bool ParsePurchaseFailure(const std::string& name, PurchaseFailureReason& out);

private:
    void Answer(std::function<void()> work) const;
    std::string MakeReceipt(const Product& product, bool fakeStore);
    void Deliver(const Product& bought);

    std::shared_ptr<IStoreListener> mListener;
    std::vector<Product> mProducts;
    std::map<std::string, std::pair<Price, std::string>> mPrices;
    std::map<std::string, bool> mAvailable;
    std::optional<InitializationFailureReason> mInitFailure;
    Outcome mNext = Outcome::Success;
    Outcome mDefault = Outcome::Success;
    PurchaseFailureReason mNextReason = PurchaseFailureReason::UserCancelled;
    int mDelayFrames = 0;
    bool mApple = false;
    bool mRestoreResult = true;
    bool mInitialized = false;
    int mTransactions = 0;
    std::vector<std::string> mCalls;
    std::vector<Product> mPending;
    std::optional<Product> mLastDelivered;
};

}  // namespace engine
