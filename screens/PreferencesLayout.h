#pragma once
// The "Preferences" screen's objects, named so that scripts and tests can address them.

namespace engine {
class GameObject;
}

void BuildPreferencesLayout(engine::GameObject& canvas);
