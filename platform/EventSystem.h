#pragma once
// The UI event system of the live scene: the selected control (keyboard, pad and
// remote focus), the first-selected control (selected when the scene's first frame
// has started, unless a Start cleared it), the hovered and pressed controls (pointer),
// directional moves, submit and back.

#include "platform/GameObject.h"
#include "platform/Selectable.h"

namespace engine {

class Button;
class Scene;

class EventSystem {
public:
    // The event system of the current application (nullptr without one).
    static EventSystem* Current();

    GameObject* CurrentSelectedGameObject() const { return mSelected; }
    void SetSelectedGameObject(GameObject* object);
    GameObject* FirstSelectedGameObject() const { return mFirstSelected; }
    void SetFirstSelectedGameObject(GameObject* object) { mFirstSelected = object; }

    // Moves the selection as the selected control's navigation says; with nothing
    // selected, selects the first-selected control. True when the selection changed.
    bool Move(MoveDirection dir);
    // Submits the selected control (a button clicks, a toggle flips).
    bool Submit();
    // The screen's back button: the one set here, else the first active object
    // named "BackButton". Pressed when interactable.
    void SetBackButton(Button* button) { mBackButton = button; }
    bool Back();

    // Pointer (canvas coordinates). A click is a press and release on the same
    // control; it selects the control and then presses it.
    GameObject* RaycastControl(Vector2 point) const;
    void PointerMove(Vector2 point);
    void PointerDown(Vector2 point);
    void PointerUp(Vector2 point);
    // Clicks a control directly (scripts, tests): selects it and presses it.
    // False when it is not an interactable control.
    bool Click(GameObject& object);

    GameObject* Hovered() const { return mHovered; }
    // Whether the selection should be drawn: after keys, pad or a selection by
    // code, not after a pointer click (a mouse click selects without a focus ring).
    bool FocusVisible() const { return mFocusVisible; }
    GameObject* Pressed() const { return mPressed; }

private:
    friend class Application;
    void Attach(Scene* scene);
    void ForgetDestroyed();
    void ActivateFirstSelected();
    void ProcessMoveInput();

    Scene* mScene = nullptr;
    GameObject* mSelected = nullptr;
    GameObject* mFirstSelected = nullptr;
    GameObject* mHovered = nullptr;
    GameObject* mPressed = nullptr;
    Button* mBackButton = nullptr;
    bool mActivated = false;
    bool mFocusVisible = true;
    // Directional repeat while an axis is held.
    MoveDirection mLastDir = MoveDirection::Up;
    bool mMoveHeld = false;
    double mNextRepeat = 0;
};

}  // namespace engine
