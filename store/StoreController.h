#pragma once
// The coin store: the four main packages with their promotion-adjusted counts,
// the promotion title, a countdown to local midnight, and the free refill on
// its cooldown. Serves as the "Store" screen and as a panel of the table.

#include <chrono>
#include <string>

#include "platform/Button.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/Image.h"
#include "platform/Text.h"
#include "screens/SceneController.h"
#include "store/PlimIAP.h"

class GenericAlert;
class Purchaser;

class StoreController : public SceneController {
public:
    Purchaser* mPurchaser = nullptr;
    engine::Text* mTimeText = nullptr;
    GenericAlert* mOnBuyFinishedAlert = nullptr;
    engine::Button* mWatchAdButton = nullptr;
    engine::Image* TimeToWatchAdAgain = nullptr;
    engine::Text* mMoreCoinsTitle = nullptr;
    engine::Text* mItem1NowText = nullptr;
    engine::Text* mItem2NowText = nullptr;
    engine::Text* mItem3NowText = nullptr;
    engine::Text* mItem4NowText = nullptr;
    engine::Text* mItem1WasText = nullptr;
    engine::Text* mItem2WasText = nullptr;
    engine::Text* mItem3WasWasText = nullptr;
    engine::Text* mItem4WasWasText = nullptr;
    engine::Text* mAdFreeCoinsLine1 = nullptr;
    engine::Text* mAdFreeCoinsLine2 = nullptr;
    engine::Text* mAdFreeCoinsLine3 = nullptr;
    engine::Event<> OnHide;

    std::string SceneName() const override;
    void Start() override;
    void Update() override;

    // "1,100 Coins": group separators, no decimals.
    static std::string GetNowCoinsString(long long coins);
    void Show();
    void Hide();
    void ShowPurchaseComplitedAlert(const PlimIAP* iap, bool issuccess);
    void FreeRefill();
    // A BUY pressed while the purchasing module is still starting.
    void ShowStoreNotReady();

    // The offer countdown to local midnight ("9:22:54").
    static std::string CountdownText(engine::LocalTime now);
    // The cooldown label while the free-coins button waits ("03:39"); `elapsed`
    // is the time since the last refill, `cooldownMinutes` the cooldown.
    static std::string CooldownText(std::chrono::milliseconds elapsed, float cooldownMinutes);

private:
    void UpdateFreeCoinsButton();
};
