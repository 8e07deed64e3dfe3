/*
 * Offers the micro package when credit runs out. Show fills the buy button from the remote
 * configuration, and BuyMicro passes the same configured sku to the purchaser. Once a purchase is
 * credited, the purchaser calls the two-argument Hide, which lets the showing screen refresh
 * before the popup closes.
 */
#include "store/OutOfCoinsPopup.h"

#include <vector>

#include "decimal/Decimal.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "player/AnalyticsEngine.h"
#include "player/Consts.h"
#include "player/Encodings.h"
#include "player/MyRemoteConfig.h"
#include "player/TextFormat.h"
#include "screens/Theme.h"
#include "store/Purchaser.h"

// Splits at every underscore and parses the second piece: "micro_0.99" becomes "micro" and "0.99",
// giving 0.99. A sku without an underscore, or with an empty second piece as in "micro_", gives no
// price.
std::optional<double> OutOfCoinsPopup::PriceOfSku(const std::string& sku) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = sku.find('_', from);
        pieces.push_back(sku.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    if (pieces.size() < 2 || pieces[1].empty()) return std::nullopt;
    const std::string& text = pieces[1];
    return decimal::Parse(text);
}

void OutOfCoinsPopup::Show() {
    AnalyticsEngine::OutOfCoins();
    // Rebuilds the catalogue from the current configuration, since a purchase is credited with the
    // catalogue's coins while the label below shows the configured ones.
    Purchaser::ResetProductList();
    const std::string sku = MyRemoteConfig::MicroPackSKUAndPrice();
    engine::Log::Info("PLIM: Showing micro package for sku: " + sku);
    gameObject().SetActive(true);
    const auto price = PriceOfSku(sku);
    // The popup is already on screen by now, so an unreadable price only leaves the button's
    // earlier text in place.
    if (!price) {
        engine::Log::Error("PLIM: Could not read the price of the micro package sku: " + sku);
        return;
    }
    mBuyText->SetText(TextFormat::Fill(
        "Buy Now!\n{0} for {1}$",
        {Encodings::FormatGeneral(MyRemoteConfig::MicroPackCoins()), Encodings::FormatGeneral(*price)}));
}

void OutOfCoinsPopup::BuyMicro() { mPurchaser->BuyConsumable(MyRemoteConfig::MicroPackSKUAndPrice()); }

void OutOfCoinsPopup::ShowStore() {
    AnalyticsEngine::LogEnterScreen(Consts::Scenes::Store);
    engine::SceneManager::LoadScene(Consts::Scenes::Store);
}

void OutOfCoinsPopup::Hide(const PlimIAP*, bool) {
    // Raised first, so listeners run before this call deactivates the popup.
    PlayerDataChanged.Raise();
    Hide();
}

void OutOfCoinsPopup::Hide() {
    engine::Log::Info("PLIM: OutOfCoinsHide!");
    gameObject().SetActive(false);
}

OutOfCoinsPopup& OutOfCoinsPopup::AddTo(engine::Layout& parent, Purchaser& purchaser) {
    using engine::Bind;
    using engine::TextAlign;
    engine::Layout box = Theme::FramedPopup(parent, "OutOfCoinsPopup", {360, 170, 560, 344});
    // The component sits on the box's parent, so Show and Hide switch the whole popup, not just
    // the box.
    auto& popup = box.Object().Parent()->AddComponent<OutOfCoinsPopup>();
    popup.mPurchaser = &purchaser;
    box.AddText("Title", {0, 20, 560, 46}, "OUT OF COINS", Theme::Label(38, Theme::Red, TextAlign::Center, true));
    box.AddText("Message", {30, 76, 500, 60}, "Your bet is more than your credit.\nTop up and keep playing!",
                Theme::Label(box.Portrait() ? 23 : 22, Theme::InkTable));
    auto& buy = box.AddButton("BuyMicro", {80, 150, 400, 90}, "", Bind(&popup, &OutOfCoinsPopup::BuyMicro),
                              Theme::FramedGoldButton(28));
    // The buy button's label is the popup's offer text.
    buy.Label()->gameObject().SetName("BuyText");
    popup.mBuyText = buy.Label();
    popup.mBuyText->SetText("Buy Now!");
    box.AddButton("ShowStore", {80, 260, 190, 60}, "STORE", Bind(&popup, &OutOfCoinsPopup::ShowStore),
                  Theme::FramedGreenButton());
    // A lambda picks the overload without arguments; a bare member pointer to Hide would be
    // ambiguous.
    auto hide = [&popup] { popup.Hide(); };
    box.AddButton("Hide", {290, 260, 190, 60}, "NOT NOW", hide, Theme::FramedGreyButton());
    return popup;
}
