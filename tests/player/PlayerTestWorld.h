/*
 * Base fixture that swaps the process-wide services, storage and clock for fakes before each test
 * and takes them out again afterwards. Code under test reaches the fakes through the engine's
 * static access points, while the test holds the same objects through the members here and can
 * script or inspect them. Service results wait in the main thread queue until a test calls Settle.
 */
#pragma once
// A fresh process state for tests of the player, backend and table code: memory
// storage, fake services, a manual clock and a captured log.

#include <gtest/gtest.h>

#include <memory>

#include "backend/VaultryEngine.h"
#include "platform/Clock.h"
#include "platform/LocalStorage.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Services.h"
#include "platform/fakes/FakeBackendClient.h"
#include "platform/fakes/FakeCloudService.h"
#include "platform/fakes/FakeDevice.h"
#include "platform/fakes/FakeFacebookClient.h"
#include "player/AndroidTvChecker.h"
#include "player/GameState.h"
#include "player/MyRemoteConfig.h"
#include "player/StartUp.h"
#include "tests/support/GameStatics.h"

class PlayerTestWorld : public ::testing::Test {
protected:
    void SetUp() override {
        engine::MainThread::Reset();
        engine::Services::Reset();
        storage = std::make_shared<engine::MemoryStorage>();
        engine::LocalStorage::Install(storage);
        backend = std::make_shared<engine::FakeBackendClient>();
        cloud = std::make_shared<engine::FakeCloudService>();
        device = std::make_shared<engine::FakeDevice>();
        facebook = std::make_shared<engine::FakeFacebookClient>();
        engine::Services::SetBackend(backend);
        engine::Services::SetCloud(cloud);
        engine::Services::SetDevice(device);
        engine::Services::SetFacebook(facebook);
        ResetGameStatics();
        engine::Clock::Set(engine::MakeLocalTime(2026, 3, 31, 10, 15, 30));
        // The capture starts last, so lines logged by the setup itself do not appear in a test's
        // log.
        log = std::make_unique<engine::LogCapture>();
    }

    void TearDown() override {
        // The log is released first, which keeps messages from the teardown out of it.
        log.reset();
        engine::MainThread::Reset();
        GameState::ResetForTests();
        engine::Services::Reset();
        engine::Clock::UseRealClock();
        engine::LocalStorage::Install(nullptr);
    }

    // Runs queued service results until nothing is left (bounded).
    void Settle(int maxFrames = 50) {
        // Pending is read again on each pass because a callback may queue more work. The limit
        // stops an endless chain; reaching it is not reported as a failure.
        for (int i = 0; i < maxFrames && engine::MainThread::Pending() > 0; ++i) engine::MainThread::Drain();
    }

    // Shared ownership keeps the fakes alive for the test even after Services lets go of them.
    std::shared_ptr<engine::MemoryStorage> storage;
    std::shared_ptr<engine::FakeBackendClient> backend;
    std::shared_ptr<engine::FakeCloudService> cloud;
    std::shared_ptr<engine::FakeDevice> device;
    std::shared_ptr<engine::FakeFacebookClient> facebook;
    std::unique_ptr<engine::LogCapture> log;
};
