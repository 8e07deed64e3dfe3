// The window's frames: an unchanged canvas is not drawn again; the table's
// cards come from the default deck, or are drawn where there is none.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Application.h"
#include "platform/Layout.h"
#include "platform/SceneManager.h"
#include "platform/Text.h"
#include "platform/sdl/PngFile.h"
#include "platform/sdl/SdlFrontEnd.h"

using namespace engine;
namespace fs = std::filesystem;

TEST(WindowFrames, AnUnchangedCanvasIsNotDrawnAgain) {
    // Set before the window opens, because SDL reads the driver choice when it initializes. The
    // dummy drivers let the test run with no display or sound device, and the final 1 overrides a
    // value already in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SceneManager::ClearRegistry();
    Text* label = nullptr;
    SceneManager::Register("Still", [&label](GameObject& canvas) {
        Layout ui(canvas);
        ui.AddImage("Background", {0, 0, 1280, 720}, Color::RGB(0, 80, 40));
        // The canvas owns the label; the test borrows the pointer to change the text while the
        // scene is alive.
        label = &ui.AddText("Label", {100, 100, 400, 60}, "one");
    });
    SdlFrontEnd window;
    std::string error;
    ASSERT_TRUE(window.Open(error)) << error;
    Application app;
    ASSERT_TRUE(app.StartScene("Still"));
    for (int i = 0; i < 10; ++i) {
        app.RunFrame(1.0 / 60);
        window.PumpAndPresent();
    }
    // Ten frames ran but one was presented: the first had to be drawn, and the nine after it found
    // nothing changed.
    EXPECT_EQ(window.FramesPresented(), 1);
    label->SetText("two");
    app.RunFrame(1.0 / 60);
    window.PumpAndPresent();
    EXPECT_EQ(window.FramesPresented(), 2);
    // A change counts once. This frame follows the redraw with the text left as it is, so the
    // count stays at 2.
    app.RunFrame(1.0 / 60);
    window.PumpAndPresent();
    EXPECT_EQ(window.FramesPresented(), 2);
    // The window shown again is drawn again.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    // No RunFrame comes between this and the next present, so the third draw can come from the
    // event alone and not from a canvas change.
    SDL_PushEvent(&e);
    window.PumpAndPresent();
    EXPECT_EQ(window.FramesPresented(), 3);
}

namespace {
// Owns a decoded screenshot for pixel checks. A file that cannot be loaded leaves `s` null, so a
// test must assert on `s` before it calls At or Count.
struct Capture {
    SDL_Surface* s = nullptr;
    explicit Capture(const fs::path& png) {
        std::string error;
        if (SDL_Surface* raw = LoadPng(png, error)) {
            // RGBA32 means red, green, blue, alpha in memory order on either byte order, which
            // lets At read the four bytes by position.
            s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Capture() { SDL_FreeSurface(s); }
    SDL_Color At(int x, int y) const {
        // Rows are `pitch` bytes apart, which may be more than width * 4. The coordinates must lie
        // inside the image.
        const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    // Pixels of the rectangle within `tolerance` of a colour.
    int Count(int x0, int y0, int w, int h, SDL_Color c, int tolerance = 24) const {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const SDL_Color p = At(x, y);
                // Each channel is compared by itself and alpha is left out. With a tolerance of
                // 24, a red of 238 accepts 214 and up.
                n += std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance &&
                     std::abs(p.b - c.b) <= tolerance;
            }
        return n;
    }
};

// The table before and after a deal: captures/<tag>-back.png and <tag>-face.png.
void CaptureTable(const fs::path& dir, const std::string& tag, const std::string& env) {
    fs::create_directories(dir);
    const fs::path script = dir / (tag + ".vs");
    // The stream is a temporary, closed at the end of this statement, so the whole script is on
    // disk before the game starts. The fixed seed makes the same card come up on each run.
    std::ofstream(script) << "seed 7\nstart\nframes 5\nclick CloseButton\nclick LoadPracticeGame\nframes 30\n"
                          << "capture " << (dir / (tag + "-back.png")).string() << "\nclick DealButton\nframes 60\n"
                          << "capture " << (dir / (tag + "-face.png")).string() << "\n";
    // `env` sits among the assignments before the program's path, so the shell applies it to that
    // one process and the test's own environment stays as it was.
    const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + env + " '" VANTOREL_BINARY_DIR +
                                std::string("/app/game/vantorel' --script '") + script.string() + "' 2>/dev/null";
    // A failed assertion here returns from this helper, not from the calling test, which goes on
    // to check that both captures loaded.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The first card's slot on the table.
constexpr int kSlotX = 230, kSlotY = 392, kSlotW = 140, kSlotH = 196;
constexpr SDL_Color kGold{238, 192, 74, 255};
// Marks which back is on the table: the deck test expects no such pixels, the drawn test more than
// a quarter of the slot.
constexpr SDL_Color kDrawnBackBlue{26, 50, 132, 255};
constexpr SDL_Color kDrawnIvory{252, 250, 243, 255};
constexpr SDL_Color kRed{200, 30, 40, 255};
}  // namespace

TEST(WindowCards, TheTableShowsTheDefaultDeckWithTheTablesBack) {
    const fs::path dir = fs::path(VANTOREL_BINARY_DIR) / "tests" / "captures" / "cards";
    CaptureTable(dir, "deck", "");
    const Capture back(dir / "deck-back.png"), face(dir / "deck-face.png");
    ASSERT_TRUE(back.s && face.s);
    // The table's back: felt green with gold trim, not the drawn blue lattice.
    EXPECT_GT(back.Count(kSlotX, kSlotY, kSlotW, kSlotH, kGold), 500);
    EXPECT_EQ(back.Count(kSlotX, kSlotY, kSlotW, kSlotH, kDrawnBackBlue, 10), 0);
    // The dealt two of hearts: a white face with red pips, not the drawn ivory.
    EXPECT_GT(face.Count(kSlotX, kSlotY, kSlotW, kSlotH, {255, 255, 255, 255}, 3), kSlotW * kSlotH / 2);
    EXPECT_GT(face.Count(kSlotX, kSlotY, kSlotW, kSlotH, kRed, 60), 300);
    // White cannot pass for ivory here: their blues are 255 and 243, 12 apart against a tolerance
    // of 1. The white count above stays clear of ivory in the same way with its tolerance of 3.
    EXPECT_LT(face.Count(kSlotX, kSlotY, kSlotW, kSlotH, kDrawnIvory, 1), 100);
}

TEST(WindowCards, WithoutTheDeckPackageTheDrawnCardsShow) {
    const fs::path dir = fs::path(VANTOREL_BINARY_DIR) / "tests" / "captures" / "cards";
    // A deck directory that does not exist forces the fallback. The separate tag keeps these
    // captures apart from the deck test's in the shared directory.
    CaptureTable(dir, "drawn", "VANTOREL_CARDDECKS_DIR=/nonexistent");
    const Capture back(dir / "drawn-back.png"), face(dir / "drawn-face.png");
    ASSERT_TRUE(back.s && face.s);
    // The slot is 140 * 196 = 27440 pixels, so more than 6860 must be back blue and, below, more
    // than 13720 ivory.
    EXPECT_GT(back.Count(kSlotX, kSlotY, kSlotW, kSlotH, kDrawnBackBlue, 10), kSlotW * kSlotH / 4);
    EXPECT_GT(face.Count(kSlotX, kSlotY, kSlotW, kSlotH, kDrawnIvory, 2), kSlotW * kSlotH / 2);
    EXPECT_GT(face.Count(kSlotX, kSlotY, kSlotW, kSlotH, kRed, 60), 300);
}
