/*
 * Plays an in-app store: it builds a product list, takes purchases and hands the listener receipts
 * or failures. Initialize must come first, since it stores the listener and fills mProducts, which
 * InitiatePurchase searches. A purchase uses up the scripted outcome, then queues a failure,
 * queues a delivery, or waits in mPending for ReleasePending. Answers run later through PostAfter;
 * those for the listener capture this, so the module must outlive them, and they use the listener
 * set at that time. Script turns text commands into calls to the same setters that tests use.
 */
#include "platform/fakes/FakePurchasingModule.h"

#include <nlohmann/json.hpp>
#include <ostream>

#include "platform/MainThread.h"
#include "platform/script/ScriptServices.h"

namespace engine {
namespace {
// Each extra frame is one more post: frames = 2 posts a wrapper, which posts another with 1, which
// posts the work itself, three posts in all. Even 0 goes through the queue once. The lambda is
// mutable so that work can be moved on instead of copied.
void PostAfter(int frames, std::function<void()> work) {
    if (frames <= 0) {
        MainThread::Post(std::move(work));
        return;
    }
    MainThread::Post([frames, work = std::move(work)]() mutable { PostAfter(frames - 1, std::move(work)); });
}

const InitializationFailureReason kInitReasons[] = {InitializationFailureReason::PurchasingUnavailable,
                                                    InitializationFailureReason::NoProductsAvailable,
                                                    InitializationFailureReason::AppNotKnown};
const PurchaseFailureReason kPurchaseReasons[] = {
    PurchaseFailureReason::PurchasingUnavailable, PurchaseFailureReason::ExistingPurchasePending,
    PurchaseFailureReason::ProductUnavailable,    PurchaseFailureReason::SignatureInvalid,
    PurchaseFailureReason::UserCancelled,         PurchaseFailureReason::PaymentDeclined,
    PurchaseFailureReason::DuplicateTransaction,  PurchaseFailureReason::Unknown};
}  // namespace

bool FakePurchasingModule::ParseInitFailure(const std::string& name, InitializationFailureReason& out) {
    // The out value is written only on a match, so the caller's default survives an unknown name.
    for (auto r : kInitReasons)
        if (name == InitializationFailureReasonName(r)) return out = r, true;
    return false;
}

bool FakePurchasingModule::ParsePurchaseFailure(const std::string& name, PurchaseFailureReason& out) {
    for (auto r : kPurchaseReasons)
        if (name == PurchaseFailureReasonName(r)) return out = r, true;
    return false;
}

void FakePurchasingModule::Answer(std::function<void()> work) const { PostAfter(mDelayFrames, std::move(work)); }

void FakePurchasingModule::SetNextPurchase(Outcome outcome, PurchaseFailureReason reason) {
    mNext = outcome;
    mNextReason = reason;
}

void FakePurchasingModule::SetPrice(const std::string& id, Price price, const std::string& currency) {
    // Kept for the next Initialize, which rebuilds the products; the loop then updates those
    // already listed.
    mPrices[id] = {price, currency};
    for (auto& p : mProducts)
        if (p.definition.id == id) {
            p.metadata.localizedPrice = price;
            p.metadata.isoCurrencyCode = currency;
            p.metadata.localizedPriceString = price.ToString() + " " + currency;
        }
}

void FakePurchasingModule::SetAvailable(const std::string& id, bool available) {
    mAvailable[id] = available;
    for (auto& p : mProducts)
        if (p.definition.id == id) p.availableToPurchase = available;
}

void FakePurchasingModule::Initialize(std::shared_ptr<IStoreListener> listener,
                                      const ConfigurationBuilder& configuration) {
    std::string ids;
    for (const auto& d : configuration.Products()) ids += (ids.empty() ? "" : ",") + d.id;
    mCalls.push_back("Initialize " + ids);
    mListener = std::move(listener);
    if (mInitFailure) {
        // A scripted failure is used once: the reset lets the next Initialize succeed. The product
        // list and mInitialized stay as they were.
        const auto reason = *mInitFailure;
        mInitFailure.reset();
        Answer([this, reason] {
            if (mListener) mListener->OnInitializeFailed(reason);
        });
        return;
    }
    mProducts.clear();
    for (const auto& d : configuration.Products()) {
        Product p;
        p.definition = d;
        // An id that was never set counts as available; testing contains first keeps operator[]
        // from adding it as false.
        p.availableToPurchase = !mAvailable.contains(d.id) || mAvailable[d.id];
        // Prices are in millionths, so 990000 is 0.99, the price of an id with no underscore and
        // no price set.
        Price price{990000};
        std::string currency = "USD";
        if (auto it = mPrices.find(d.id); it != mPrices.end()) {
            price = it->second.first;
            currency = it->second.second;
        } else if (auto cut = d.id.rfind('_'); cut != std::string::npos) {
            Price::Parse(d.id.substr(cut + 1), price);
        }
        p.metadata = {"$" + price.ToString(), d.id, d.id, currency, price};
        if (currency != "USD") p.metadata.localizedPriceString = price.ToString() + " " + currency;
        mProducts.push_back(std::move(p));
    }
    Answer([this] {
        mInitialized = true;
        if (mListener) mListener->OnInitialized(*this, *this);
    });
}

const Product* FakePurchasingModule::WithID(const std::string& id) const {
    // The pointer leads into mProducts and dies when a later Initialize clears the list; copy the
    // product to keep it longer.
    for (const auto& p : mProducts)
        if (p.definition.id == id) return &p;
    return nullptr;
}

std::vector<Product> FakePurchasingModule::All() const { return mProducts; }

std::string FakePurchasingModule::MakeReceipt(const Product& product, bool fakeStore) {
    // The counter goes up first, so the first receipt is GPA.0000-1001. Both receipt kinds share
    // it and Initialize does not reset it, so ids do not repeat when the store is started again.
    ++mTransactions;
    const std::string transaction = "GPA.0000-" + std::to_string(1000 + mTransactions);
    nlohmann::json receipt;
    receipt["Store"] = fakeStore ? "fake" : "GooglePlay";
    receipt["TransactionID"] = transaction;
    if (fakeStore) {
        receipt["Payload"] = "ThisIsFakeReceiptData";
    } else {
        nlohmann::json data = {{"orderId", transaction},
                               {"packageName", "com.vantorel.trainer"},
                               {"productId", product.definition.storeSpecificId},
                               {"purchaseTime", 1767225600000LL + mTransactions},
                               {"purchaseState", 0},
                               {"purchaseToken", "token-" + std::to_string(mTransactions)}};
        // The purchase data is dumped to text inside the payload, which is dumped again inside the
        // receipt: a reader must parse three times to reach productId.
        nlohmann::json payload = {{"json", data.dump()}, {"signature", "c2lnbmF0dXJl" + std::to_string(mTransactions)}};
        receipt["Payload"] = payload.dump();
    }
    return receipt.dump();
}

void FakePurchasingModule::InitiatePurchase(const Product& product) {
    const std::string id = product.definition.id;
    mCalls.push_back("InitiatePurchase " + id);
    const Outcome outcome = mNext;
    const PurchaseFailureReason reason = mNextReason;
    // The outcome is used up even if the product turns out to be unknown or unavailable; later
    // purchases fall back to mDefault.
    mNext = mDefault;
    Product* p = nullptr;
    for (auto& candidate : mProducts)
        if (candidate.definition.id == id) p = &candidate;
    if (!p) {
        Product unknown = product;
        Answer([this, unknown] {
            if (mListener) mListener->OnPurchaseFailed(unknown, PurchaseFailureReason::ProductUnavailable);
        });
        return;
    }
    if (outcome == Outcome::Fail || !p->availableToPurchase) {
        // A scripted failure keeps its own reason even for an unavailable product;
        // ProductUnavailable is used only when another outcome meets one.
        const auto why = outcome == Outcome::Fail ? reason : PurchaseFailureReason::ProductUnavailable;
        const Product copy = *p;
        Answer([this, copy, why] {
            if (mListener) mListener->OnPurchaseFailed(copy, why);
        });
        return;
    }
    p->hasReceipt = true;
    p->receipt = MakeReceipt(*p, outcome == Outcome::FakeStore);
    // Must follow MakeReceipt, which raised mTransactions: both then give the same id, such as
    // GPA.0000-1001.
    p->transactionID = "GPA.0000-" + std::to_string(1000 + mTransactions);
    // The copy freezes this receipt and id, because another purchase of the same product
    // overwrites them in mProducts, perhaps before this one is delivered.
    const Product bought = *p;
    if (outcome == Outcome::Pending) {
        // Waiting on the store (a payment to approve): nothing arrives until released.
        mPending.push_back(bought);
        return;
    }
    Answer([this, bought] { Deliver(bought); });
}

void FakePurchasingModule::Deliver(const Product& bought) {
    if (!mListener) return;
    mLastDelivered = bought;
    const auto result = mListener->ProcessPurchase(PurchaseEventArgs{bought});
    // Logged after the listener returns, so a ConfirmPendingPurchase it makes inside
    // ProcessPurchase comes before this entry.
    mCalls.push_back(std::string("ProcessPurchase ") + bought.definition.id + " -> " +
                     (result == PurchaseProcessingResult::Complete ? "Complete" : "Pending"));
}

int FakePurchasingModule::ReleasePending() {
    // The list is emptied before anything is delivered, so a purchase put on hold during a
    // delivery waits for the next release. The count returned is of queued answers, not finished
    // ones.
    const std::vector<Product> released = std::move(mPending);
    mPending.clear();
    for (const Product& bought : released) Answer([this, bought] { Deliver(bought); });
    return static_cast<int>(released.size());
}

bool FakePurchasingModule::Redeliver() {
    if (!mLastDelivered) return false;
    const Product again = *mLastDelivered;
    Answer([this, again] { Deliver(again); });
    return true;
}

void FakePurchasingModule::ConfirmPendingPurchase(const Product& product) {
    // Confirming is only logged: mLastDelivered stays, so Redeliver still works afterwards.
    mCalls.push_back("ConfirmPendingPurchase " + product.definition.id);
}

void FakePurchasingModule::RestoreTransactions(std::function<void(bool)> onDone) {
    mCalls.push_back("RestoreTransactions");
    const bool result = mRestoreResult;
    Answer([onDone = std::move(onDone), result] {
        if (onDone) onDone(result);
    });
}

std::string FakePurchasingModule::Script(const std::vector<std::string>& args, std::ostream& out) {
    // An empty result means success, other text is the error to show. A known word in a wrong
    // form, such as "init ok now", matches no inner test and falls to the last return; n is 3
    // there because it counts the sub-command, so 2 arguments are reported.
    if (args.empty()) return "missing a sub-command";
    const std::string& what = args[0];
    const size_t n = args.size();
    if (what == "init" && n >= 2) {
        if (args[1] == "ok" && n == 2) return SetInitializationFailure(std::nullopt), std::string{};
        if (args[1] == "fail" && n <= 3) {
            InitializationFailureReason r = InitializationFailureReason::PurchasingUnavailable;
            if (n == 3 && !ParseInitFailure(args[2], r)) return "unknown initialisation failure \"" + args[2] + "\"";
            SetInitializationFailure(r);
            return {};
        }
    } else if (what == "delay" && n == 2) {
        long long frames = 0;
        // The upper bound also makes the cast to int lossless.
        if (!ScriptServices::ParseInt(args[1], frames) || frames < 0 || frames > 100000)
            return "delay wants a number of frames";
        SetDelayFrames(static_cast<int>(frames));
        return {};
    } else if (what == "next" && n >= 2) {
        if (args[1] == "success" && n == 2) return SetNextPurchase(Outcome::Success), std::string{};
        if (args[1] == "fake" && n == 2) return SetNextPurchase(Outcome::FakeStore), std::string{};
        if (args[1] == "pending" && n == 2) return SetNextPurchase(Outcome::Pending), std::string{};
        if (args[1] == "fail" && n <= 3) {
            PurchaseFailureReason r = PurchaseFailureReason::UserCancelled;
            // The reason starts as the one used when none is named; a bad name returns before
            // anything is set.
            if (n == 3 && !ParsePurchaseFailure(args[2], r)) return "unknown purchase failure \"" + args[2] + "\"";
            SetNextPurchase(Outcome::Fail, r);
            return {};
        }
    } else if (what == "price" && (n == 3 || n == 4)) {
        Price price;
        if (!Price::Parse(args[2], price) || price.micros < 0) return "bad price \"" + args[2] + "\"";
        SetPrice(args[1], price, n == 4 ? args[3] : "USD");
        return {};
    } else if (what == "available" && n == 3) {
        bool on = false;
        if (!ScriptServices::ParseBool(args[2], on)) return "available wants on or off";
        SetAvailable(args[1], on);
        return {};
    } else if (what == "apple" && n == 2) {
        bool on = false;
        if (!ScriptServices::ParseBool(args[1], on)) return "apple wants on or off";
        SetApple(on);
        return {};
    } else if (what == "restore" && n == 2) {
        bool result = false;
        if (!ScriptServices::ParseBool(args[1], result)) return "restore wants true or false";
        SetRestoreResult(result);
        return {};
    } else if (what == "release" && n == 1) {
        if (ReleasePending() == 0) return "no purchase is pending";
        return {};
    } else if (what == "redeliver" && n == 1) {
        if (!Redeliver()) return "no purchase was delivered yet";
        return {};
    } else if (what == "calls" && n == 1) {
        for (const auto& c : mCalls) out << "purchasing\t" << c << "\n";
        return {};
    }
    return "cannot read \"" + what + "\" with " + std::to_string(n - 1) + " argument(s)";
}

void FakePurchasingModule::RegisterScriptHandler() {
    // The handler captures this, so the module must live as long as the command can be called.
    ScriptServices::Register(
        "purchasing",
        "init ok|fail [REASON] | delay FRAMES | next success|fake|pending|fail [REASON] | price ID PRICE [CURRENCY] | "
        "available ID on|off | apple on|off | restore true|false | release | redeliver | calls",
        [this](const std::vector<std::string>& args, std::ostream& out) { return Script(args, out); });
}

}  // namespace engine
