#pragma once
// A fresh process state with the real "GamePlay" and "Store" layouts, a manual
// clock, memory storage and the scriptable fake services.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cardlogic/Hand.h"
#include "platform/Application.h"
#include "platform/BackendClient.h"
#include "platform/Button.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Text.h"
#include "platform/fakes/FakeBackendClient.h"
#include "platform/fakes/FakeFacebookClient.h"
#include "platform/fakes/FakePurchasingModule.h"
#include "tests/support/ScreenDriver.h"

class GamePlayController;

namespace tabletest {

class TableFixture : public ::testing::Test, public ScreenDriver {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the table in a mode with a credit and a bet.
    void StartTable(const std::string& mode, double credit, double bet);
    // A timed game started at a fake backend that judges records with
    // ServerReplay: the table logs in, then starts "3 Minutes" there.
    std::shared_ptr<engine::FakeBackendClient> StartTimedGameAtTheBackend();
    // Runs frames until the reveal is over.
    void FinishReveal();

    GamePlayController& Table() const;
    double Credit() const;

    // Puts a chosen hand on the table as if dealt: state Draw, draw wait.
    void DealChosen(const std::vector<CardRef>& cards);
    void Hold(std::initializer_list<int> slots);

    std::unique_ptr<engine::LogCapture> log;
    std::shared_ptr<engine::FakeFacebookClient> facebook;
    std::shared_ptr<engine::FakePurchasingModule> store;
};

// The backend's own replay, for the fake backend to judge records with.
engine::TimedGameResult ServerReplay(std::uint32_t seed, const std::vector<engine::TimedGameHand>& hands);

// "AS" -> the ace of spades.
CardRef C(const std::string& text);
std::vector<CardRef> Cards(std::initializer_list<const char*> texts);

}  // namespace tabletest
