// The browser build's decks: each element of an SVG deck was drawn to a PNG at
// build time (scripts/web.sh), served at the deck's path plus ".pictures/".
// They are fetched on the card worker, never on the main thread, and scaled to
// the size each card is shown at.

#include <SDL.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

#include "platform/CardDecks.h"
#include "platform/sdl/PngFile.h"
#include "platform/sdl/SvgDeck.h"

namespace engine {
namespace {
// Keeps the pixel arithmetic small: 4096 x 4096 at 4 bytes is 64 MiB, which still fits an int.
constexpr int kMaxSide = 4096;

// The body of a same-origin GET, or false when there is none.
bool Fetch(const std::string& url, std::string& body) {
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    // Synchronous, so the status and the body can be read as soon as the call returns; this blocks
    // the calling thread. Loading to memory is what fills fetch->data.
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_SYNCHRONOUS;
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
    if (!fetch) return false;
    const bool ok = fetch->status == 200;
    // Copied out before the close below, which frees the fetched data.
    if (ok) body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    emscripten_fetch_close(fetch);
    return ok;
}

SDL_Surface* Decode(const std::string& png) {
    std::string error;
    SDL_Surface* raw = DecodePng(png.data(), png.size(), error);
    if (!raw) return nullptr;
    // Render stretches this into an ARGB8888 surface, and SDL's linear stretch wants both sides in
    // the same 32-bit format.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    return argb;
}
}  // namespace

std::vector<std::string> SvgDeck::FaceElements() {
    std::vector<std::string> all;
    // Suit by suit, from the ace (14) down to the two: 52 names.
    for (int color = 1; color <= 4; ++color)
        for (int num = 14; num >= 2; --num) all.push_back(DeckElementName(num, color));
    return all;
}

// Nothing can be cancelled in this build: the token is null, and an Open under way runs to its
// end.
GCancellable* SvgDeck::NewCancel() { return nullptr; }
void SvgDeck::Cancel(GCancellable*) {}
void SvgDeck::FreeCancel(GCancellable*) {}

SvgDeck::SvgDeck(RsvgHandle* handle) : mHandle(handle) {}

SvgDeck::~SvgDeck() = default;

std::unique_ptr<SvgDeck> SvgDeck::Open(const std::filesystem::path& file, const std::vector<std::string>& required,
                                       std::string& error, GCancellable*) {
    std::unique_ptr<SvgDeck> deck(new SvgDeck(nullptr));
    // The page's folder mirrors the file system's: /decks/x/y.svg is decks/x/y.svg.pictures/.
    std::string url = file.string();
    while (!url.empty() && url.front() == '/') url.erase(0, 1);
    deck->mPictures = url + ".pictures/";
    // All required pictures are fetched now, and one missing picture fails the whole deck. Render
    // therefore needs no network, but knows only the elements named here.
    for (const auto& element : required) {
        std::string png;
        if (!Fetch(deck->mPictures + element + ".png", png)) {
            error = file.filename().string() + " has no picture of " + element;
            return nullptr;
        }
        // Kept as compressed PNG bytes; Render decodes them anew for each picture it makes.
        deck->mPng[element] = std::move(png);
    }
    // The proportions below come from the first required element, so there must be one.
    if (required.empty()) {
        error = file.filename().string() + ": the cards have no size";
        return nullptr;
    }
    SDL_Surface* first = Decode(deck->mPng[required.front()]);
    if (!first || first->h <= 0) {
        if (first) SDL_FreeSurface(first);
        error = file.filename().string() + ": the picture of " + required.front() + " cannot be read";
        return nullptr;
    }
    // Width over height of the first picture stands for the whole deck: 200 x 300 gives 0.667.
    deck->mAspect = static_cast<double>(first->w) / first->h;
    SDL_FreeSurface(first);
    return deck;
}

bool SvgDeck::Render(const std::string& element, int w, int h, CardPixels& out, std::string& error, double boxAspect) {
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
        error = "bad picture size " + std::to_string(w) + "x" + std::to_string(h);
        return false;
    }
    const auto png = mPng.find(element);
    if (png == mPng.end()) {
        error = "no element " + element;
        return false;
    }
    SDL_Surface* picture = Decode(png->second);
    if (!picture) {
        error = "the picture of " + element + " cannot be read";
        return false;
    }
    // Kept in proportion and centred, or stretched to a centred box of boxAspect.
    double bw = std::min<double>(w, h * picture->w / static_cast<double>(picture->h));
    // A 200 x 300 picture asked for at 100 x 200 gets bw = min(100, 133.3) = 100 and bh = 150,
    // leaving 25 pixels above and below.
    double bh = bw * picture->h / picture->w;
    // The picture's own proportions no longer count here: with a boxAspect of 0.5 the same picture
    // fills the full 100 x 200.
    if (boxAspect > 0) {
        bw = std::min<double>(w, h * boxAspect);
        bh = bw / boxAspect;
    }
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!target) {
        SDL_FreeSurface(picture);
        error = SDL_GetError();
        return false;
    }
    // Zero is fully transparent, so the margins around the box stay see-through.
    SDL_FillRect(target, nullptr, 0);
    SDL_Rect box{static_cast<int>((w - bw) / 2), static_cast<int>((h - bh) / 2), std::max(1, static_cast<int>(bw)),
                 std::max(1, static_cast<int>(bh))};
    const bool ok = SDL_SoftStretchLinear(picture, nullptr, target, &box) == 0;
    // The caller's picture is written only on success; after a failure it is as it was.
    if (ok) {
        out.w = w;
        out.h = h;
        out.argb.resize(static_cast<std::size_t>(w) * h);
        // Copied row by row, because the surface's pitch may be wider than w * 4 bytes while argb
        // has no padding.
        for (int y = 0; y < h; ++y)
            std::memcpy(&out.argb[static_cast<std::size_t>(y) * w], static_cast<const char*>(target->pixels) + y * target->pitch,
                        static_cast<std::size_t>(w) * 4);
    } else {
        error = SDL_GetError();
    }
    SDL_FreeSurface(target);
    SDL_FreeSurface(picture);
    return ok;
}

}  // namespace engine
