/*
 * Turns the end of a spin into saved credit: the win is read from the wheel, added and written
 * out, and then the screen is closed to further spins before the alert names the amount. A screen
 * without a wheel counts as a win of 0.
 */
#include "store/FreeWheelController.h"

#include "platform/Log.h"
#include "player/AnalyticsEngine.h"
#include "player/Consts.h"
#include "player/GameState.h"
#include "screens/GenericAlert.h"

std::string FreeWheelController::SceneName() const { return Consts::Scenes::FreeWheel; }

std::string FreeWheelController::WinMessage(int win) {
    return "You have won " + std::to_string(win) +
           " free coins!\n\nPlease come back latter and spin again for more free coins!";
}

void FreeWheelController::WheelFinished() {
    // The big-win flag of the sector means nothing to this screen.
    const int win = WheelController ? WheelController->GetWin().coins : 0;
    if (auto& settings = GameState::Settings) {
        settings->AddWinningToCredit(win);
        AnalyticsEngine::FreeWheelSpin(win);
        // Set before SaveAll so that the credit and the start of the cooldown go out in one save.
        settings->SetLastFreeSpin();
        settings->SaveAll(true);
    } else {
        AnalyticsEngine::FreeWheelSpin(win);
    }
    if (mSpinButton) mSpinButton->gameObject().SetActive(false);
    if (WheelController) WheelController->SetCanSpin(false);
    if (FinishAlert) FinishAlert->Show(kWinTitle, WinMessage(win), nullptr);
}
