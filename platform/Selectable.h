#pragma once
// A control that can be selected and pressed: the base of Button and Toggle.
// Interactable and enabled are separate switches: a disabled component neither
// reacts nor can be selected; a control that is not interactable is drawn greyed
// out and ignores presses.

#include "platform/Component.h"
#include "platform/Geometry.h"

namespace engine {

enum class MoveDirection { Left, Up, Right, Down };
const char* MoveDirectionName(MoveDirection dir);

// None: no directional moves from this control. Automatic: to the nearest
// interactable control in the pressed direction. Explicit: to the named neighbours.
enum class NavigationMode { None, Automatic, Explicit };

class Selectable;

struct Navigation {
    NavigationMode mode = NavigationMode::Automatic;
    Selectable* selectOnUp = nullptr;
    Selectable* selectOnDown = nullptr;
    Selectable* selectOnLeft = nullptr;
    Selectable* selectOnRight = nullptr;
};

// Tints of the control's image per state (multiplied with the image colour).
struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor = Color::RGB(235, 235, 235);  // hovered
    Color pressedColor = Color::RGB(200, 200, 200);
    Color selectedColor = Color::RGB(255, 240, 160);  // focused
    Color disabledColor = Color::RGB(160, 160, 160, 200);
};

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

class Selectable : public Component {
public:
    bool Interactable() const { return mInteractable; }
    void SetInteractable(bool interactable) { mInteractable = interactable; }
    // Enabled, interactable, on an active object and not destroyed.
    bool IsInteractable() const;

    const Navigation& GetNavigation() const { return mNavigation; }
    void SetNavigation(const Navigation& navigation) { mNavigation = navigation; }

    ColorBlock colors;

    // Makes this the event system's selected control.
    void Select();
    SelectionState CurrentState() const;

    // Where a move in that direction goes from here (nullptr: nowhere).
    Selectable* FindSelectable(MoveDirection dir) const;

    // Submit (Enter, pad A) and pointer click.
    virtual void OnSubmit() {}
    // "Button", "Toggle"... for the object dump.
    virtual const char* KindName() const { return "Selectable"; }

private:
    bool mInteractable = true;
    Navigation mNavigation;
};

}  // namespace engine
