/*
 * Plays one reveal from BeginDraw to FinishDraw, with Update calling Draw while the flag is set.
 * Positions and cards are parallel lists, so entry i of both belongs to one card. An empty reveal
 * also ends in OnDrawFinished.
 */
#include "table/DrawEngine.h"

#include "platform/Time.h"
#include "table/SoundManager.h"

void DrawEngine::BeginDraw(std::vector<int> positions, std::vector<CardRef> cards, float delay) {
    mPositions = std::move(positions);
    mCards = std::move(cards);
    mDelay = delay;
    mIsDrawing = true;
    OnDrawStarted.Raise();
}

void DrawEngine::Update() {
    if (mIsDrawing) Draw();
}

void DrawEngine::Draw() {
    if (mPositions.empty()) {
        FinishDraw();
        return;
    }
    if (mDelay < 0) {
        // Instant: the whole reveal in one frame, the same cards in the same order.
        SoundManager::GetSoundManager().PlayCardFlip();
        for (std::size_t i = 0; i < mPositions.size() && i < mCards.size(); ++i)
            OnRequestCardDraw.Raise(mPositions[i], mCards[i]);
        FinishDraw();
        return;
    }
    mTimeElpase += engine::Time::DeltaTime();
    if (!(mTimeElpase > mDelay)) return;

    SoundManager::GetSoundManager().PlayCardFlip();
    const auto next = static_cast<std::size_t>(mNextToDraw);
    if (next < mPositions.size() && next < mCards.size()) OnRequestCardDraw.Raise(mPositions[next], mCards[next]);
    mTimeElpase = 0;
    // With five cards, index 4 is the last: 4 + 1 reaches 5 and the reveal ends.
    if (next + 1 >= mPositions.size())
        FinishDraw();
    else
        ++mNextToDraw;
}

void DrawEngine::FinishDraw() {
    // State is reset before the event, so a listener sees IsDrawing false and may begin another
    // reveal.
    mNextToDraw = 0;
    mIsDrawing = false;
    mPositions.clear();
    mCards.clear();
    OnDrawFinished.Raise();
}
