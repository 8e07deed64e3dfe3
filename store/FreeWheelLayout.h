#pragma once
// The "FreeWheel2" screen's objects, named so that scripts and tests can address them.

namespace engine {
class GameObject;
}

void BuildFreeWheelLayout(engine::GameObject& canvas);
