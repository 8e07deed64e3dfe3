#pragma once
// Keys and axes as the game's code reads them during a frame. The
// drivers (the window, scripts, tests) feed events between frames; they take
// effect at the start of the next frame, so a press and release that fall between
// two frames still count as a key-down in the next one.
//
// Axes: "Horizontal" is right/D minus left/A, "Vertical" is up/W minus down/S (a
// key counts in the frame it went down even if already released), plus the value
// of the analog source (game pad, `axis` script command), clamped to -1..1. No
// smoothing.

#include <string_view>


namespace engine {

enum class KeyCode {
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    W,
    A,
    S,
    D,
    Return,
    KeypadEnter,
    Space,
    Escape,
    Backspace,
    JoystickButton0,  // pad A: submit
    JoystickButton1,  // pad B: back
    // The other letters, the digits of the main row (and the keypad), and F1.
    B,
    C,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    T,
    U,
    V,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    F1,
    Count,
};

// The key of a letter ('a'..'z', either case) or a digit; false for any other character.
bool KeyOfChar(char c, KeyCode& out);

class Input {
public:
    static bool GetKeyDown(KeyCode key);  // went down this frame
    static float GetAxis(std::string_view axis);

    // Feeding.
    static void PressKey(KeyCode key);
    static void ReleaseKey(KeyCode key);
    static void TapKey(KeyCode key);  // down and up, seen as a key-down next frame
    // The analog part of "Horizontal" or "Vertical"; stays until set again. False
    // for any other axis name.
    static bool SetAxisSource(std::string_view axis, float value);

    // The frame loop's step: applies the queued events.
    static void BeginFrame();
    static void Reset();
};

}  // namespace engine
