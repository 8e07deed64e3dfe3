// The window's first frame kept between runs: shown again only for the very
// frame it was drawn from, pixel for pixel.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cachefile/CacheFile.h"
#include "platform/Layout.h"
#include "platform/Scene.h"
#include "platform/Sprite.h"
#include "platform/sdl/SdlPainter.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Each test gets its own dummy window, software renderer and scratch folder, and the painters are
// locals of the test bodies, so they are gone before TearDown destroys the renderer they draw
// with.
class KeptFrame : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before SDL_Init, which picks the video driver; the dummy one needs no display.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // Keeps the window surface in plain memory. The software renderer draws into that same
        // surface, which is what lets Shown and Blank reach the frame through
        // SDL_GetWindowSurface.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        mWindow = SDL_CreateWindow("kept", 0, 0, 1280, 720, 0);
        ASSERT_NE(mWindow, nullptr);
        mRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_SOFTWARE);
        ASSERT_NE(mRenderer, nullptr);
        SDL_RenderSetLogicalSize(mRenderer, 1280, 720);
        mFolder = fs::temp_directory_path() / ("vantorel-kept-" + std::to_string(getpid()));
        fs::create_directories(mFolder / "assets" / "menu");
        // The picture is copied so that a test can change its file time without touching the real
        // asset.
        fs::copy_file(fs::path(VANTOREL_ASSETS_DIR) / "menu" / "credit_330x56.png",
                      mFolder / "assets" / "menu" / "credit_330x56.png");
        // The cache folder is not created here, so the kept file can appear only if keeping a
        // frame also makes its folder.
        mFile = (mFolder / "cache" / "first-frame.bin").string();
    }
    // GoogleTest runs this even when an assertion in SetUp failed, hence the null checks. The
    // renderer goes before its window, and both before SDL_Quit.
    void TearDown() override {
        if (mRenderer) SDL_DestroyRenderer(mRenderer);
        if (mWindow) SDL_DestroyWindow(mWindow);
        SDL_Quit();
        fs::remove_all(mFolder);
    }

    // Two scenes built here differ in nothing but the label, so a refusal between them can be put
    // down to the text alone.
    void Build(Scene& scene, const std::string& label) {
        Layout ui(scene.Root());
        ui.AddImage("Background", {0, 0, 1280, 720}, Color::RGB(10, 70, 40));
        ui.AddImage("Dim", {0, 0, 1280, 720}, Color::RGB(0, 0, 0, 120));
        Sprite credit;
        credit.path = "menu/credit_330x56.png";
        ui.AddImage("Credit", {900, 20, 330, 56}, std::make_shared<const Sprite>(credit));
        ui.AddText("Title", {340, 200, 600, 80}, label, {.fontSize = 40, .color = Color::RGB(250, 200, 60)});
        ui.AddButton("Ok", {540, 400, 200, 80}, "OK", [] {});
    }

    // Converts to ARGB8888 whatever the window's own format, so results compare as plain numbers:
    // 1280 * 720 = 921600 pixels in rows of 5120 bytes.
    std::vector<Uint32> Shown() {
        SDL_Surface* s = SDL_GetWindowSurface(mWindow);
        std::vector<Uint32> pixels(1280 * 720);
        SDL_ConvertPixels(1280, 720, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                          1280 * 4);
        return pixels;
    }
    // Fills the window with magenta, a colour Build does not use, so pixels left from an earlier
    // draw cannot pass for a kept frame.
    void Blank() {
        SDL_Surface* s = SDL_GetWindowSurface(mWindow);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 0, 255));
    }
    // Draws the scene as a first frame does and keeps it; the pixels shown.
    std::vector<Uint32> DrawAndKeep(const Scene& scene) {
        SdlPainter painter(mRenderer, mFolder / "assets");
        painter.List(scene, {});
        // The description is taken after List, which gives the painter its scene, and is handed to
        // Keep once the frame has been drawn and presented.
        const std::string description = painter.Describe();
        EXPECT_FALSE(description.empty());
        painter.Draw();
        SDL_RenderPresent(mRenderer);
        painter.Keep(mFile, description);
        return Shown();  // the painter's end waits for the file
    }
    // Uses a new painter, as a new run would, so nothing remembered from drawing can help. The
    // answer is whether the file was accepted; the pixels are not compared here.
    bool ShowsKept(const Scene& scene) {
        Blank();
        SdlPainter painter(mRenderer, mFolder / "assets");
        painter.List(scene, {});
        return painter.ShowKept(mFile, painter.Describe());
    }

    SDL_Window* mWindow = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    fs::path mFolder;
    std::string mFile;
};

TEST_F(KeptFrame, TheSameFrameShowsTheKeptPixelsAndNeedsNoRedraw) {
    Scene scene("Menu");
    Build(scene, "Welcome back");
    const std::vector<Uint32> drawn = DrawAndKeep(scene);
    ASSERT_TRUE(fs::exists(mFile));

    Blank();
    SdlPainter painter(mRenderer, mFolder / "assets");
    painter.List(scene, {});
    ASSERT_TRUE(painter.ShowKept(mFile, painter.Describe()));
    SDL_RenderPresent(mRenderer);
    EXPECT_EQ(Shown(), drawn);
    // The next frame of the same screen draws nothing; its labels are made then.
    EXPECT_FALSE(painter.List(scene, {}));
    painter.Warm();
    // Draw is called although List reported nothing to redraw, so that real drawing is compared
    // with the kept pixels as well.
    painter.Draw();
    SDL_RenderPresent(mRenderer);
    EXPECT_EQ(Shown(), drawn) << "the frame drawn differs from the one kept";
}

TEST_F(KeptFrame, AnythingElseIsDrawnNotShownFromTheFile) {
    Scene scene("Menu");
    Build(scene, "Welcome back");
    DrawAndKeep(scene);
    ASSERT_TRUE(ShowsKept(scene));

    Scene other("Menu");
    Build(other, "Welcome back!");
    EXPECT_FALSE(ShowsKept(other)) << "another label";

    // A picture's file changed (its time) is another frame.
    const fs::path picture = mFolder / "assets" / "menu" / "credit_330x56.png";
    // The bytes stay the same and only the time moves by five seconds, so the time alone must
    // cause the refusal. Keeping the frame again below records the new time.
    fs::last_write_time(picture, fs::last_write_time(picture) + std::chrono::seconds(5));
    EXPECT_FALSE(ShowsKept(scene)) << "a changed picture";
    DrawAndKeep(scene);
    ASSERT_TRUE(ShowsKept(scene));

    // The offsets are measured once and used in all three rounds, which relies on the same scene
    // giving a file of the same length each time.
    const auto size = fs::file_size(mFile);
    struct Spoil {
        const char* what;
        std::uintmax_t at;  // a byte flipped there; past the end: the file cut short
    };
    for (const Spoil& spoil : {Spoil{"a pixel", size - 4000}, Spoil{"the last byte", size - 1}, Spoil{"cut", size}}) {
        SCOPED_TRACE(spoil.what);
        // Keeps a whole file again, so damage from the round before does not carry over.
        DrawAndKeep(scene);
        if (spoil.at < size) {
            std::fstream f(mFile, std::ios::in | std::ios::out | std::ios::binary);
            f.seekg(static_cast<std::streamoff>(spoil.at));
            // XOR with 0x40 flips one bit, so the byte is sure to change: 0x00 becomes 0x40 and
            // 0x41 becomes 0x01. Reading moves the stream's position on by one, so the seekp below
            // returns to the same byte; a seek is also required between reading and writing.
            const char c = static_cast<char>(f.get() ^ 0x40);
            f.seekp(static_cast<std::streamoff>(spoil.at));
            f.put(c);
        } else {
            // Reached when the offset equals the size, as in the "cut" case; the last 100 bytes
            // are dropped.
            fs::resize_file(mFile, size - 100);
        }
        EXPECT_FALSE(ShowsKept(scene));
    }
}

// The labels' libraries are loaded only once text is drawn: the kept frame
// names their files, and a start checks them.
TEST_F(KeptFrame, ATextLibraryOfAnotherVersionIsAnotherFrame) {
    Scene scene("Menu");
    Build(scene, "Welcome back");
    DrawAndKeep(scene);
    ASSERT_TRUE(ShowsKept(scene));
    std::size_t bytes = 0;
    std::string note;
    const auto block = cachefile::CacheFile::MapAnyBlock(mFile, {'V', 'N', 'T', 'R', 'F', 'R', 'M', '1'}, bytes, note);
    ASSERT_NE(block, nullptr) << note;
    std::vector<std::uint8_t> copy(block.get(), block.get() + bytes);
    // Searches the first 4096 bytes as text, so the block must be at least that long and name the
    // library within them.
    std::string text(reinterpret_cast<const char*>(copy.data()), 4096);
    const auto line = text.find("library ");
    ASSERT_NE(line, std::string::npos) << "no text library named";
    // Skips the word and the name to reach the next field. In "library a.so 123" the spaces are at
    // 7 and 12, so stamp is 13, the first digit. This counts on a name without spaces.
    const auto stamp = text.find(' ', text.find(' ', line) + 1) + 1;
    copy[stamp] = copy[stamp] == '1' ? '2' : '1';  // the file's size, as another version's
    // Written through CacheFile instead of patched in place as in the test above, so the refusal
    // comes from the changed description and not from a damaged file.
    ASSERT_TRUE(cachefile::CacheFile::WriteBlock(mFile, {'V', 'N', 'T', 'R', 'F', 'R', 'M', '1'}, 0, copy, note)) << note;
    EXPECT_FALSE(ShowsKept(scene));
}

TEST_F(KeptFrame, FramesWithCardsOrAScaledCanvasAreNotKept) {
    Scene scene("Table");
    Build(scene, "Deal");
    Sprite card;
    card.deckElement = "1_heart";
    card.label = "A";
    Layout(scene.Root()).AddImage("Card", {500, 300, 140, 196}, std::make_shared<const Sprite>(card));
    // One painter serves all three lists, which shows that Describe follows the latest List: the
    // card's empty answer does not stick to the plain scene.
    SdlPainter painter(mRenderer, mFolder / "assets");
    painter.List(scene, {});
    EXPECT_EQ(painter.Describe(), "") << "a card is drawn by a worker";

    Scene plain("Menu");
    Build(plain, "Welcome back");
    painter.List(plain, {});
    EXPECT_NE(painter.Describe(), "");
    // A 720x1280 canvas in the 1280x720 window is scaled by 720 / 1280 = 0.5625 to 405x720,
    // leaving bars at both sides. The scene is the one that had a description just before.
    SDL_RenderSetLogicalSize(mRenderer, 720, 1280);  // letterboxed and scaled
    painter.List(plain, {});
    EXPECT_EQ(painter.Describe(), "");
}

}  // namespace
