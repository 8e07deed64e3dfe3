#pragma once
// Puts every process-wide static of the game back to its first-use values, so
// each test starts from a fresh process state. A new static class adds its reset here.
// Every test that includes it links the store library too (the purchase queue).

#include "backend/VaultryEngine.h"
#include "platform/MainThread.h"
#include "platform/Notices.h"
#include "player/AndroidTvChecker.h"
#include "player/GameState.h"
#include "player/MyRemoteConfig.h"
#include "player/StartUp.h"
#include "store/Purchaser.h"

inline void ResetGameStatics() {
    engine::MainThread::Reset();
    engine::Notices::ResetForTests();
    GameState::ResetForTests();
    StartUp::ResetForTests();
    MyRemoteConfig::ResetForTests();
    VaultryEngine::ResetForTests();
    AndroidTvChecker::ResetForTests();
    Purchaser::ResetForTests();
}
