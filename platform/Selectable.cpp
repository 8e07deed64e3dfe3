/*
 * Works out how a control should look and where a directional move from it leads. The state is
 * derived on each call from the control's own switches and the current EventSystem, not stored.
 * Moves follow mNavigation: nowhere, to a set neighbour, or to the best-scored control in the
 * scene.
 */
#include "platform/Selectable.h"

#include <limits>

#include "platform/EventSystem.h"
#include "platform/Scene.h"

namespace engine {

const char* MoveDirectionName(MoveDirection dir) {
    switch (dir) {
        case MoveDirection::Left: return "left";
        case MoveDirection::Up: return "up";
        case MoveDirection::Right: return "right";
        case MoveDirection::Down: return "down";
    }
    return "up";
}

bool Selectable::IsInteractable() const { return mInteractable && IsActiveAndEnabled(); }

void Selectable::Select() {
    if (auto* es = EventSystem::Current()) es->SetSelectedGameObject(&gameObject());
}

// The order of the tests is the priority: a control both pressed and hovered is Pressed, and the
// selected one counts as Selected only while focus is visible. Without an event system the result
// is Disabled or Normal.
SelectionState Selectable::CurrentState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    auto* es = EventSystem::Current();
    if (es && es->Pressed() == &gameObject()) return SelectionState::Pressed;
    if (es && es->FocusVisible() && es->CurrentSelectedGameObject() == &gameObject()) return SelectionState::Selected;
    if (es && es->Hovered() == &gameObject()) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

Selectable* Selectable::FindSelectable(MoveDirection dir) const {
    switch (mNavigation.mode) {
        case NavigationMode::None: return nullptr;
        // A set neighbour is returned as it stands, null included; the filters further down apply
        // to the automatic search only.
        case NavigationMode::Explicit:
            switch (dir) {
                case MoveDirection::Left: return mNavigation.selectOnLeft;
                case MoveDirection::Up: return mNavigation.selectOnUp;
                case MoveDirection::Right: return mNavigation.selectOnRight;
                case MoveDirection::Down: return mNavigation.selectOnDown;
            }
            return nullptr;
        case NavigationMode::Automatic: break;
    }
    Scene* scene = gameObject().GetScene();
    if (!scene) return nullptr;
    // The canvas grows downwards, so "up" is -y.
    float dx = 0, dy = 0;
    switch (dir) {
        case MoveDirection::Left: dx = -1; break;
        case MoveDirection::Right: dx = 1; break;
        case MoveDirection::Up: dy = -1; break;
        case MoveDirection::Down: dy = 1; break;
    }
    const Rect me = gameObject().WorldRect();
    const Vector2 c = me.Center();
    // Start from the edge facing the direction; score favours candidates that are
    // both close and well aligned (projection over squared distance).
    const Vector2 from{c.x + dx * me.w / 2, c.y + dy * me.h / 2};
    Selectable* best = nullptr;
    float bestScore = -std::numeric_limits<float>::infinity();
    const EventSystem* events = EventSystem::Current();
    for (Selectable* s : scene->FindObjectsOfType<Selectable>(false)) {
        // Mode None also hides a control from the automatic search of others, besides stopping its
        // own moves.
        if (s == this || !s->IsInteractable() || s->mNavigation.mode == NavigationMode::None) continue;
        const Vector2 sc = s->gameObject().WorldRect().Center();
        // A control under a panel drawn over it (a popup's shade) cannot be
        // touched, so a move does not reach it either.
        if (events != nullptr && events->RaycastControl(sc) != &s->gameObject()) continue;
        const float vx = sc.x - from.x, vy = sc.y - from.y;
        const float dot = dx * vx + dy * vy;
        // Drops centres behind the starting edge or level with it. A positive dot also means the
        // vector is not zero.
        if (dot <= 0) continue;
        // Moving right from (100, 50), a centre at (150, 50) scores 50 / 2500 = 0.02 and one at
        // (150, 100) scores 50 / 5000 = 0.01, so the aligned one wins. On a tie the earlier
        // candidate stays.
        const float score = dot / (vx * vx + vy * vy);
        if (score > bestScore) {
            bestScore = score;
            best = s;
        }
    }
    return best;
}

}  // namespace engine
