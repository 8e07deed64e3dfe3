#pragma once
// Ends a timed game: hands played, score (hands minus trainer errors), the
// player's best score, and the score posted to the mode's backend statistic.
// Once shown it stays and keeps the deal button locked.

#include "platform/Button.h"
#include "platform/Event.h"
#include "platform/Image.h"
#include "platform/Layout.h"
#include "platform/Text.h"
#include "screens/ComponentBase.h"

class GameResult : public ComponentBase {
public:
    engine::Text* mHandPlayed = nullptr;
    engine::Text* mScore = nullptr;
    engine::Text* mTopScore = nullptr;
    engine::Button* mBackButton = nullptr;
    // The coach's line: the game's accuracy and value given up.
    engine::Text* mCoachLine = nullptr;
    engine::Event<> OnShow;
    engine::Button* DealButton = nullptr;

    void Show();
    void Update() override;

    bool IsVisible() const { return gameObject().ActiveSelf(); }

    // The layout: the hidden popup "GameResult" (Theme::FramedPopup); the showing
    // screen binds its back button.
    static GameResult& AddTo(engine::Layout& parent, engine::Button* dealButton);
};
