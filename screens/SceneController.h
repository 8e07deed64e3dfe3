#pragma once
// Base of every screen controller. A controller's Start must call
// SceneController::Start() first: it counts the screen start (StartUp), remembers
// the screen it was entered from, stores its own name under "CurrentScene",
// prepares the buttons for touch or directional input, and flushes storage.

#include <string>

#include "platform/Button.h"
#include "screens/ComponentBase.h"

class SceneController : public ComponentBase {
public:
    // The screen's name (Consts::Scenes).
    virtual std::string SceneName() const = 0;
    // The shared back action, bound to the screen's back button.
    virtual void OnBackClicked();

    void Start() override;
    // Touch: nothing pre-selected, no directional moves between buttons. TV mode:
    // automatic navigation on every button under the controller, hidden ones too.
    void InitilizeNavigationForScene();

    const std::string& PrevScene() const { return mPrevScene; }

    // Set in the screen's layout.
    engine::Button* mBackButton = nullptr;

protected:
    std::string mPrevScene;
};
