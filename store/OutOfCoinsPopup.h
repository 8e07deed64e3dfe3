#pragma once
// Shown instead of a deal whose bet the credit cannot cover: offers the micro
// coin package with one button and the full store with another.

#include <optional>
#include <string>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Layout.h"
#include "platform/Text.h"
#include "store/PlimIAP.h"

class Purchaser;

class OutOfCoinsPopup : public engine::Component {
public:
    Purchaser* mPurchaser = nullptr;
    engine::Text* mBuyText = nullptr;

    void Show();
    void Hide();
    // Raised after a purchase, before the popup hides: the screen showing it
    // refreshes its credit and bet.
    engine::Event<> PlayerDataChanged;

    // After a purchase: raises PlayerDataChanged, then hides. Both arguments are
    // ignored.
    void Hide(const PlimIAP* iap, bool issuccess);
    void BuyMicro();
    void ShowStore();

    bool IsVisible() const { return gameObject().ActiveInHierarchy(); }

    // The price of a product id "micro_0.99": its second "_" piece as a number.
    static std::optional<double> PriceOfSku(const std::string& sku);

    // The layout: the hidden popup "OutOfCoinsPopup" (Theme::FramedPopup), buying
    // through `purchaser`; the showing screen binds PlayerDataChanged.
    static OutOfCoinsPopup& AddTo(engine::Layout& parent, Purchaser& purchaser);
};
