#pragma once
// The "GamePlay" screen's objects, named so that scripts and tests can address them.

namespace engine {
class GameObject;
}

void BuildGamePlayLayout(engine::GameObject& canvas);
