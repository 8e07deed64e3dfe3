#include <gtest/gtest.h>

#include <string>

#include "app/game/GameScenes.h"
#include "platform/Application.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Scene.h"
#include "platform/SceneManager.h"
#include "platform/Text.h"

using namespace engine;

namespace {
// A 720-wide canvas on a 390 CSS pixel phone is drawn at 390/720: 12 CSS pixels
// of text and 64 of card are 23 and 119 canvas pixels.
constexpr int kSmallestText = 23;
constexpr float kNarrowestCard = 119;

bool Inside(const Rect& r, const Rect& canvas) {
    return r.x >= canvas.x - 0.5f && r.y >= canvas.y - 0.5f && r.x + r.w <= canvas.w + 0.5f &&
           r.y + r.h <= canvas.h + 0.5f;
}

void Check(const GameObject& o, const Rect& canvas, std::string& faults) {
    const Rect at = o.WorldRect();
    if (at.w > 0 && at.h > 0 && !Inside(at, canvas)) faults += "  " + o.Path() + " lies outside the canvas\n";
    if (const auto* text = o.GetComponent<Text>(); text && text->fontSize < kSmallestText)
        faults += "  " + o.Path() + ": text of " + std::to_string(text->fontSize) + " px\n";
    if (const auto* image = o.GetComponent<Image>();
        image && image->sprite && !image->sprite->deckElement.empty() && at.w < kNarrowestCard)
        faults += "  " + o.Path() + ": card " + std::to_string(static_cast<int>(at.w)) + " px wide\n";
    for (int i = 0; i < o.ChildCount(); ++i) Check(*o.GetChild(i), canvas, faults);
}
}  // namespace

// Every object every screen builds (hidden popups too) on the upright canvas:
// inside it, no text under 12 CSS pixels and no card under 64 on a phone.
TEST(ScreenLayout, UprightScreensAreReadableOnAPhone) {
    Application app;  // builders reach for its event system
    SceneManager::ClearRegistry();
    GameScenes::RegisterAll();
    for (const std::string& name : SceneManager::RegisteredNames()) {
        Scene scene(name, Orientation::Portrait);
        scene.BeginBuild();  // laid out, never woken
        (*SceneManager::Builder(name))(scene.Root());
        std::string faults;
        Check(scene.Root(), scene.Root().GetRect(), faults);
        EXPECT_TRUE(faults.empty()) << name << ":\n" << faults;
    }
    SceneManager::ClearRegistry();
}
