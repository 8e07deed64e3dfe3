#include "store/OutOfCoinsPopup.h"

#include <charconv>
#include <vector>

#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "player/AnalyticsEngine.h"
#include "player/Consts.h"
#include "player/Encodings.h"
#include "player/MyRemoteConfig.h"
#include "player/TextFormat.h"
#include "store/Purchaser.h"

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
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void OutOfCoinsPopup::Show() {
    AnalyticsEngine::OutOfCoins();
    Purchaser::ResetProductList();
    const std::string sku = MyRemoteConfig::MicroPackSKUAndPrice();
    engine::Log::Info("PLIM: Showing micro package for sku: " + sku);
    gameObject().SetActive(true);
    const auto price = PriceOfSku(sku);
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
    PlayerDataChanged.Raise();
    Hide();
}

void OutOfCoinsPopup::Hide() {
    engine::Log::Info("PLIM: OutOfCoinsHide!");
    gameObject().SetActive(false);
}
