#pragma once
// A fresh process state with the real "GamePlay" and "Store" layouts, a manual
// clock, memory storage and small scripted services.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cardlogic/Hand.h"
#include "platform/Application.h"
#include "platform/Button.h"
#include "platform/FacebookClient.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Text.h"
#include "platform/fakes/FakePurchasingModule.h"

class GamePlayController;

namespace tabletest {

// A Facebook client whose share outcome the test chooses.
class ShareFacebook : public engine::FacebookClient {
public:
    engine::FacebookShareResult NextShare;
    std::vector<std::string> SharedUrls;

    void Init(std::function<void()> done) override {
        if (done) done();
    }
    bool IsInitialized() const override { return true; }
    void ActivateApp() override {}
    bool IsLoggedIn() const override { return false; }
    void LogOut() override {}
    void LogInWithReadPermissions(const std::vector<std::string>&,
                                  std::function<void(const engine::FacebookLoginResult&)>) override {}
    std::vector<std::string> CurrentPermissions() const override { return {}; }
    void API(const std::string&, engine::HttpMethod, std::function<void(const engine::FacebookGraphResult&)>) override {
    }
    void ShareLink(const std::string& url, const std::string&, const std::string&, const std::string&,
                   std::function<void(const engine::FacebookShareResult&)> done) override;
};

class TableFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the table in a mode with a credit and a bet.
    void StartTable(const std::string& mode, double credit, double bet);
    void Frames(int n, double dt = 1.0 / 60);
    // Runs frames until the reveal is over.
    void FinishReveal();

    engine::GameObject* Find(const std::string& name) const;  // active objects first
    engine::Button& ButtonNamed(const std::string& name) const;
    std::string TextOf(const std::string& name) const;
    bool IsShown(const std::string& name) const;
    // Clicks as the player does; false when the control cannot be clicked.
    bool Click(const std::string& name);

    GamePlayController& Table() const;
    double Credit() const;

    // Puts a chosen hand on the table as if dealt: state Draw, draw wait.
    void DealChosen(const std::vector<CardRef>& cards);
    void Hold(std::initializer_list<int> slots);

    std::unique_ptr<engine::Application> app;
    std::unique_ptr<engine::LogCapture> log;
    std::shared_ptr<ShareFacebook> facebook;
    std::shared_ptr<engine::FakePurchasingModule> store;
};

// "AS" -> the ace of spades.
CardRef C(const std::string& text);
std::vector<CardRef> Cards(std::initializer_list<const char*> texts);

}  // namespace tabletest
