#pragma once
// The table screen's layout: objects, names, pictures and bindings.

namespace engine {
class GameObject;
}

class GamePlayLayout {
public:
    static void Build(engine::GameObject& canvas);
    // Registers "GamePlay" with the scene manager.
    static void Register();
};
