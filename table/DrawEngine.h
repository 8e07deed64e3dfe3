#pragma once
// Reveals cards one at a time, paced by accumulated frame time: at most one card
// a frame, and time beyond the delay is dropped, so a slow frame delays the next
// card instead of showing several at once. Knows nothing of the table; the
// layout binds its events.

#include <vector>

#include "cardlogic/Card.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "table/RequestCardDrawEvent.h"

class DrawEngine : public engine::Component {
public:
    engine::Event<> OnDrawStarted;
    engine::Event<> OnDrawFinished;
    RequestCardDrawEvent OnRequestCardDraw;

    // Does not reset the index or the gathered time: the previous reveal left both at 0.
    // A negative delay reveals every card in the next frame.
    void BeginDraw(std::vector<int> positions, std::vector<CardRef> cards, float delay);
    // One reveal step; runs every frame while a reveal runs.
    void Draw();

    bool IsDrawing() const { return mIsDrawing; }

    void Update() override;

private:
    void FinishDraw();

    float mTimeElpase = 0;
    int mNextToDraw = 0;
    std::vector<int> mPositions;
    std::vector<CardRef> mCards;
    float mDelay = 0;
    bool mIsDrawing = false;
};
