/*
 * Runs one simulated purchase at a time, from a popup drawn over the active scene to a posted
 * listener callback. Initialize must come first: it stores the listener and builds the product
 * list that later lookups point into. InitiatePurchase records the product id in mAsking and shows
 * the popup; Confirm or Cancel then clears that id, closes the popup and posts the result. A
 * non-empty mAsking is the whole pending state, so the first answer wins and a later one does
 * nothing.
 */
#include "platform/services/TestStorePurchasing.h"

#include <chrono>
#include <random>

#include <nlohmann/json.hpp>

#include "platform/Layout.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Scene.h"
#include "platform/SceneManager.h"

namespace engine {
namespace {

// Closes the popup's purchase as cancelled when the screen under it goes away.
class TestStorePopup : public Component {
public:
    // Weak because the popup lives in the scene and must not keep the store alive; once the store
    // is gone, OnDestroy does nothing.
    std::weak_ptr<TestStorePurchasing> store;
    void OnDestroy() override {
        if (auto s = store.lock()) s->OnPopupDestroyed();
    }
    // Made at the purchase, not by the screen's layout: it follows the canvas itself.
    void OnOrientationChanged() override {
        // The box keeps its size and is centred again: 500 by 320 on a 1280 by 720 canvas goes to
        // (390, 200).
        const Vector2 canvas = Layout(gameObject()).CanvasSize();
        gameObject().SetRect({0, 0, canvas.x, canvas.y});
        if (GameObject* box = gameObject().Find("Box")) {
            const Rect r = box->GetRect();
            box->SetPosition((canvas.x - r.w) / 2, (canvas.y - r.h) / 2);
        }
    }
};

std::string RandomToken() {
    static std::mt19937_64 rng{std::random_device{}()};
    static const char* digits = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    // The 36 must equal the length of digits: 26 letters and 10 numerals.
    for (int i = 0; i < 24; ++i) out += digits[rng() % 36];
    return out;
}

}  // namespace

// A non-null signer is what selects Google Play receipts; with a null one MakeReceipt uses the
// fake form.
TestStorePurchasing::TestStorePurchasing(std::unique_ptr<ReceiptSigner> signer, std::string packageName)
    : mSigner(std::move(signer)), mPackageName(std::move(packageName)) {}

void TestStorePurchasing::Initialize(std::shared_ptr<IStoreListener> listener,
                                     const ConfigurationBuilder& configuration) {
    mListener = std::move(listener);
    // Rebuilding the list invalidates the pointers that WithID and Find gave out earlier.
    mProducts.clear();
    for (const auto& definition : configuration.Products()) {
        Product p;
        p.definition = definition;
        p.availableToPurchase = true;
        p.metadata.isoCurrencyCode = "USD";
        // The last underscore counts, so "coin_pack_4.99" is priced from "4.99". An id without
        // one, or with a tail that Price::Parse refuses, stays in the list but is marked
        // unavailable.
        const auto cut = definition.id.rfind('_');
        Price price;
        if (cut != std::string::npos && Price::Parse(definition.id.substr(cut + 1), price)) {
            p.metadata.localizedPrice = price;
            p.metadata.localizedPriceString = "$" + price.ToString();
        } else {
            p.availableToPurchase = false;  // no price, nothing to sell
        }
        p.metadata.localizedTitle = definition.id;
        mProducts.push_back(p);
    }
    // This needs a shared_ptr to own the store; otherwise the weak pointer is empty and
    // OnInitialized is not called. The store is passed twice, as controller and as extension
    // provider.
    auto self = weak_from_this();
    MainThread::Post([self] {
        if (auto s = self.lock(); s && s->mListener) s->mListener->OnInitialized(*s, *s);
    });
}

const Product* TestStorePurchasing::WithID(const std::string& id) const {
    for (const auto& p : mProducts)
        if (p.definition.id == id) return &p;
    return nullptr;
}

// Gives write access, unlike WithID, so that Confirm can put the receipt into the stored product.
Product* TestStorePurchasing::Find(const std::string& id) {
    for (auto& p : mProducts)
        if (p.definition.id == id) return &p;
    return nullptr;
}

void TestStorePurchasing::InitiatePurchase(const Product& product) {
    const std::string id = product.definition.id;
    Product* p = Find(id);
    // An unknown id, or a call before Initialize, ends here without a callback.
    if (p == nullptr || !mListener) return;
    if (IsAsking()) {
        // Copied because p points into mProducts, which another Initialize may rebuild before the
        // posted job runs. The purchase already pending and its popup stay as they are.
        const Product failed = *p;
        MainThread::Post([listener = mListener, failed] {
            listener->OnPurchaseFailed(failed, PurchaseFailureReason::ExistingPurchasePending);
        });
        return;
    }
    // Set before ShowPopup: with no active scene that calls Cancel, which reports the failure only
    // while an id is pending.
    mAsking = id;
    ShowPopup(*p);
}

void TestStorePurchasing::ShowPopup(const Product& product) {
    Scene* scene = SceneManager::GetActiveScene();
    if (scene == nullptr) {
        Cancel();
        return;
    }
    Layout root(scene->Root());
    const Vector2 canvas = root.CanvasSize();
    Layout dim = root.AddPanel(kPopupName, {0, 0, canvas.x, canvas.y}, Color::RGB(0, 0, 0, 170));
    dim.Object().AddComponent<TestStorePopup>().store = weak_from_this();
    Layout box = dim.AddPanel("Box", {(canvas.x - 500) / 2, (canvas.y - 320) / 2, 500, 320}, Color::White());
    box.Object().GetComponent<Image>()->sprite =
        MakeSprite("TestStoreBox", Color::RGB(245, 245, 250), "", Color::Black(), Color::RGB(40, 90, 200));
    const TextStyle title{
        .fontSize = 30, .color = Color::RGB(20, 40, 110), .alignment = TextAlign::Center, .bold = true};
    // Upright, a phone's screen: larger small print, on up to three lines.
    const bool tall = box.Portrait();
    const TextStyle body{
        .fontSize = tall ? 23 : 22, .color = Color::RGB(30, 30, 40), .alignment = TextAlign::Center, .bold = false};
    box.AddText("Title", {0, 18, 500, 40}, "Test store", title);
    box.AddText("Product", {20, 70, 460, 34}, product.definition.id,
                {.fontSize = 26, .color = Color::Black(), .alignment = TextAlign::Center, .bold = true});
    box.AddText("Price", {20, 108, 460, 34}, product.metadata.localizedPriceString, body);
    // Both layouts must end above the buttons at y 230: 140 + 86 = 226 upright, 146 + 60 = 206
    // otherwise.
    box.AddText("Note", tall ? Rect{10, 140, 480, 86} : Rect{20, 146, 460, 60},
                std::string(mSigner ? "Google Play receipt signed with the development key."
                                    : "Test purchase: no money is charged.") +
                    "\nConfirm the purchase?",
                {.fontSize = tall ? 23 : 18, .color = Color::RGB(90, 90, 100), .alignment = TextAlign::Center, .bold = false});
    ButtonStyle confirm;
    confirm.background = Color::RGB(40, 150, 80);
    confirm.label = {.fontSize = 24, .color = Color::White(), .alignment = TextAlign::Center, .bold = true};
    ButtonStyle cancel;
    cancel.background = Color::RGB(200, 200, 205);
    cancel.label = {.fontSize = 24, .color = Color::Black(), .alignment = TextAlign::Center, .bold = true};
    auto weak = weak_from_this();
    Button& yes = box.AddButton(
        kConfirmName, {40, 230, 200, 60}, "CONFIRM",
        [weak] {
            if (auto s = weak.lock()) s->Confirm();
        },
        confirm);
    box.AddButton(
        kCancelName, {260, 230, 200, 60}, "CANCEL",
        [weak] {
            if (auto s = weak.lock()) s->Cancel();
        },
        cancel);
    mPopup = &dim.Object();
    yes.Select();
}

void TestStorePurchasing::OnPopupDestroyed() {
    // Cleared first, so that the ClosePopup inside Cancel does not call Destroy on a popup already
    // being destroyed.
    mPopup = nullptr;
    Cancel();
}

void TestStorePurchasing::ClosePopup() {
    // The member is emptied before Destroy, so an OnDestroy that re-enters from there finds no
    // popup to close and, as both answers have already cleared mAsking, no purchase to cancel.
    GameObject* popup = mPopup;
    mPopup = nullptr;
    if (popup != nullptr && !popup->IsDestroyed()) Destroy(*popup);
}

std::string TestStorePurchasing::MakeReceipt(const Product& product) {
    ++mTransactions;
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // The counter separates two receipts made in the same millisecond; the time separates stores
    // whose counters both start at zero.
    const std::string transaction = "GPA.TEST-" + std::to_string(now) + "-" + std::to_string(mTransactions);
    nlohmann::json receipt;
    receipt["TransactionID"] = transaction;
    if (!mSigner) {
        receipt["Store"] = "fake";
        receipt["Payload"] = "ThisIsFakeReceiptData";
        return receipt.dump();
    }
    const nlohmann::json data = {
        {"orderId", transaction}, {"packageName", mPackageName}, {"productId", product.definition.storeSpecificId},
        {"purchaseTime", now},    {"purchaseState", 0},          {"purchaseToken", RandomToken()}};
    // Serialized once, because the signature covers these exact bytes: the same string is signed
    // and then embedded in the payload as text, not as a nested object.
    const std::string json = data.dump();
    const auto signature = mSigner->Sign(json);
    // A failed signing does not stop the purchase: the receipt goes out with an empty signature.
    if (!signature) Log::Error("Test store: signing the purchase data failed");
    const nlohmann::json payload = {{"json", json}, {"signature", signature.value_or("")}};
    receipt["Store"] = "GooglePlay";
    receipt["Payload"] = payload.dump();
    return receipt.dump();
}

void TestStorePurchasing::Confirm() {
    if (!IsAsking()) return;
    // Looked up before mAsking is cleared, since the id is kept there. It is null if a later
    // Initialize dropped the product; the popup then closes without a callback.
    Product* p = Find(mAsking);
    mAsking.clear();
    ClosePopup();
    if (p == nullptr) return;
    p->receipt = MakeReceipt(*p);
    p->hasReceipt = true;
    // Must follow MakeReceipt, which raises the counter: the first purchase gets "test-1", and its
    // receipt's transaction also ends in "-1".
    p->transactionID = "test-" + std::to_string(mTransactions);
    const Product bought = *p;
    MainThread::Post([listener = mListener, bought] { listener->ProcessPurchase(PurchaseEventArgs{bought}); });
}

// Reached from the button, from the popup's destruction and from ShowPopup when there is no scene.
void TestStorePurchasing::Cancel() {
    if (!IsAsking()) return;
    Product* p = Find(mAsking);
    mAsking.clear();
    ClosePopup();
    if (p == nullptr) return;
    const Product failed = *p;
    MainThread::Post(
        [listener = mListener, failed] { listener->OnPurchaseFailed(failed, PurchaseFailureReason::UserCancelled); });
}

}  // namespace engine
