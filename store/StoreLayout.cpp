/*
 * Builds the store's widgets in code, either as a full screen or as a hidden panel of the table,
 * both through BuildContent so that packages, texts and refill button stay the same. BuildContent
 * leaves pointers to the changing texts in the StoreController, which fills them once it starts. A
 * package button calls the purchaser directly, and the results come back as the purchaser's
 * events. The two builders add the back button and the alert themselves, because these differ in
 * place and action.
 */
#include "store/StoreLayout.h"

#include <cctype>
#include <iterator>
#include <string>

#include "contract/RemoteValues.h"

#include "platform/EventSystem.h"
#include "platform/Layout.h"
#include "platform/SceneManager.h"
#include "player/Consts.h"
#include "player/TextFormat.h"
#include "screens/GenericAlert.h"
#include "screens/Theme.h"
#include "store/Purchaser.h"
#include "store/StoreController.h"

using engine::Bind;
using engine::Color;
using engine::Layout;
using engine::TextAlign;

namespace {

// The price shown on each package's button, in the catalogue's order.
constexpr const char* kPrices[] = {"$2.99", "$4.99", "$9.99", "$49.99"};
// Prices are matched to packages by index, so a package added to the catalogue without its price
// stops the build.
static_assert(std::size(kPrices) == std::size(server::kCoinPackages));

std::string Upper(std::string text) {
    // std::toupper is undefined for negative values other than EOF, hence the cast to unsigned
    // char.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

GenericAlert& BuildAlert(Layout& parent) {
    // Wide enough for "...the purchase of 25100 Coins." on one line.
    return GenericAlert::AddFramedTo(parent, "OnBuyFinishedAlert", 640, 24);
}

// The store's content inside a box of 1000 x 600; upright, of 680 x 980 with
// the packages two by two.
void BuildContent(Layout& box, StoreController& store, Purchaser& purchaser) {
    // The package buttons refer to the purchaser and the refill button to the store, so both must
    // live as long as the buttons can be pressed.
    store.mPurchaser = &purchaser;
    const bool tall = box.Portrait();
    const float width = tall ? 680 : 1000;
    box.AddText("Title", {0, 16, width, 50}, "COIN STORE", Theme::Label(44, Theme::GoldTable, TextAlign::Center, true));
    store.mMoreCoinsTitle = &box.AddText("MoreCoinsTitle", {0, 70, width, 40}, "",
                                         Theme::Label(32, Color::RGB(255, 96, 96), TextAlign::Center, true));
    // Caption and countdown meet left of the middle, so the pair of them is centred.
    box.AddText("OfferCaption", box.Pick({206, 112, 300, 30}, {40, 114, 300, 34}), "Offer ends in",
                Theme::Label(tall ? 23 : 22, Color::RGB(200, 220, 205), TextAlign::Right));
    store.mTimeText = &box.AddText("TimeText", box.Pick({516, 112, 200, 30}, {350, 114, 220, 34}), "",
                                   Theme::Label(24, Color::White(), TextAlign::Left, true));

    // Addresses of the store's own fields, so that the loop can set them by index. The Now texts
    // stay empty until StoreController::Start, while the Was texts get their final content here.
    engine::Text** now[] = {&store.mItem1NowText, &store.mItem2NowText, &store.mItem3NowText, &store.mItem4NowText};
    engine::Text** was[] = {&store.mItem1WasText, &store.mItem2WasText, &store.mItem3WasWasText,
                            &store.mItem4WasWasText};
    const char* wasNames[] = {"Item1WasText", "Item2WasText", "Item3WasWasText", "Item4WasWasText"};
    // Four is fixed by the text fields above: a fifth package needs two more fields in
    // StoreController and a line in its Start, besides a price.
    for (int i = 0; i < 4; ++i) {
        const server::CoinPackage& package = server::kCoinPackages[i];
        // In the wide layout cards of 215 stand 235 apart, so the gaps are 20 and the last card
        // runs from 745 to 960, leaving 40 at both sides. Upright, i % 2 is the column and i / 2
        // the row: the fourth card starts at 350, 490 and ends at 790, clear of the refill button
        // at 820.
        const float x = 40 + static_cast<float>(i) * 235;
        const engine::Rect at = box.Pick({x, 160, 215, 290}, {30 + static_cast<float>(i % 2) * 320,
                                                              170 + static_cast<float>(i / 2) * 320, 300, 300});
        Layout card = box.AddPanel("Package" + std::to_string(i + 1), at, Color::White());
        card.Object().GetComponent<engine::Image>()->sprite =
            Theme::Frame("PackageCard", Color::RGB(20, 40, 110), Theme::GoldTable);
        card.AddText("Name", {0, 14, at.w, 34}, Upper(package.Name), Theme::Label(28, Theme::GoldTable, TextAlign::Center, true));
        *was[i] = &card.AddText(wasNames[i], {0, 64, at.w, tall ? 30.0f : 28.0f}, "was " + TextFormat::Grouped(package.BaseCoins) + " Coins",
                                Theme::Label(tall ? 23 : 20, Color::RGB(170, 180, 210)));
        *now[i] = &card.AddText("Item" + std::to_string(i + 1) + "NowText", {0, 100, at.w, 70}, "",
                                Theme::Label(27, Color::White(), TextAlign::Center, true));
        // The button's action keeps its own copy of the id, since it runs long after this loop.
        // The id is also part of the button's name, by which BuildStoreLayout finds the first
        // package.
        const std::string id = package.ProductId;
        card.AddButton(
            "BuyConsumable_" + id, card.Pick({25, 200, 165, 64}, {60, 200, 180, 70}), kPrices[i],
            [&purchaser, id] { purchaser.BuyConsumable(id); }, Theme::FramedGoldButton(30));
    }

    // Free coins, on their cooldown.
    auto& free = box.AddButton("WatchAdButton", box.Pick({300, 470, 400, 100}, {90, 820, 500, 130}), "",
                               Bind(&store, &StoreController::FreeRefill), Theme::FramedGreenButton(tall ? 23 : 22));
    store.mWatchAdButton = &free;
    // The button's own label stays empty; the three lines and the cover below are laid over the
    // button instead.
    free.Label()->gameObject().SetName("FreeCoinsCaption");
    free.Label()->SetText("");
    Layout lines(free.gameObject());
    // Must equal the size given to the button above, since the lines and the cover are placed
    // inside it.
    const float w = tall ? 500 : 400, h = tall ? 130 : 100;
    // In the wide layout this line spans 6 to 32 and the next one starts at 14, so they stay apart
    // only while StoreController leaves this one empty.
    store.mAdFreeCoinsLine1 = &lines.AddText("AdFreeCoinsLine1", tall ? engine::Rect{0, 8, w, 30} : engine::Rect{0, 6, w, 26},
                                             "", Theme::Label(tall ? 23 : 20, Color::White()));
    store.mAdFreeCoinsLine2 = &lines.AddText("AdFreeCoinsLine2", tall ? engine::Rect{0, 38, w, 44} : engine::Rect{0, 14, w, 40},
                                             "", Theme::Label(32, Theme::GoldTable, TextAlign::Center, true));
    store.mAdFreeCoinsLine3 = &lines.AddText("AdFreeCoinsLine3", tall ? engine::Rect{0, 86, w, 34} : engine::Rect{0, 54, w, 30},
                                             "", Theme::Label(24, Color::White(), TextAlign::Center, true));
    // Covers the whole button, rounded corners included.
    auto& wait = lines.AddImage("TimeToWatchAdAgain", {0, 0, w, h},
                                Theme::Frame("CooldownCover", Color::RGB(6, 24, 16), Color::RGB(90, 110, 90)));
    store.TimeToWatchAdAgain = &wait;
    // The only text under the cover, which lets UpdateFreeCoinsButton find it without a pointer of
    // its own.
    Layout(wait.gameObject())
        .AddText("CooldownText", {0, (h - 40) / 2, w, 40}, "", Theme::Label(34, Color::White(), TextAlign::Center, true));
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
    ui.AddImage("Background", {0, 0, ui.CanvasSize().x, ui.CanvasSize().y}, std::make_shared<const engine::Sprite>(felt));
    auto& purchaser = ui.AddChild("Purchaser", {}).AddComponent<Purchaser>();
    Layout box = ui.AddPanel("StoreBox", ui.Pick({140, 70, 1000, 600}, {20, 90, 680, 980}), Color::White());
    box.Object().GetComponent<engine::Image>()->sprite =
        Theme::Frame("StoreFrame", Theme::FeltDarkTable, Theme::GoldTable);
    BuildContent(box, store, purchaser);
    store.mBackButton = &ui.AddButton(
        "BackButton", ui.Pick({14, 10, 130, 44}, {14, 18, 160, 56}), "\u25C0 BACK", [&store] { store.OnBackClicked(); },
        Theme::FramedGreenButton(ui.Portrait() ? 23 : 20));
    store.mOnBuyFinishedAlert = &BuildAlert(ui);
    Theme::UsePictures(canvas);
    // In TV mode the screen opens on the first package.
    if (auto* events = engine::EventSystem::Current())
        if (auto* first = box.Object().FindChild("BuyConsumable_mini_2.99")) events->SetFirstSelectedGameObject(first);
    // The handlers show the alert through the store, so its alert and back button are set before
    // they are connected.
    purchaser.OnPurchaseComplited.AddListener(
        [&store](const PlimIAP* iap, bool ok) { store.ShowPurchaseComplitedAlert(iap, ok); });
    purchaser.OnStoreNotReady.AddListener([&store] { store.ShowStoreNotReady(); });
    purchaser.mAlertOnInitializeFailure = true;
}

// Adds no listeners to the purchaser and leaves its initialisation failure setting alone, so
// connecting purchase results to this store is up to the caller. The panel stays hidden until
// StoreController::Show.
StoreController& BuildStorePanel(Layout& parent, Purchaser& purchaser) {
    Layout panel = Theme::PopupDimmer(parent, "Store");
    auto& store = panel.Object().AddComponent<StoreController>();
    Layout box = panel.AddPanel("StoreBox", panel.Pick({140, 60, 1000, 600}, {20, 110, 680, 980}), Color::White());
    box.Object().GetComponent<engine::Image>()->sprite =
        Theme::Frame("StoreFrame", Theme::FeltDarkTable, Theme::GoldTable);
    BuildContent(box, store, purchaser);
    // The panel closes instead of leaving; the close button is also where focus
    // returns after the store's alerts.
    store.mBackButton = &box.AddButton("Hide", box.Pick({900, 14, 86, 44}, {578, 14, 86, 52}), "\u2715",
                                       Bind(&store, &StoreController::Hide),
                                       Theme::FramedGreyButton(24));
    panel.Object().SetActive(false);
    // Placed under the parent rather than the panel, so hiding the panel does not hide an alert
    // with it.
    store.mOnBuyFinishedAlert = &BuildAlert(parent);
    return store;
}
