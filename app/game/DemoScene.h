#pragma once
// A small screen that exercises every widget (buttons, a toggle, texts, a picture
// with an override, the prize wheel, a popup, sounds): the engine's own check and
// the window's smoke test.

namespace engine {
class GameObject;
}

class DemoScene {
public:
    static void Build(engine::GameObject& canvas);
    static void Register();  // as "Demo"
};
