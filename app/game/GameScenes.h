#pragma once
// Registers every screen of the game by name, once, before the app starts: each
// screen's folder provides a layout builder, void BuildXLayout(engine::GameObject&),
// registered here under its name in Consts::Scenes.

class GameScenes {
public:
    static void RegisterAll();
};
