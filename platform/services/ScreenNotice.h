#pragma once
// A short message over the live screen that goes away by itself (the window
// build's stand-ins say with it what they did instead of a phone's system sheet).

#include <string>

namespace engine {

class GameObject;

class ScreenNotice {
public:
    static constexpr const char* kObjectName = "ScreenNotice";
    static constexpr float kSeconds = 3.0f;

    // Shows text at the bottom of the live screen for kSeconds of game time; a new
    // notice replaces the one showing. Without a live screen it is only logged.
    static void Show(const std::string& text);
    // The notice showing on the live screen, if any.
    static GameObject* Current();
};

}  // namespace engine
