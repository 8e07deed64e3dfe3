#pragma once

#include "platform/GameObject.h"

// The "Review" screen's objects: the top bar (back, scope), three mistake rows
// with their Replay buttons, the progress chart and the two drills.
void BuildReviewLayout(engine::GameObject& canvas);
