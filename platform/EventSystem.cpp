/*
 * Routes pointer, directional, submit and back input to the controls of one scene. Pointer calls
 * find a control by walking the object tree, and a press and release on the same control become a
 * Click; held axes become timed Move calls that shift the selection. Click and Submit both end in
 * the control's OnSubmit, and only when it is interactable. The object pointers kept here own
 * nothing, so Attach resets them for a new scene and ForgetDestroyed must run before marked
 * objects are freed.
 */
#include "platform/EventSystem.h"

#include <cmath>

#include "platform/Application.h"
#include "platform/Button.h"
#include "platform/Image.h"
#include "platform/Input.h"
#include "platform/Scene.h"
#include "platform/Text.h"
#include "platform/Time.h"

namespace engine {
namespace {
constexpr float kMoveThreshold = 0.5f;
constexpr double kRepeatDelay = 0.5;
constexpr double kRepeatEvery = 0.1;

Selectable* ControlOf(GameObject* o) { return o ? o->GetComponent<Selectable>() : nullptr; }

// Topmost object under the point that catches the pointer, in drawing order
// (later siblings and children draw over earlier ones).
void Raycast(GameObject& o, Vector2 p, GameObject*& hit) {
    // An inactive or destroyed object hides its whole subtree from the pointer.
    if (!o.ActiveSelf() || o.IsDestroyed()) return;
    bool catches = false;
    if (auto* img = o.GetComponent<Image>(); img && img->Enabled() && img->raycastTarget) catches = true;
    if (auto* txt = o.GetComponent<Text>(); txt && txt->Enabled() && txt->raycastTarget) catches = true;
    if (auto* sel = o.GetComponent<Selectable>(); sel && sel->Enabled()) catches = true;
    // The walk goes on after a hit, so the last match in drawing order wins. Children are tested
    // even when the point lies outside this object's own rectangle.
    if (catches && o.WorldRect().Contains(p)) hit = &o;
    for (GameObject* child : o.Children()) Raycast(*child, p, hit);
}
}  // namespace

EventSystem* EventSystem::Current() {
    auto* app = Application::Current();
    return app ? &app->Events() : nullptr;
}

// Assigning a fresh object drops selection, hover, press, back button and repeat state together,
// so no pointer into the previous scene stays behind.
void EventSystem::Attach(Scene* scene) {
    *this = EventSystem{};
    mScene = scene;
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
    mSelected = object;
    mFocusVisible = true;
}

bool EventSystem::Move(MoveDirection dir) {
    mFocusVisible = true;
    if (!mSelected) {
        // The first-selected control is taken only while interactable; this move just selects it
        // and does not also step on to a neighbour.
        if (mFirstSelected && ControlOf(mFirstSelected) && ControlOf(mFirstSelected)->IsInteractable()) {
            mSelected = mFirstSelected;
            return true;
        }
        return false;
    }
    Selectable* current = ControlOf(mSelected);
    // A selection on an inactive object is kept but cannot be moved from.
    if (!current || !mSelected->ActiveInHierarchy()) return false;
    Selectable* next = current->FindSelectable(dir);
    if (!next) return false;
    mSelected = &next->gameObject();
    return true;
}

bool EventSystem::Submit() {
    Selectable* s = ControlOf(mSelected);
    if (!s || !s->IsInteractable()) return false;
    s->OnSubmit();
    return true;
}

bool EventSystem::Back() {
    Button* back = mBackButton;
    if (back && back->IsDestroyed()) back = nullptr;
    if (!back && mScene) {
        for (GameObject* o : mScene->FindObjects("BackButton", false)) {
            if (!o->ActiveInHierarchy()) continue;
            // An object with the right name but no Button leaves back null, and the search goes on
            // to the next one.
            if ((back = o->GetComponent<Button>())) break;
        }
    }
    if (!back || !back->IsInteractable()) return false;
    back->Press();
    return true;
}

GameObject* EventSystem::RaycastControl(Vector2 point) const {
    if (!mScene) return nullptr;
    GameObject* hit = nullptr;
    Raycast(mScene->Root(), point, hit);
    // The click goes to the control that holds what was hit (a button's label).
    for (GameObject* o = hit; o; o = o->Parent()) {
        // The nearest control upwards decides: if it is not interactable the result is null, and
        // the click does not fall through to a control further up.
        if (Selectable* s = ControlOf(o)) return s->IsInteractable() ? o : nullptr;
    }
    return nullptr;
}

void EventSystem::PointerMove(Vector2 point) { mHovered = RaycastControl(point); }

void EventSystem::PointerDown(Vector2 point) {
    mFocusVisible = false;
    mHovered = RaycastControl(point);
    mPressed = mHovered;
}

void EventSystem::PointerUp(Vector2 point) {
    GameObject* over = RaycastControl(point);
    GameObject* pressed = mPressed;
    // Cleared before the click, so handlers run by it no longer see a pressed control.
    mPressed = nullptr;
    mHovered = over;
    // Pressing on one control and releasing on another clicks neither.
    if (pressed && pressed == over) {
        Click(*over);
        // A handler may have called SetSelectedGameObject, which turns the focus ring on; a
        // pointer click must leave it off.
        mFocusVisible = false;
    }
}

bool EventSystem::Click(GameObject& object) {
    Selectable* s = ControlOf(&object);
    if (!s || !s->IsInteractable()) return false;
    // Selecting comes before OnSubmit, so a handler that selects something else has the last word.
    mSelected = &object;
    s->OnSubmit();
    return true;
}

void EventSystem::ForgetDestroyed() {
    if (mSelected && mSelected->IsDestroyed()) mSelected = nullptr;
    if (mFirstSelected && mFirstSelected->IsDestroyed()) mFirstSelected = nullptr;
    if (mHovered && mHovered->IsDestroyed()) mHovered = nullptr;
    if (mPressed && mPressed->IsDestroyed()) mPressed = nullptr;
    if (mBackButton && mBackButton->IsDestroyed()) mBackButton = nullptr;
}

void EventSystem::ActivateFirstSelected() {
    // Takes effect once per Attach, even if nothing was selected that time; a selection cleared
    // later is not filled in again here.
    if (mActivated) return;
    mActivated = true;
    if (!mSelected && mFirstSelected) mSelected = mFirstSelected;
}

void EventSystem::ProcessMoveInput() {
    const float h = Input::GetAxis("Horizontal");
    const float v = Input::GetAxis("Vertical");
    const bool any = std::fabs(h) >= kMoveThreshold || std::fabs(v) >= kMoveThreshold;
    if (!any) {
        mMoveHeld = false;
        return;
    }
    MoveDirection dir;
    // On an exact diagonal the vertical direction wins, since only a strictly larger horizontal
    // value counts.
    if (std::fabs(h) > std::fabs(v)) {
        dir = h > 0 ? MoveDirection::Right : MoveDirection::Left;
    } else {
        dir = v > 0 ? MoveDirection::Up : MoveDirection::Down;
    }
    const double now = Time::GameTime();
    // A fresh press moves at once; holding repeats after a delay.
    bool keyWentDown = false;
    for (KeyCode k : {KeyCode::UpArrow, KeyCode::DownArrow, KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::W,
                      KeyCode::A, KeyCode::S, KeyCode::D})
        keyWentDown = keyWentDown || Input::GetKeyDown(k);
    // A new key press counts as fresh even if the axis never fell below the threshold, so quick
    // taps in one direction each move.
    if (!mMoveHeld || dir != mLastDir || keyWentDown) {
        mMoveHeld = true;
        mLastDir = dir;
        mNextRepeat = now + kRepeatDelay;
        Move(dir);
    } else if (now >= mNextRepeat) {
        // Counted from the frame that moved, so there is at most one move per frame. Held from
        // time 2.0, moves come at 2.0, at about 2.5, then roughly every 0.1 s.
        mNextRepeat = now + kRepeatEvery;
        Move(dir);
    }
}

}  // namespace engine
