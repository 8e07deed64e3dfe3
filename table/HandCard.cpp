/*
 * Turns a click on the slot's button into a hold toggle in the Draw state, then raises
 * AfterCardClicked in any state.
 */
#include "table/HandCard.h"

#include "platform/Button.h"
#include "platform/Image.h"
#include "platform/Text.h"
#include "player/GameState.h"

void HandCard::Start() {
    if (auto* button = GetComponent<engine::Button>()) button->onClick.AddListener([this] { OnClick(); });
}

void HandCard::OnClick() {
    if (GameState::DealButtonState == DealButtonState::Draw) SetIsCardHeld(!mIsCardHeld);
    AfterCardClicked.Raise();
}

void HandCard::SetIsCardHeld(bool held) {
    mIsCardHeld = held;
    // Passing true includes inactive objects; the marker is inactive while the card is not held.
    if (auto* marker = GetComponentInChildren<engine::Text>(true)) marker->gameObject().SetActive(held);
}
