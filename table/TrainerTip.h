#pragma once
// The trainer's coaching popup. Asked at a practice draw, it compares the
// player's hold with the hold advisor's best rank; on a weak hold it counts an
// error and shows the held hand and the best one or two options, each with its
// strategy name, expected value and cards.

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

    static constexpr const char* kCloneTag = "clonecard";

    // Decides, counts, builds and shows; answers whether the tip is now visible.
    bool Show();
    void Hide();
    void BuildDisplay();
    void BuildCardsRow(engine::GameObject& templateCard, const Hand& hand);

    bool IsVisible() const;

    // "(EV +1.537)": three decimals, the plus sign is part of the text.
    static std::string EvText(HandRank rank);

    void Start() override;
};
