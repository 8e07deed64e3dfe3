#include "store/StoreLayout.h"

#include <string>

#include "platform/EventSystem.h"
#include "platform/Layout.h"
#include "platform/SceneManager.h"
#include "player/Consts.h"
#include "screens/GenericAlert.h"
#include "screens/Theme.h"
#include "store/Purchaser.h"
#include "store/StoreController.h"

using engine::Bind;
using engine::Color;
using engine::Layout;
using engine::TextAlign;

namespace {

struct Row {
    const char* name;
    const char* productId;
    const char* price;
    const char* was;  // the count before the promotion
};
constexpr Row kRows[] = {
    {"MINI", "mini_2.99", "$2.99", "550 Coins"},
    {"STANDARD", "standard_4.99", "$4.99", "1,000 Coins"},
    {"ADVANCE", "advance_9.99", "$9.99", "2,250 Coins"},
    {"GOLD", "gold_49.99", "$49.99", "12,550 Coins"},
};

GenericAlert& BuildAlert(Layout& parent) {
    // Wide enough for "...the purchase of 25100 Coins." on one line.
    return GenericAlert::AddFramedTo(parent, "OnBuyFinishedAlert", 640, 24);
}

// The store's content inside a box of 1000 x 600.
void BuildContent(Layout& box, StoreController& store, Purchaser& purchaser) {
    store.mPurchaser = &purchaser;
    box.AddText("Title", {0, 16, 1000, 50}, "COIN STORE", Theme::Label(44, Theme::GoldTable, TextAlign::Center, true));
    store.mMoreCoinsTitle = &box.AddText("MoreCoinsTitle", {0, 70, 1000, 40}, "",
                                         Theme::Label(32, Color::RGB(255, 96, 96), TextAlign::Center, true));
    // Caption and countdown meet left of the middle, so the pair of them is centred.
    box.AddText("OfferCaption", {206, 112, 300, 30}, "Offer ends in",
                Theme::Label(22, Color::RGB(200, 220, 205), TextAlign::Right));
    store.mTimeText =
        &box.AddText("TimeText", {516, 112, 200, 30}, "", Theme::Label(24, Color::White(), TextAlign::Left, true));

    engine::Text** now[] = {&store.mItem1NowText, &store.mItem2NowText, &store.mItem3NowText, &store.mItem4NowText};
    engine::Text** was[] = {&store.mItem1WasText, &store.mItem2WasText, &store.mItem3WasWasText,
                            &store.mItem4WasWasText};
    const char* wasNames[] = {"Item1WasText", "Item2WasText", "Item3WasWasText", "Item4WasWasText"};
    for (int i = 0; i < 4; ++i) {
        const Row& row = kRows[i];
        const float x = 40 + static_cast<float>(i) * 235;
        Layout card = box.AddPanel("Package" + std::to_string(i + 1), {x, 160, 215, 290}, Color::White());
        card.Object().GetComponent<engine::Image>()->sprite =
            Theme::Frame("PackageCard", Color::RGB(20, 40, 110), Theme::GoldTable);
        card.AddText("Name", {0, 14, 215, 34}, row.name, Theme::Label(28, Theme::GoldTable, TextAlign::Center, true));
        *was[i] = &card.AddText(wasNames[i], {0, 64, 215, 28}, std::string("was ") + row.was,
                                Theme::Label(20, Color::RGB(170, 180, 210)));
        *now[i] = &card.AddText("Item" + std::to_string(i + 1) + "NowText", {0, 100, 215, 70}, "",
                                Theme::Label(27, Color::White(), TextAlign::Center, true));
        const std::string id = row.productId;
        card.AddButton(
            "BuyConsumable_" + id, {25, 200, 165, 64}, row.price, [&purchaser, id] { purchaser.BuyConsumable(id); },
            Theme::FramedGoldButton(30));
    }

    // Free coins, on their cooldown.
    auto& free = box.AddButton("WatchAdButton", {300, 470, 400, 100}, "", Bind(&store, &StoreController::FreeRefill),
                               Theme::FramedGreenButton(22));
    store.mWatchAdButton = &free;
    free.Label()->gameObject().SetName("FreeCoinsCaption");
    free.Label()->SetText("");
    Layout lines(free.gameObject());
    store.mAdFreeCoinsLine1 = &lines.AddText("AdFreeCoinsLine1", {0, 6, 400, 26}, "", Theme::Label(20, Color::White()));
    store.mAdFreeCoinsLine2 = &lines.AddText("AdFreeCoinsLine2", {0, 14, 400, 40}, "",
                                             Theme::Label(32, Theme::GoldTable, TextAlign::Center, true));
    store.mAdFreeCoinsLine3 = &lines.AddText("AdFreeCoinsLine3", {0, 54, 400, 30}, "",
                                             Theme::Label(24, Color::White(), TextAlign::Center, true));
    // Covers the whole button, rounded corners included.
    auto& wait = lines.AddImage("TimeToWatchAdAgain", {0, 0, 400, 100},
                                Theme::Frame("CooldownCover", Color::RGB(6, 24, 16), Color::RGB(90, 110, 90)));
    store.TimeToWatchAdAgain = &wait;
    Layout(wait.gameObject())
        .AddText("CooldownText", {0, 30, 400, 40}, "", Theme::Label(34, Color::White(), TextAlign::Center, true));
    wait.gameObject().SetActive(false);
}

}  // namespace

void BuildStoreLayout(engine::GameObject& canvas) {
    Layout ui(canvas);
    auto& store = canvas.AddComponent<StoreController>();
    engine::Sprite felt;
    felt.name = "Felt";
    felt.path = "table/felt.png";
    felt.fill = Theme::FeltTable;
    ui.AddImage("Background", {0, 0, 1280, 720}, std::make_shared<const engine::Sprite>(felt));
    auto& purchaser = ui.AddChild("Purchaser", {}).AddComponent<Purchaser>();
    Layout box = ui.AddPanel("StoreBox", {140, 70, 1000, 600}, Color::White());
    box.Object().GetComponent<engine::Image>()->sprite =
        Theme::Frame("StoreFrame", Theme::FeltDarkTable, Theme::GoldTable);
    BuildContent(box, store, purchaser);
    store.mBackButton = &ui.AddButton(
        "BackButton", {14, 10, 130, 44}, "\u25C0 BACK", [&store] { store.OnBackClicked(); },
        Theme::FramedGreenButton(20));
    store.mOnBuyFinishedAlert = &BuildAlert(ui);
    Theme::UsePictures(canvas);
    // In TV mode the screen opens on the first package.
    if (auto* events = engine::EventSystem::Current())
        if (auto* first = box.Object().FindChild("BuyConsumable_mini_2.99")) events->SetFirstSelectedGameObject(first);
    purchaser.OnPurchaseComplited.AddListener(
        [&store](const PlimIAP* iap, bool ok) { store.ShowPurchaseComplitedAlert(iap, ok); });
    purchaser.OnStoreNotReady.AddListener([&store] { store.ShowStoreNotReady(); });
    purchaser.mAlertOnInitializeFailure = true;
}

StoreController& BuildStorePanel(Layout& parent, Purchaser& purchaser) {
    Layout panel = Theme::PopupDimmer(parent, "Store");
    auto& store = panel.Object().AddComponent<StoreController>();
    Layout box = panel.AddPanel("StoreBox", {140, 60, 1000, 600}, Color::White());
    box.Object().GetComponent<engine::Image>()->sprite =
        Theme::Frame("StoreFrame", Theme::FeltDarkTable, Theme::GoldTable);
    BuildContent(box, store, purchaser);
    // The panel closes instead of leaving; the close button is also where focus
    // returns after the store's alerts.
    store.mBackButton = &box.AddButton("Hide", {900, 14, 86, 44}, "\u2715", Bind(&store, &StoreController::Hide),
                                       Theme::FramedGreyButton(24));
    panel.Object().SetActive(false);
    store.mOnBuyFinishedAlert = &BuildAlert(parent);
    return store;
}
