// The reveal sequencer, the sounds and the blink on their own, plus the save
// when the table loses focus.
#include <gtest/gtest.h>

#include <filesystem>

#include "TableFixture.h"
#include "platform/AudioSource.h"
#include "platform/Image.h"
#include "platform/LocalStorage.h"
#include "platform/Paths.h"
#include "platform/SceneManager.h"
#include "platform/Services.h"
#include "platform/fakes/FakeBackendClient.h"
#include "player/GameState.h"
#include "table/Blink.h"
#include "table/DrawEngine.h"
#include "table/GamePlayController.h"
#include "table/SoundManager.h"

using namespace tabletest;

namespace {

// Runs DrawEngine, SoundManager and Blink on small scenes where a test sets every frame's length,
// and uses the full table where the behaviour depends on it.
class Pieces : public TableFixture {
protected:
    // What the sequencer's listeners saw: the positions in order of arrival, and how often the
    // finish was announced.
    struct Reveal {
        std::vector<int> positions;
        int finished = 0;
    };
    // A sequencer alone on a scene of its own, with a sound manager.
    DrawEngine& LoneSequencer(Reveal& seen) {
        // The builder runs inside StartScene and its listeners keep a reference to seen, so the
        // caller's Reveal must outlive the scene. It also fills lone, which is why lone is read
        // after StartScene.
        engine::SceneManager::Register("Lone", [this, &seen](engine::GameObject& canvas) {
            auto& sounds = canvas.AddChild("SoundManager").AddComponent<SoundManager>();
            auto& flip = canvas.AddChild("Flip").AddComponent<engine::AudioSource>();
            flip.clip = engine::MakeClip("card_flip", 900, 900, 0.05f);
            sounds.CardFlipSound = &flip;
            auto& d = canvas.AddChild("DrawEngine").AddComponent<DrawEngine>();
            d.OnRequestCardDraw.AddListener([&seen](int p, CardRef) { seen.positions.push_back(p); });
            d.OnDrawFinished.AddListener([&seen] { ++seen.finished; });
            lone = &d;
        });
        engine::LocalStorage::Current().SetString("SoundFX", "True");
        EXPECT_TRUE(app->StartScene("Lone"));
        Frames(1);
        return *lone;
    }
    // Owned by the scene, not by the fixture; null until LoneSequencer has started its scene.
    DrawEngine* lone = nullptr;
};

TEST_F(Pieces, FiveCardsComeInOrderOnePerDelayWithAFlipEach) {
    Reveal seen;
    DrawEngine& d = LoneSequencer(seen);
    // Clears what was recorded so far, so the count at the end covers this reveal alone.
    engine::Audio::Reset();
    d.BeginDraw({0, 1, 2, 3, 4}, Cards({"2C", "3C", "4C", "5C", "6C"}), 0.14f);
    Frames(8, 1.0 / 60);  // 0.133 s: not yet over the delay
    EXPECT_TRUE(seen.positions.empty());
    Frames(1, 1.0 / 60);
    EXPECT_EQ(seen.positions, std::vector<int>{0});
    // A card needs nine frames of 1/60 s to pass 0.14 s, so five need 45. With the 9 frames
    // already run this makes 49, enough for the last card and the finish.
    Frames(40, 1.0 / 60);
    EXPECT_EQ(seen.positions, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(seen.finished, 1);
    EXPECT_FALSE(d.IsDrawing());
    EXPECT_EQ(engine::Audio::Played().size(), 5u);
}

TEST_F(Pieces, ASlowFrameShowsOneCardAndDropsTheSpareTime) {
    Reveal seen;
    DrawEngine& d = LoneSequencer(seen);
    d.BeginDraw({1, 3, 4}, Cards({"2C", "3C", "4C"}), 0.14f);
    // Half a second would cover three delays of 0.14 s, but a frame reveals at most one card. Were
    // the rest carried, the next 0.1 s would bring position 3 at once.
    Frames(1, 0.5);
    EXPECT_EQ(seen.positions, std::vector<int>{1});
    Frames(1, 0.1);  // the 0.36 s beyond the delay were not carried
    EXPECT_EQ(seen.positions, std::vector<int>{1});
}

// The finish must be announced even with no cards, or a listener waiting for it would never go on.
TEST_F(Pieces, AnEmptyRevealFinishesInItsFirstFrameWithoutASound) {
    Reveal seen;
    DrawEngine& d = LoneSequencer(seen);
    engine::Audio::Reset();
    d.BeginDraw({}, {}, 0.14f);
    Frames(1);
    EXPECT_EQ(seen.finished, 1);
    EXPECT_TRUE(engine::Audio::Played().empty());
}

TEST_F(Pieces, SoundPreferenceIsReadFreshForEverySound) {
    Reveal seen;
    DrawEngine& d = LoneSequencer(seen);
    engine::LocalStorage::Current().SetString("SoundFX", "False");
    engine::Audio::Reset();
    d.BeginDraw({0, 1}, Cards({"2C", "3C"}), 0.14f);
    // Ten frames reveal the first card at the ninth, in silence. The preference then changes in
    // the middle of the reveal, and the second card at frame 18 is heard, which gives one clip in
    // all. The lower-case "true" counts as on as well.
    Frames(10, 1.0 / 60);
    engine::LocalStorage::Current().SetString("SoundFX", "true");
    Frames(10, 1.0 / 60);
    EXPECT_EQ(engine::Audio::Played().size(), 1u);
}

TEST_F(Pieces, BlinkTogglesAfterItsDelayPlaysItsClipAndNeedsAGraphic) {
    engine::Image* graphic = nullptr;
    Blink* withoutGraphic = nullptr;
    engine::SceneManager::Register("Blinks", [&](engine::GameObject& canvas) {
        auto& target = canvas.AddChild("Glow").AddComponent<engine::Image>();
        graphic = &target;
        auto& blink = canvas.AddChild("Blinker").AddComponent<Blink>();
        blink.imageToToggle = &target;
        blink.clip = engine::MakeClip("blink", 500, 500, 0.05f);
        // Gets no imageToToggle, so it must stay idle instead of toggling a null pointer.
        withoutGraphic = &canvas.AddChild("Idle").AddComponent<Blink>();
    });
    engine::LocalStorage::Current().SetString("SoundFX", "False");  // not for the blink's clip
    ASSERT_TRUE(app->StartScene("Blinks"));
    engine::Audio::Reset();
    Frames(1, 0.25);  // starts: on, first toggle due 0.5 s later
    EXPECT_TRUE(graphic->gameObject().ActiveSelf());
    Frames(2, 0.25);
    EXPECT_FALSE(graphic->gameObject().ActiveSelf());
    // One more second brings exactly one toggle. At a steady half-second pace there would be two,
    // leaving the graphic off with three clips played.
    Frames(4, 0.25);
    EXPECT_TRUE(graphic->gameObject().ActiveSelf());
    EXPECT_EQ(engine::Audio::Played().size(), 2u);
    EXPECT_FALSE(withoutGraphic->isBlinking);
}

TEST_F(Pieces, TheTablesBlinkGoesAtTheFirstDealClick) {
    StartTable("Practice", 100, 1.25);
    EXPECT_NE(Find("HandResultFrame")->GetComponent<Blink>(), nullptr);
    ASSERT_TRUE(Click("DealButton"));
    // Checked without running a frame: the click removes the component itself rather than pausing
    // it.
    EXPECT_EQ(Find("HandResultFrame")->GetComponent<Blink>(), nullptr);
}

TEST_F(Pieces, LosingFocusSavesToTheBackendOnlyWhenLoggedIn) {
    StartTable("Practice", 100, 1.25);
    // Drops anything logged while the table started, so a save found below comes from the focus
    // change.
    log->Clear();
    app->QueueFocus(false);
    Frames(1);
    EXPECT_FALSE(log->Contains("UserSettings: Saving all settings to local storage"));

    auto backend = std::make_shared<engine::FakeBackendClient>();
    engine::Services::SetBackend(backend);
    GameState::mVaultryEngine->LoginWithDeviceID("device-1");
    Frames(2);
    // Focus was already lost in the first half, so it is regained first to make the next loss a
    // real change.
    app->QueueFocus(true);
    app->QueueFocus(false);
    Frames(2);
    EXPECT_TRUE(log->Contains("UserSettings: Saving all settings to local storage"));
}

}  // namespace

// Every picture the table and its popups name is drawn: a size without its file
// falls back to a flat box.
TEST_F(TableFixture, EveryPictureTheTableNamesExists) {
    StartTable("Practice", 100, 1.25);
    const auto assets = engine::Paths::AssetsFolder();
    // Passing true takes in inactive objects too, which is how popups that are still hidden get
    // checked.
    for (auto* image : app->ActiveScene()->Root().GetComponentsInChildren<engine::Image>(true)) {
        // Images without a sprite, or whose sprite has no path, name no file to look for.
        if (!image->sprite || image->sprite->path.empty()) continue;
        EXPECT_TRUE(std::filesystem::exists(assets / image->sprite->path))
            << image->gameObject().Name() << ": " << image->sprite->path;
    }
}
