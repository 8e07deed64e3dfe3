#pragma once
// The "MainMenu" screen's objects, named so that scripts and tests can address them.

namespace engine {
class GameObject;
}

void BuildMainMenuLayout(engine::GameObject& canvas);
