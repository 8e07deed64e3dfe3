#pragma once
// The "Preferences" screen: switches for sound effects, trainer tips and the
// coach, and the card deck (the installed decks by name, each press showing
// the next or the previous one at once).

#include <cstddef>
#include <string>
#include <vector>

#include "platform/Button.h"
#include "platform/CardDecks.h"
#include "platform/GameObject.h"
#include "platform/Text.h"
#include "screens/RadioButton.h"
#include "screens/SceneController.h"

class PreferencesController : public SceneController {
public:
    std::string SceneName() const override;
    void Start() override;

    RadioButton* mSoundFXButton = nullptr;
    RadioButton* mShowTipButton = nullptr;
    // The coach: on when exact values decide the tip.
    RadioButton* mCoachButton = nullptr;
    engine::Button* mCardsPrevious = nullptr;
    engine::Button* mCardsNext = nullptr;
    engine::GameObject* mCardsPreview = nullptr;
    engine::Text* mCardsName = nullptr;

    void NextDeck();
    void PreviousDeck();

    // The deal speed: normal, fast, instant, in a ring.
    engine::Text* mSpeedName = nullptr;
    void NextSpeed();
    void PreviousSpeed();

    // The pay table of practice games: 9/6, 9/5, 8/6, 8/5, 7/5, 6/5, in a ring.
    engine::Text* mPayName = nullptr;
    void NextPayTable();
    void PreviousPayTable();

private:
    void StepDeck(int step);
    void ShowDeck();
    void StepSpeed(int step);
    void ShowSpeed();
    void StepPayTable(int step);
    void ShowPayTable();

    std::vector<engine::CardDeckInfo> mDecks;
    std::size_t mDeck = 0;
};
