/*
 * Paints card pictures as ARGB surfaces of kWidth x kHeight, which the caller must free. Draw
 * turns an element name back into a number and a colour for DrawFace; the back takes its own path
 * and needs no font. Both start from PaintCard, which makes the rounded, edged shape and asks a
 * callback for the colours inside, and DrawFace then lays text over it. The fonts are opened at
 * the first face and kept until the destructor.
 */
#include "platform/sdl/DrawnCards.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/CardDecks.h"
#include "platform/sdl/SdlPainter.h"
#include "platform/sdl/TtfLibrary.h"

namespace engine {
namespace {

struct Rgb {
    Uint8 r, g, b;
};
constexpr Rgb kIvory{252, 250, 243};
constexpr Rgb kEdge{96, 96, 104};
constexpr Rgb kRed{196, 22, 36};
constexpr Rgb kBlack{24, 24, 32};

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

Surface NewSurface(int w, int h) {
    return Surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888), &SDL_FreeSurface);
}

void Put(SDL_Surface* s, int x, int y, Rgb c, Uint8 a = 255) {
    if (x < 0 || y < 0 || x >= s->w || y >= s->h) return;
    // The pitch is in bytes, so dividing it by 4 steps in pixels. That holds only for 32-bit
    // surfaces, such as those of NewSurface.
    auto* row = static_cast<Uint32*>(s->pixels) + y * (s->pitch / 4);
    row[x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, a);
}

// Distance outside a rounded rectangle (negative inside), for anti-aliased edges.
float RoundedDistance(float x, float y, float w, float h, float radius) {
    // qx and qy tell how far the point lies past the straight part of each side. For a 280 x 392
    // card with radius 22, the corner pixel at (0.5, 0.5) gives 21.5 for both, so the distance is
    // 30.4 - 22 = 8.4: well outside.
    const float qx = std::fabs(x - w / 2) - (w / 2 - radius);
    const float qy = std::fabs(y - h / 2) - (h / 2 - radius);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

// A rounded card: `inside(x, y)` colours the face, a thin edge frames it.
template <class Face>
void PaintCard(SDL_Surface* s, Face inside, Rgb edge) {
    const float w = static_cast<float>(s->w), h = static_cast<float>(s->h), radius = 22;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            const float d = RoundedDistance(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, w, h, radius);
            if (d > 0.5f) {
                Put(s, x, y, {0, 0, 0}, 0);
                continue;
            }
            // Coverage falls from full at d = -0.5 to none at d = 0.5, so a pixel the outline cuts
            // through the middle gets 127. On the straight sides the outermost pixel has d = -0.5
            // and stays opaque; only the corners are softened. The edge colour covers the outer
            // four pixels there.
            const Uint8 alpha = d > -0.5f ? static_cast<Uint8>(255 * (0.5f - d)) : 255;
            Put(s, x, y, d > -4.0f ? edge : inside(x, y), alpha);
        }
    }
    SDL_UnlockSurface(s);
}

Surface Text(TTF_Font* font, const char* utf8, Rgb c) {
    return Surface(TtfLibrary::Get()->renderBlended(font, utf8, SDL_Color{c.r, c.g, c.b, 255}), &SDL_FreeSurface);
}

void Blit(SDL_Surface* src, SDL_Surface* dst, int cx, int cy) {
    // Text can fail and give null; the card is then shown without that part.
    if (src == nullptr) return;
    SDL_Rect at{cx - src->w / 2, cy - src->h / 2, src->w, src->h};
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(src, nullptr, dst, &at);
}

// The surface turned by half a turn (the lower corner index reads upside down).
Surface Turned(SDL_Surface* src) {
    Surface out = NewSurface(src->w, src->h);
    // Both surfaces must have the same 32-bit layout, since the loop below copies whole pixels as
    // Uint32.
    Surface conv(SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0), &SDL_FreeSurface);
    if (!out || !conv) return out;
    SDL_LockSurface(conv.get());
    SDL_LockSurface(out.get());
    for (int y = 0; y < src->h; ++y) {
        const auto* from = static_cast<const Uint32*>(conv->pixels) + y * (conv->pitch / 4);
        auto* to = static_cast<Uint32*>(out->pixels) + (src->h - 1 - y) * (out->pitch / 4);
        for (int x = 0; x < src->w; ++x) to[src->w - 1 - x] = from[x];
    }
    SDL_UnlockSurface(out.get());
    SDL_UnlockSurface(conv.get());
    return out;
}

const char* Rank(int num) {
    // Indexed by the card number itself, hence the two empty entries in front; 14 is the ace.
    static const char* ranks[] = {"", "", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};
    return num >= 2 && num <= 14 ? ranks[num] : "?";
}
const char* SuitSymbol(int color) {
    // Clubs, diamonds, hearts, spades for 1 to 4. There is no range check: the colour must come
    // from a loop like the one in Draw.
    static const char* symbols[] = {"", "\u2663", "\u2666", "\u2665", "\u2660"};
    return symbols[color];
}

}  // namespace

DrawnCards::DrawnCards() = default;

DrawnCards::~DrawnCards() {
    for (TTF_Font* f : {mIndex, mPip, mBig, mFace})
        if (f) TtfLibrary::Get()->closeFont(f);
}

bool DrawnCards::OpenFonts() {
    if (mTried) return mIndex && mPip && mBig && mFace;
    // Set before the attempt, so a missing font is searched for once and later calls just report
    // the failure.
    mTried = true;
    const auto boldPath = SdlPainter::FindFont(true);
    const TtfLibrary* ttf = TtfLibrary::Get();
    if (boldPath.empty() || !ttf) return false;
    mIndex = ttf->openFont(boldPath.c_str(), 46);
    mPip = ttf->openFont(boldPath.c_str(), 44);
    mBig = ttf->openFont(boldPath.c_str(), 150);
    mFace = ttf->openFont(boldPath.c_str(), 120);
    return mIndex && mPip && mBig && mFace;
}

SDL_Surface* DrawnCards::Draw(const std::string& element) {
    if (element == kDeckBackElement) return DrawBack();
    if (!OpenFonts()) return nullptr;
    // Compares against the names DeckElementName makes for the 52 cards, so the spelling of the
    // names is not repeated here.
    for (int num = 2; num <= 14; ++num)
        for (int color = 1; color <= 4; ++color)
            if (DeckElementName(num, color) == element) return DrawFace(num, color);
    return nullptr;
}

SDL_Surface* DrawnCards::DrawFace(int num, int color) {
    const bool red = color == 2 || color == 3;
    const Rgb ink = red ? kRed : kBlack;
    Surface card = NewSurface(kWidth, kHeight);
    if (!card) return nullptr;
    // The ace (14) is not a court card: it gets the large pip like the number cards.
    const bool court = num >= 11 && num <= 13;
    PaintCard(
        card.get(),
        [&](int x, int y) {
            // Court cards get a tinted panel behind their letter.
            if (court && x > 58 && x < kWidth - 58 && y > 70 && y < kHeight - 70)
                return red ? Rgb{250, 228, 226} : Rgb{228, 232, 244};
            return kIvory;
        },
        kEdge);

    // Corner index: rank over suit, top left and (turned) bottom right.
    Surface rank = Text(mIndex, Rank(num), ink);
    Surface suit = Text(mPip, SuitSymbol(color), ink);
    if (!rank || !suit) return nullptr;
    // The suit is moved up 8 pixels into the rank's box. With a rank 50 high and a suit 48 high
    // the corner is 90 high, and the suit starts at 42.
    Surface corner = NewSurface(std::max(rank->w, suit->w) + 4, rank->h + suit->h - 8);
    SDL_FillRect(corner.get(), nullptr, SDL_MapRGBA(corner->format, 0, 0, 0, 0));
    Blit(rank.get(), corner.get(), corner->w / 2, rank->h / 2);
    Blit(suit.get(), corner.get(), corner->w / 2, rank->h - 8 + suit->h / 2);
    Blit(corner.get(), card.get(), 18 + corner->w / 2, 14 + corner->h / 2);
    Surface turned = Turned(corner.get());
    // Mirrors the margins of the upper corner, 18 from the side and 14 from the end. Blit takes
    // centres, hence the half sizes.
    Blit(turned.get(), card.get(), kWidth - 18 - corner->w / 2, kHeight - 14 - corner->h / 2);

    // The middle: a large pip, or the court letter with a small suit.
    if (court) {
        Surface letter = Text(mFace, Rank(num), ink);
        Blit(letter.get(), card.get(), kWidth / 2, kHeight / 2 - 22);
        Surface small = Text(mIndex, SuitSymbol(color), ink);
        Blit(small.get(), card.get(), kWidth / 2, kHeight / 2 + 70);
    } else {
        Surface centre = Text(mBig, SuitSymbol(color), ink);
        Blit(centre.get(), card.get(), kWidth / 2, kHeight / 2);
    }
    // Ownership leaves the smart pointer here; the early returns above free the card instead.
    return card.release();
}

SDL_Surface* DrawnCards::DrawBack() {
    // A lattice of diamonds on deep blue inside a white frame.
    Surface back = NewSurface(kWidth, kHeight);
    if (!back) return nullptr;
    PaintCard(
        back.get(),
        [](int x, int y) {
            // The first match wins, from the outside in: white up to pixel 15, gold from 16 to 21,
            // then the lattice. PaintCard has already taken the outer four pixels for the edge.
            if (x < 16 || y < 16 || x >= kWidth - 16 || y >= kHeight - 16) return Rgb{245, 245, 250};
            if (x < 22 || y < 22 || x >= kWidth - 22 || y >= kHeight - 22) return Rgb{180, 150, 60};
            const int cell = 28;
            // d counts steps sideways plus steps up or down from the centre of a 28-pixel cell,
            // which makes its contours diamonds. At (42, 42) d is 0, the light centre; at (28, 42)
            // it is 14, on the outline, where neighbouring cells meet.
            const int dx = std::abs((x % cell) - cell / 2), dy = std::abs((y % cell) - cell / 2);
            const int d = dx + dy;
            if (d < 7) return Rgb{112, 150, 232};
            if (d > 12 && d < 15) return Rgb{70, 104, 196};
            return Rgb{26, 50, 132};
        },
        Rgb{200, 200, 210});
    return back.release();
}

}  // namespace engine
