#pragma once
// Registers every screen of the game by name, once, before the app starts. Each
// screen's folder provides its registration; add the call in GameScenes.cpp.

class GameScenes {
public:
    static void RegisterAll();
};
