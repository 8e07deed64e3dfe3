#pragma once
// The free-spin screen: one spin of the prize wheel per visit; the win is
// credited and saved, the cooldown starts, and the alert announces the coins.

#include <string>

#include "platform/Button.h"
#include "platform/FortuneWheel.h"
#include "screens/SceneController.h"

class GenericAlert;

class FreeWheelController : public SceneController {
public:
    // Set in the layout.
    engine::FortuneWheel* WheelController = nullptr;
    GenericAlert* FinishAlert = nullptr;
    engine::Button* mSpinButton = nullptr;

    std::string SceneName() const override;

    // Bound to the wheel's result event.
    void WheelFinished();

    static constexpr const char* kWinTitle = "YOU ARE A WINNER!";
    // "You have won {0} free coins!..." filled with the win.
    static std::string WinMessage(int win);
};
