// vantorel-deck-pictures: draws each installed deck's 52 faces, and the table's
// back, to PNG pictures for the browser build, which has no SVG renderer. The
// output mirrors the paths the game reads: OUT/decks/ID/index.desktop beside
// OUT/decks/ID/FILE.svg.pictures/ELEMENT.png, and OUT/assets/cards/....
//   vantorel-deck-pictures DECKS_FOLDER BACK_SVG OUT HEIGHT [DECK_ID...]

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "platform/CardDecks.h"
#include "platform/sdl/DeckIndex.h"
#include "platform/sdl/PngFile.h"
#include "platform/sdl/SvgDeck.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {
bool Save(const CardPixels& pixels, const fs::path& file, std::string& error) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, pixels.w, pixels.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        error = SDL_GetError();
        return false;
    }
    for (int y = 0; y < pixels.h; ++y)
        std::memcpy(static_cast<char*>(s->pixels) + y * s->pitch, &pixels.argb[static_cast<std::size_t>(y) * pixels.w],
                    static_cast<std::size_t>(pixels.w) * 4);
    const bool ok = SavePng(s, file, error);
    SDL_FreeSurface(s);
    return ok;
}

// Every element of one SVG file at `height` pixels high; false (and why) on the first failure.
bool Draw(const fs::path& svg, const std::vector<std::string>& elements, const fs::path& out, int height,
          std::string& error) {
    auto deck = SvgDeck::Open(svg, elements, error);
    if (!deck) return false;
    const int width = static_cast<int>(height * deck->Aspect() + 0.5);
    fs::create_directories(out);
    for (const auto& element : elements) {
        CardPixels pixels;
        if (!deck->Render(element, width, height, pixels, error) || !Save(pixels, out / (element + ".png"), error)) {
            error = element + ": " + error;
            return false;
        }
    }
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::cerr << "usage: vantorel-deck-pictures DECKS_FOLDER BACK_SVG OUT HEIGHT [DECK_ID...]\n";
        return 2;
    }
    const fs::path decks = argv[1], back = argv[2], out = argv[3];
    const int height = std::atoi(argv[4]);
    if (height < 16 || height > 2048) {
        std::cerr << "vantorel-deck-pictures: HEIGHT must be 16..2048\n";
        return 2;
    }
    const std::set<std::string> only(argv + 5, argv + argc);
    std::string error;
    // The back's picture goes where the game looks for it, under the assets.
    if (!Draw(back, {kDeckBackElement}, out / "assets" / "cards" / (back.filename().string() + ".pictures"), height,
              error)) {
        std::cerr << "vantorel-deck-pictures: " << back << ": " << error << "\n";
        return 1;
    }
    int drawn = 0;
    for (const DeckEntry& entry : DeckIndex::Read(decks)) {
        if (!only.empty() && !only.count(entry.id)) continue;
        const fs::path dir = out / "decks" / entry.id;
        if (!Draw(entry.svg, SvgDeck::FaceElements(), dir / (entry.svg.filename().string() + ".pictures"), height,
                  error)) {
            std::cerr << "vantorel-deck-pictures: " << entry.id << " left out: " << error << "\n";
            fs::remove_all(dir);
            continue;
        }
        fs::copy_file(decks / entry.id / "index.desktop", dir / "index.desktop", fs::copy_options::overwrite_existing);
        ++drawn;
    }
    std::cout << drawn << " decks drawn at " << height << " pixels high\n";
    return 0;
}
