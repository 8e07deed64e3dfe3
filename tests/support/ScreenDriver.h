#pragma once
// What every screen test does to a live application: runs frames on the manual
// clock, finds objects by name, reads their texts and clicks like a player. The
// fixture makes `app` and the services; this only drives it.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/Application.h"
#include "platform/Button.h"
#include "platform/EventSystem.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/SceneManager.h"
#include "platform/Text.h"

class ScreenDriver {
public:
    std::unique_ptr<engine::Application> app;

    void Frames(int n = 1, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) app->RunFrame(dt);
    }

    // The active object of that name, else a hidden one; null when there is none.
    engine::GameObject* Find(const std::string& name) const {
        engine::Scene* scene = app ? app->ActiveScene() : nullptr;
        if (scene == nullptr) return nullptr;
        for (auto* o : scene->FindObjects(name, true))
            if (o->ActiveInHierarchy()) return o;
        return scene->FindObject(name, true);
    }
    engine::GameObject& Object(const std::string& name) const {
        engine::GameObject* o = Find(name);
        if (o == nullptr) throw std::runtime_error("no object " + name);
        return *o;
    }
    engine::Button& ButtonOf(const std::string& name) const {
        auto* button = Object(name).GetComponent<engine::Button>();
        if (button == nullptr) throw std::runtime_error("no button " + name);
        return *button;
    }
    engine::Text& Label(const std::string& name) const {
        auto* text = Object(name).GetComponent<engine::Text>();
        if (text == nullptr) throw std::runtime_error("no text " + name);
        return *text;
    }
    std::string TextOf(const std::string& name) const {
        engine::GameObject* o = Find(name);
        if (o == nullptr) return "<missing " + name + ">";
        auto* t = o->GetComponent<engine::Text>();
        return t ? t->GetText() : "<no text>";
    }
    bool IsShown(const std::string& name) const {
        engine::GameObject* o = Find(name);
        return o != nullptr && o->ActiveInHierarchy();
    }
    // Clicks as the player does and runs the frame that handles it; false when the
    // control is missing, hidden or cannot be pressed.
    [[nodiscard]] bool Click(const std::string& name) {
        engine::GameObject* o = Find(name);
        if (o == nullptr || !o->ActiveInHierarchy()) return false;
        const bool ok = app->Events().Click(*o);
        Frames(1);
        return ok;
    }
    // Touches the centre of the object as a finger does and runs the frame that
    // handles it: whatever is drawn over the spot takes the touch. True when the
    // touch reached that object's control.
    [[nodiscard]] bool Tap(const std::string& name) {
        engine::GameObject* o = Find(name);
        if (o == nullptr || !o->ActiveInHierarchy()) return false;
        const engine::Vector2 spot = o->WorldRect().Center();
        const bool reaches = app->Events().RaycastControl(spot) == o;
        app->QueuePointerDown(spot);
        app->QueuePointerUp(spot);
        Frames(1);
        return reaches;
    }
    // The selected control's name, "(none)" without one.
    std::string Selected() const {
        engine::GameObject* o = app->Events().CurrentSelectedGameObject();
        return o != nullptr ? o->Name() : "(none)";
    }
    std::string SceneName() const { return engine::SceneManager::ActiveSceneName(); }
};
