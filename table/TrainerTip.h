#pragma once
// The trainer's coaching popup. Asked at a practice draw, it compares the
// player's hold with the hold advisor's best rank; on a weak hold it counts an
// error and shows the held hand and the best one or two options, each with its
// strategy name, expected value and cards.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cardlogic/Hand.h"
#include "platform/Button.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Text.h"

class GamePlayController;

class TrainerTip : public engine::Component {
public:
    std::vector<std::pair<HandRank, Hand>> mBestHands;
    GamePlayController* mController = nullptr;
    engine::GameObject* mCard1LastPositionTemplate = nullptr;
    engine::GameObject* mCard1 = nullptr;
    float mCardXOffSet = 0;
    engine::Text* HeldHandTitle = nullptr;
    engine::Text* HeldHandName = nullptr;
    engine::Text* FirstOptionTitle = nullptr;
    engine::Text* FirstOptionName = nullptr;
    engine::Text* SecondOptionTitle = nullptr;
    engine::Text* SecondOptionName = nullptr;
    engine::Event<> OnShow;
    engine::Event<> OnHide;

    // The coach's exact values beside the rows (empty until the tables are
    // built), and its note where the list and the exact values disagree; the
    // note takes the hint's place.
    engine::Text* HeldHandExact = nullptr;
    engine::Text* FirstOptionExact = nullptr;
    engine::Text* SecondOptionExact = nullptr;
    engine::Text* ExactNote = nullptr;
    engine::GameObject* Hint = nullptr;
    // Shown on a pay table other than 9/6: the list is built for 9/6.
    engine::Text* PayNote = nullptr;

    static constexpr const char* kCloneTag = "clonecard";

    // Decides, counts, builds and shows; answers whether the tip is now visible.
    bool Show();
    // The same with the decision made by exact value: weak when the hold is
    // worth less than a best hold.
    bool ShowByExactValue(bool weak);
    void Hide();
    void BuildDisplay();
    // The copies made, in order.
    std::vector<engine::GameObject*> BuildCardsRow(engine::GameObject& templateCard, const Hand& hand);
    // While the tip is up the player may change the hold (the next press draws
    // it): the held row follows, the option rows stay.
    void FollowHold();

    bool IsVisible() const;

    // Position mask of held cards among the dealt ones.
    static std::uint8_t MaskOf(const Hand& held);

    // "(EV +1.537)": three decimals, the plus sign is part of the text.
    static std::string EvText(HandRank rank);

    void Start() override;
    // The copies of the card templates follow them to their new places.
    void OnOrientationChanged() override;

private:
    // From the first card's template to the next card's place.
    float CardStep() const;
    bool Decide(bool weak);
    void BuildExactValues();
    void ShowHeldNameAndTitle();
    void BuildHeldRow();

    std::vector<engine::GameObject*> mHeldRow;
};
