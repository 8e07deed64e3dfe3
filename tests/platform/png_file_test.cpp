/*
 * Checks that pictures survive a trip through SavePng and back, from a file with LoadPng and from
 * memory with DecodePng, and that failures give a reason. A computed pattern stands in for real
 * pictures, and results are compared row by row with SDL's own conversion of the original. Damaged
 * input is made by cutting or altering the bytes of a good file. Surfaces are plain SDL pointers
 * that the tests free themselves.
 */
#include "platform/sdl/PngFile.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace engine;
namespace fs = std::filesystem;

namespace {
// Only builds a path; the process id keeps test runs going on at the same time from sharing files.
fs::path Scratch(const std::string& name) {
    return fs::temp_directory_path() / ("vantorel-png-" + std::to_string(getpid()) + "-" + name);
}

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A picture whose every byte differs from its neighbours', alpha from clear to solid.
SDL_Surface* Pattern(Uint32 format, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, SDL_BITSPERPIXEL(format), format);
    // Fills whole rows, padding included. Values wrap at 256: x = 30, y = 10 gives 210 + 130 =
    // 340, stored as 84. Steps of 7 across and 13 down make swapped channels or shifted rows show
    // up.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < s->pitch; ++x)
            static_cast<Uint8*>(s->pixels)[y * s->pitch + x] = static_cast<Uint8>(x * 7 + y * 13);
    return s;
}

bool SamePixels(SDL_Surface* a, SDL_Surface* b) {
    if (a->w != b->w || a->h != b->h || a->format->format != b->format->format) return false;
    // Compares the pixel bytes and leaves out row padding, whose contents mean nothing and may
    // differ. An RGB24 row of 37 pixels has 111 bytes, while SDL pads its pitch to 112.
    const int row = a->w * a->format->BytesPerPixel;
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<Uint8*>(a->pixels) + y * a->pitch, static_cast<Uint8*>(b->pixels) + y * b->pitch,
                        static_cast<std::size_t>(row)) != 0)
            return false;
    return true;
}
}  // namespace

// What is written reads back bit for bit, in the format the game's pictures come in:
// RGBA when the surface has alpha (whatever its channel order), RGB when it has none.
TEST(PngFile, WrittenPicturesReadBackExactly) {
    struct Case {
        Uint32 written, read;
    };
    for (const Case c : {Case{SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_RGBA32},
                         Case{SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGBA32},
                         Case{SDL_PIXELFORMAT_RGB24, SDL_PIXELFORMAT_RGB24}}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(c.written));
        SDL_Surface* original = Pattern(c.written, 37, 11);
        const fs::path file = Scratch("round.png");
        std::string error;
        ASSERT_TRUE(SavePng(original, file, error)) << error;
        SDL_Surface* back = LoadPng(file, error);
        ASSERT_NE(back, nullptr) << error;
        // SDL's conversion is the independent reference: for ARGB8888 it reorders the channels,
        // for the other two cases it is a plain copy.
        SDL_Surface* expected = SDL_ConvertSurfaceFormat(original, c.read, 0);
        EXPECT_TRUE(SamePixels(back, expected));
        const std::string bytes = ReadAll(file);
        SDL_Surface* fromMemory = DecodePng(bytes.data(), bytes.size(), error);
        ASSERT_NE(fromMemory, nullptr) << error;
        EXPECT_TRUE(SamePixels(fromMemory, expected));
        for (SDL_Surface* s : {original, back, expected, fromMemory}) SDL_FreeSurface(s);
        fs::remove(file);
    }
}

// Damaged or foreign files give a reason and no picture.
TEST(PngFile, DamagedFilesAreRefusedWithAReason) {
    SDL_Surface* original = Pattern(SDL_PIXELFORMAT_RGBA32, 64, 64);
    const fs::path file = Scratch("good.png");
    std::string error;
    ASSERT_TRUE(SavePng(original, file, error)) << error;
    SDL_FreeSurface(original);
    const std::string good = ReadAll(file);
    fs::remove(file);
    std::string flipped = good;
    // The damage starts after the 8-byte signature and the 25-byte header chunk, and stops before
    // the 12-byte end chunk. The file still looks like a PNG at both ends, so the fault has to be
    // found in between.
    for (std::size_t i = 60; i < flipped.size() - 12; i += 7) flipped[i] = static_cast<char>(~flipped[i]);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "not a picture at all"},
        {"header only", good.substr(0, 8)},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"scrambled data", flipped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh string for each case, so a reason left by the one before cannot satisfy the
        // check.
        std::string why;
        SDL_Surface* s = DecodePng(c.bytes.data(), c.bytes.size(), why);
        EXPECT_EQ(s, nullptr);
        EXPECT_FALSE(why.empty());
        // SDL_FreeSurface ignores null, so this matters only if a picture came back against
        // expectation.
        SDL_FreeSurface(s);
    }
    std::string why;
    EXPECT_EQ(LoadPng(Scratch("missing.png"), why), nullptr);
    // The whole text is compared, including the system's own words for a missing file.
    EXPECT_EQ(why, "cannot read it: No such file or directory");
}

TEST(PngFile, AnUnwritablePlaceIsReported) {
    SDL_Surface* s = Pattern(SDL_PIXELFORMAT_RGBA32, 4, 4);
    std::string error;
    // The parent folder does not exist, so this also holds SavePng to not creating folders; the
    // message must name the full path.
    EXPECT_FALSE(SavePng(s, "/nonexistent-folder/x.png", error));
    EXPECT_EQ(error, "cannot write /nonexistent-folder/x.png: No such file or directory");
    SDL_FreeSurface(s);
}
