// The card decks of the window: the index reader, drawing one face, the worker
// and the fall-back to the drawn cards.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/CardDecks.h"
#include "platform/Layout.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/sdl/CardArt.h"
#include "platform/sdl/DeckIndex.h"
#include "platform/sdl/SdlPainter.h"
#include "platform/sdl/SvgDeck.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
// The back comes from the game's own assets, not from a deck's folder, and is handed to CardArt
// beside the decks.
const fs::path kBack = fs::path(VANTOREL_ASSETS_DIR) / "cards" / "table_back.svg";

struct Rgba {
    int r, g, b, a;
};
// Pixels lie row by row with alpha in the top byte, then red, green and blue. The index is not
// checked, so x and y must lie inside the picture: in one 140 wide, (70, 100) is entry 100 * 140 +
// 70 = 14070.
Rgba At(const CardPixels& p, int x, int y) {
    const std::uint32_t v = p.argb[static_cast<std::size_t>(y * p.w + x)];
    return {static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255),
            static_cast<int>(v >> 24)};
}
int Count(const CardPixels& p, bool (*match)(Rgba)) {
    int n = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) n += match(At(p, x, y)) ? 1 : 0;
    return n;
}
// The alpha limit leaves out the half-clear pixels that smoothing puts along an edge, so the
// counts below hold solid ones.
bool Opaque(Rgba c) { return c.a > 200; }
// The limits are wide enough for the packaged deck's own shades as well as the test ink #d01010,
// which is 208, 16, 16.
bool Red(Rgba c) { return c.a > 200 && c.r > 150 && c.g < 90 && c.b < 90; }
bool Dark(Rgba c) { return c.a > 200 && c.r < 70 && c.g < 70 && c.b < 70; }

// Binary mode keeps the bytes as given, zero bytes included. The stream is a temporary, so the
// file is closed before the function returns and can be read at once.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A deck of plain cards: a white card with a suit-coloured disc, laid out on a
// sheet as the packaged decks are; `skip` is left out.
std::string DeckSvg(const std::string& skip = "") {
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"450\">\n";
    int i = 0;
    for (int color = 1; color <= 4; ++color) {
        // The position i advances in the loop header, so a skipped card leaves its cell empty
        // instead of shifting the cards after it.
        for (int num = 2; num <= 14; ++num, ++i) {
            const std::string id = DeckElementName(num, color);
            if (id == skip) continue;
            const std::string ink = color == 2 || color == 3 ? "#d01010" : "#101010";
            // Cells are 75 by 105 and cards 70 by 100, which leaves a gap of 5 between neighbours.
            // Card 14 falls in column 1 of row 1 and moves by 75,105; the last column ends at 12 *
            // 75 + 70 = 970, inside the sheet's 1000.
            svg += "<g id=\"" + id + "\" transform=\"translate(" + std::to_string((i % 13) * 75) + "," +
                   std::to_string((i / 13) * 105) + ")\"><rect width=\"70\" height=\"100\" fill=\"#ffffff\"/>" +
                   "<circle cx=\"35\" cy=\"50\" r=\"22\" fill=\"" + ink + "\"/></g>\n";
        }
    }
    return svg + "</svg>\n";
}

void WriteDeck(const fs::path& folder, const std::string& id, const std::string& name, const std::string& svg) {
    // The second, translated name must not replace the plain one: the tests expect "Alpha", not
    // "Anders".
    Write(folder / id / "index.desktop", "[KDE Backdeck]\nName=" + name + "\nName[de]=Anders\nSVG=cards.svgz\n");
    // The file is plain SVG text in spite of its ending, so opening it also relies on the reader
    // taking uncompressed content.
    Write(folder / id / "cards.svgz", svg);
}

// Gives each test an empty place for its decks, named after the test so that tests running at the
// same time do not share files. SetUp clears it too, in case an aborted run left something behind.
// The folder itself is made by the first Write; a test that writes nothing has none.
class Decks : public ::testing::Test {
protected:
    void SetUp() override {
        // A parameterised test's name holds a slash, so its folder lies one level deeper; Write
        // creates the levels in between.
        mFolder = fs::temp_directory_path() /
                  ("vantorel-decks-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(mFolder);
    }
    void TearDown() override { fs::remove_all(mFolder); }
    fs::path mFolder;
};
}  // namespace

TEST_F(Decks, IndexListsUsableDecksByNameWithTheirFiles) {
    // Beta is written before Alpha, so a list in order of creation would not pass.
    WriteDeck(mFolder, "svg-b", "Beta", DeckSvg());
    WriteDeck(mFolder, "svg-a", "Alpha", DeckSvg());
    // Unusable: no index, an index naming a missing file, a file outside the folder.
    Write(mFolder / "svg-noindex" / "cards.svgz", DeckSvg());
    Write(mFolder / "svg-nofile" / "index.desktop", "[KDE Backdeck]\nName=Gone\nSVG=gone.svgz\n");
    // The path leads to a file that does exist, so the deck can only be refused for lying outside
    // its own folder.
    Write(mFolder / "svg-escape" / "index.desktop", "[KDE Backdeck]\nName=Out\nSVG=../svg-a/cards.svgz\n");
    // Keys of another section do not count.
    Write(mFolder / "svg-other" / "index.desktop", "[Other]\nName=Other\nSVG=cards.svgz\n");
    Write(mFolder / "svg-other" / "cards.svgz", DeckSvg());

    const auto decks = DeckIndex::Read(mFolder);
    ASSERT_EQ(decks.size(), 2u);
    EXPECT_EQ(decks[0].id, "svg-a");
    EXPECT_EQ(decks[0].name, "Alpha");
    EXPECT_EQ(decks[0].svg, mFolder / "svg-a" / "cards.svgz");
    EXPECT_EQ(decks[1].name, "Beta");
    // A missing folder counts as no decks, not as an error.
    EXPECT_TRUE(DeckIndex::Read(mFolder / "missing").empty());
}

// Reads the decks installed on the machine, so it needs the package named in the message below.
TEST(DeckIndexSystem, ThePackagedDecksIncludeTheDefault) {
    const auto decks = DeckIndex::Read(DeckIndex::SystemFolder());
    const auto it =
        std::find_if(decks.begin(), decks.end(), [](const DeckEntry& d) { return d.id == CardArt::kDefaultDeck; });
    // Checked with ASSERT because the lines after it dereference the iterator.
    ASSERT_NE(it, decks.end()) << "kdegames-card-data-kf5 is not installed (scripts/deps.sh)";
    EXPECT_EQ(it->name, "Nicu White");
    EXPECT_TRUE(fs::is_regular_file(it->svg));
}

TEST_F(Decks, AFaceIsDrawnInItsSuitsColourInTheMiddleOfItsPicture) {
    WriteDeck(mFolder, "svg-a", "Alpha", DeckSvg());
    std::string error;
    auto deck = SvgDeck::Open(mFolder / "svg-a" / "cards.svgz", SvgDeck::FaceElements(), error);
    ASSERT_TRUE(deck) << error;
    // The test cards are 70 by 100, so width over height is 0.7.
    EXPECT_NEAR(deck->Aspect(), 0.7, 1e-6);
    CardPixels heart, spade;
    // Drawn at twice the sheet's size: the disc's centre (35, 50) lands on (70, 100), the pixel
    // looked at below.
    ASSERT_TRUE(deck->Render("7_heart", 140, 200, heart, error)) << error;
    ASSERT_TRUE(deck->Render("king_spade", 140, 200, spade, error)) << error;
    EXPECT_EQ(heart.w, 140);
    EXPECT_EQ(heart.h, 200);
    EXPECT_TRUE(Red(At(heart, 70, 100)));
    EXPECT_TRUE(Dark(At(spade, 70, 100)));
    // Its own card only: white corners, not the neighbours on the sheet.
    EXPECT_TRUE(Opaque(At(heart, 2, 2)) && At(heart, 2, 2).r > 240 && At(heart, 2, 2).b > 240);
    // 140 by 200 has the card's own shape, so the white card fills the picture to its last pixel.
    EXPECT_EQ(Count(heart, Opaque), 140 * 200);
    // A wider picture keeps the card's shape, centred, clear beside it.
    CardPixels wide;
    // At a height of 200 the card is 140 wide, so it spans x 80 to 220 of the 300: x = 5 is clear
    // and x = 150 is the disc's centre.
    ASSERT_TRUE(deck->Render("7_heart", 300, 200, wide, error)) << error;
    EXPECT_EQ(At(wide, 5, 100).a, 0);
    EXPECT_TRUE(Red(At(wide, 150, 100)));
}

TEST(DefaultDeck, AFaceOfThePackagedDeckIsDrawnWithItsSuitsColour) {
    const auto decks = DeckIndex::Read(DeckIndex::SystemFolder());
    const auto it =
        std::find_if(decks.begin(), decks.end(), [](const DeckEntry& d) { return d.id == CardArt::kDefaultDeck; });
    ASSERT_NE(it, decks.end()) << "kdegames-card-data-kf5 is not installed (scripts/deps.sh)";
    std::string error;
    auto deck = SvgDeck::Open(it->svg, SvgDeck::FaceElements(), error);
    ASSERT_TRUE(deck) << error;
    CardPixels heart, spade;
    ASSERT_TRUE(deck->Render("queen_heart", 140, 196, heart, error)) << error;
    ASSERT_TRUE(deck->Render("10_spade", 140, 196, spade, error)) << error;
    // Only four fifths need be solid, 21952 of 27440 pixels, since a real card may have rounded
    // corners and margins.
    EXPECT_GT(Count(heart, Opaque), 140 * 196 * 8 / 10);
    EXPECT_GT(Count(heart, Red), 200);
    EXPECT_GT(Count(spade, Dark), 200);
    // Red on a spade would mean that a neighbour on the sheet or the wrong element was drawn.
    EXPECT_EQ(Count(spade, Red), 0);
}

// Take never draws by itself: it hands over a finished picture or returns null and leaves the
// request to the worker. WaitIdle lets the worker catch up, which makes the order of events here
// certain.
TEST_F(Decks, TheWorkerDrawsWhatIsAskedAndTheRestOfTheDeckAtThatSize) {
    WriteDeck(mFolder, "svg-a", "Alpha", DeckSvg());
    CardArt art(mFolder, kBack);
    EXPECT_EQ(art.Installed(), (std::vector<CardDeckInfo>{{"svg-a", "Alpha"}}));
    art.Use("svg-a");
    EXPECT_EQ(art.InUse(), "svg-a");
    // Opening the deck is the worker's job too, so the state is looked at only after it has gone
    // idle.
    art.WaitIdle();
    ASSERT_EQ(art.Current(), CardArt::State::Ready);
    EXPECT_EQ(art.Take("1_heart", 70, 100), nullptr);  // asked now, drawn by the worker
    art.WaitIdle();
    const auto heart = art.Take("1_heart", 70, 100);
    ASSERT_NE(heart, nullptr);
    EXPECT_TRUE(Red(At(*heart, 35, 50)));
    // Handed over: not kept twice.
    EXPECT_EQ(art.Take("1_heart", 70, 100), nullptr);
    // The Take just above asked once more, so the worker has to finish again before the other
    // pictures are looked for.
    art.WaitIdle();
    // The others at that size came with it, the table's back too.
    const auto back = art.Take("back", 70, 100);
    ASSERT_NE(back, nullptr);
    EXPECT_GT(Count(*back, Opaque), 70 * 100 * 9 / 10);
    // This card was not asked for before, so a picture on the first call shows that the worker
    // drew it along with the heart.
    EXPECT_NE(art.Take("2_club", 70, 100), nullptr);
}

TEST_F(Decks, AnotherDeckReplacesThePicturesOfTheFirst) {
    WriteDeck(mFolder, "svg-a", "Alpha", DeckSvg());
    WriteDeck(mFolder, "svg-b", "Beta", DeckSvg());
    CardArt art(mFolder, kBack);
    art.Use("svg-a");
    art.WaitIdle();
    const auto before = art.Generation();
    art.Use("svg-b");
    // The generation changes within Use itself, before the new deck is ready, so a holder of old
    // pictures can tell at once that they are out of date.
    EXPECT_NE(art.Generation(), before);
    EXPECT_EQ(art.InUse(), "svg-b");
    // Make is called without a WaitIdle first and still returns a picture, unlike a first Take;
    // the deck is ready once it has.
    ASSERT_NE(art.Make("5_diamond", 35, 50), nullptr);
    EXPECT_EQ(art.Current(), CardArt::State::Ready);
}

// Where no deck can be shown the drawn cards are, logged once.
struct Broken {
    const char* what;
    std::string svg;     // empty: no deck folder at all
    const char* logged;  // a part of the one warning
};

// Takes the folder from Decks and one faulty deck from the parameter, so that all cases run
// through the same body.
class BrokenDecks : public Decks, public ::testing::WithParamInterface<Broken> {};

TEST_P(BrokenDecks, FallBackToTheDrawnCardsAndSaySoOnce) {
    const Broken& c = GetParam();
    // With an empty text no folder is made at all, which is the case of a missing package.
    if (!c.svg.empty()) WriteDeck(mFolder, "svg-x", "X", c.svg);
    LogCapture log;
    {
        CardArt art(mFolder, kBack);
        art.Use("svg-x");
        art.WaitIdle();
        EXPECT_EQ(art.Current(), CardArt::State::Drawn);
        // Both ways to a picture give null in this state, which is what tells a caller to use the
        // drawn card.
        EXPECT_EQ(art.Make("1_heart", 70, 100), nullptr);
        EXPECT_EQ(art.Take("1_heart", 70, 100), nullptr);
        // This deck is not installed either; a warning that names only svg-a is passed over by the
        // filter below.
        art.Use("svg-a");  // and back: still one warning for svg-x
        art.WaitIdle();
        art.Use("svg-x");
        art.WaitIdle();
        EXPECT_EQ(art.Current(), CardArt::State::Drawn);
    }
    int warnings = 0;
    for (const auto& line : log.Lines()) {
        // Keeps warnings that name svg-x. Each must give its cause and say what is shown instead,
        // and the count must be one although the deck was chosen twice.
        if (line.level != LogLevel::Warning || line.text.find("svg-x") == std::string::npos) continue;
        ++warnings;
        EXPECT_NE(line.text.find(c.logged), std::string::npos) << line.text;
        EXPECT_NE(line.text.find("the drawn cards are shown"), std::string::npos) << line.text;
    }
    EXPECT_EQ(warnings, 1) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenDecks,
    ::testing::Values(Broken{"no package", "", "no card decks installed"},
                      Broken{"corrupt file", std::string("\x1f\x8b\x08\x00garbage, not a deck", 24), "cannot read"},
                      Broken{"not an SVG", "<html><body>no</body></html>", "cannot read"},
                      Broken{"element missing", DeckSvg("king_spade"), "no element king_spade"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "not an SVG" becomes
        // "not_an_SVG".
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

// A frame never waits for card art: a card first shown stands in as the drawn
// card while the worker draws the deck's picture, which a later frame shows.
TEST_F(Decks, TheFirstFrameOfACardShowsTheDrawnCardWhileTheWorkerDrawsIt) {
    // A deck whose faces are all green, a colour no drawn card has.
    std::string svg = DeckSvg();
    // Ends because the new text does not contain the old one; both have seven characters, so
    // nothing else in the file moves.
    for (std::size_t at; (at = svg.find("#d01010")) != std::string::npos;) svg.replace(at, 7, "#10c010");
    for (std::size_t at; (at = svg.find("#101010")) != std::string::npos;) svg.replace(at, 7, "#10c010");
    WriteDeck(mFolder, "svg-green", "Green", svg);
    CardArt art(mFolder, kBack);
    art.Use("svg-green");
    art.WaitIdle();
    ASSERT_EQ(art.Current(), CardArt::State::Ready);

    // RGBA32 names the order of the bytes in memory, so p[0] is red, p[1] green and p[2] blue on
    // any machine. Rows are stepped by the pitch, which may be more than 1280 * 4.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    // Counts pixels near #10c010, that is 16, 192, 16, in the area where the card stands. It reads
    // the surface, so it sees what was really painted.
    auto green = [&] {
        int n = 0;
        for (int y = 300; y < 500; ++y)
            for (int x = 500; x < 640; ++x) {
                const Uint8* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
                n += p[1] > 150 && p[0] < 60 && p[2] < 60;
            }
        return n;
    };
    {
        Scene scene("Table");
        Sprite card;
        card.name = "ace of hearts";
        card.deckElement = "1_heart";
        card.label = "A";
        // The card is twice the sheet's width, so its disc has a radius of about 44 and some 6000
        // pixels, far above the 1000 asked for below.
        Layout(scene.Root()).AddImage("Card", {500, 300, 140, 196}, std::make_shared<const Sprite>(card));
        SdlPainter painter(renderer, VANTOREL_ASSETS_DIR);
        painter.UseCards(&art, false);
        painter.Paint(scene);
        EXPECT_EQ(green(), 0) << "the deck's picture was drawn on this thread for the first frame";
        // The first Paint has asked for the picture; once the worker is idle the same scene,
        // painted again, picks it up.
        art.WaitIdle();
        painter.Paint(scene);
        EXPECT_GT(green(), 1000) << "the worker's picture did not come";
    }
    // By now the painter has left its scope, so it went before the renderer it was given. The
    // renderer in turn goes before the surface it draws into.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
