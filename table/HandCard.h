#pragma once
// One of the five card slots: the card it shows and whether the player holds it.
// A click toggles the hold only while the table waits for the draw.

#include "cardlogic/Card.h"
#include "platform/Component.h"
#include "platform/Event.h"

class HandCard : public engine::Component {
public:
    engine::Event<> AfterCardClicked;

    bool IsCardHeld() const { return mIsCardHeld; }
    // Also shows or hides the held marker (the slot's first text label).
    void SetIsCardHeld(bool held);

    const CardRef& Card() const { return mCard; }
    void SetCard(CardRef card) { mCard = std::move(card); }

    void OnClick();

    void Start() override;

private:
    bool mIsCardHeld = false;
    CardRef mCard;
};
