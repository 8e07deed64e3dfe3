/*
 * Flattens a scene into a list of draw commands and replays it through an SDL renderer, holding
 * textures for labels, picture files and cards between frames. List builds the commands and
 * reports whether they differ from those drawn last; Draw makes the missing textures, carries the
 * commands out and swaps them into mDrawn for the next comparison. In place of the first Draw,
 * ShowKept may copy pixels that Keep wrote in an earlier run, if the text from Describe still
 * matches, and Warm later makes the textures this skipped. The renderer and the texture maps
 * belong to the calling thread, while helper threads make surfaces or write the kept file.
 */
#include "platform/sdl/SdlPainter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>
#include <thread>
#include <vector>

#ifndef __EMSCRIPTEN__
#include <link.h>
#endif

#include "cachefile/CacheFile.h"
#include "platform/EventSystem.h"
#include "platform/FortuneWheel.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Selectable.h"
#include "platform/Text.h"
#include "platform/sdl/CardArt.h"
#include "platform/sdl/DrawnCards.h"
#include "platform/sdl/PngFile.h"
#include "platform/sdl/TtfLibrary.h"

namespace engine {
namespace {
// StoreText tests this before it adds a label, so the cache can reach 601 entries; the next new
// label then empties it whole.
constexpr size_t kMaxCachedTexts = 600;
// New pictures and labels in one frame worth threads of their own, and how many.
constexpr std::size_t kParallelJobs = 6;
#ifdef __EMSCRIPTEN__
// The page's thread never waits for a worker: one not yet started needs that
// thread back in the browser's event loop to start, so the join would never end.
constexpr unsigned kMaxHelpers = 0;
#else
// These come on top of the calling thread, which works too, so up to four threads decode at once.
constexpr unsigned kMaxHelpers = 3;
#endif
#ifdef __EMSCRIPTEN__
// The page's thread lays out each label alone: a frame makes new labels for at
// most this long (one at least), and the others show from the next frames.
constexpr double kNewTextMs = 1.0;
#else
constexpr double kNewTextMs = 0;  // no limit: a new screen's labels are made on several threads
#endif
// Card sizes whose textures are kept: the table's and the tip's, at two window sizes.
constexpr size_t kMaxCardSizes = 4;
// After the window's size changes, cards are redrawn once it has held still this long.
constexpr Uint64 kResizeSettleMs = 200;
constexpr float kPi = 3.14159265358979f;

// A font file's bytes, read once for the process (every painter's fonts of that
// file parse the same bytes; FreeType then never goes back to the disk). Fonts
// are opened on the window's thread only.
std::shared_ptr<const std::string> FileBytes(const std::filesystem::path& file) {
    static std::map<std::filesystem::path, std::shared_ptr<const std::string>> read;
    auto& bytes = read[file];
    if (!bytes) {
        // Opened at its end so that tellg gives the size. A file that cannot be opened or read in
        // full leaves an empty string, which is remembered like any other, so it is not tried
        // again, and OpenFont takes it as no font.
        std::ifstream in(file, std::ios::binary | std::ios::ate);
        const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
        std::string all(static_cast<std::size_t>(std::max<std::streamoff>(size, 0)), '\0');
        in.seekg(0);
        if (!in.read(all.data(), static_cast<std::streamsize>(all.size()))) all.clear();
        bytes = std::make_shared<const std::string>(std::move(all));
    }
    return bytes;
}

// Keep writes with this mark and ShowKept asks for it, so both must use the same eight bytes; the
// array has no room for a terminating zero and is not a C string.
constexpr char kFrameMagic[8] = {'V', 'N', 'T', 'R', 'F', 'R', 'M', '1'};

// A file's size and time of change, which a new version of it changes.
std::string Stamp(const std::filesystem::path& file) {
    // Two error codes, because a successful second call would clear the error the first one left.
    // A file that cannot be examined gets "none", which equals another "none"; Describe therefore
    // tests for it where the program itself is concerned.
    std::error_code ec, ec2;
    const auto size = std::filesystem::file_size(file, ec);
    const auto time = std::filesystem::last_write_time(file, ec2);
    if (ec || ec2) return "none";
    return std::to_string(static_cast<unsigned long long>(size)) + " " +
           std::to_string(static_cast<long long>(time.time_since_epoch().count()));
}

// Writes the exact value in hexadecimal, 0.5 as 0x1p-1, so that rectangles differing by less than
// the six decimals of std::to_string still give different descriptions.
std::string Exact(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%a", static_cast<double>(v));
    return text;
}

// The type size of a drawn picture's label: its lines fill the picture.
int LabelSize(const Sprite& sprite, const Rect& r) {
    // A line takes 1.3 type sizes of height and the width must hold 2.2 sizes; the smaller result
    // wins, with 8 as the least. A picture 100 wide and 130 high with a two-line label allows
    // about 50 by height and 45.45 by width, so the size is 45.
    const int lines = 1 + static_cast<int>(std::count(sprite.label.begin(), sprite.label.end(), '\n'));
    return std::max(8, static_cast<int>(std::min(r.h / (1.3f * static_cast<float>(lines)), r.w / 2.2f)));
}

std::string ColorText(Color c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}

// The text libraries loaded now, a line each with their files' stamps: the
// labels' pixels change with them. Known only once they are loaded, so a kept
// frame names them and a start checks their files.
std::string TextLibraries() {
    std::string lines;
#ifndef __EMSCRIPTEN__
    // The callback is a plain C function pointer, so the lambda captures nothing and gets the
    // string through the void pointer.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
            for (const char* lib : {"/libSDL2_ttf", "/libfreetype", "/libharfbuzz"})
                if (name.find(lib) != std::string::npos)
                    *static_cast<std::string*>(out) += "library " + name + " " + Stamp(name) + "\n";
            // Zero lets the walk go on to the next loaded object; another value would end it here.
            return 0;
        },
        &lines);
#endif
    return lines;
}

// True when every "library PATH STAMP" line names a file of that stamp still.
bool LibrariesUnchanged(const std::string& lines) {
    // A line is cut at its first two spaces, and the stamp after them holds a space of its own:
    // "library /lib/libfreetype.so.6 7000 42" gives the file /lib/libfreetype.so.6 and the stamp
    // "7000 42". A line of another form refuses the whole text; an empty text passes.
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        const auto path = line.rfind("library ", 0) == 0 ? line.find(' ') + 1 : std::string::npos;
        const auto stamp = path == std::string::npos ? path : line.find(' ', path);
        if (stamp == std::string::npos) return false;
        const std::string file = line.substr(path, stamp - path);
        if (line.substr(stamp + 1) != Stamp(file)) return false;
    }
    return true;
}

// The description padded so that the pixels after it start on a word.
std::string Padded(const std::string& description) {
    // The outer remainder keeps a full multiple of 64 as it is: 100 bytes get 28 zeros, 128 get
    // none. Where there are zeros, they also end the library text that ShowKept reads.
    return description + std::string((64 - description.size() % 64) % 64, '\0');
}

// Channels multiply as fractions of 255, rounded down: 255 leaves the other value unchanged and
// 128 with 128 gives 64. The products are computed as int, so they do not overflow a byte before
// the division.
Color Multiply(Color a, Color b) {
    return {static_cast<std::uint8_t>(a.r * b.r / 255), static_cast<std::uint8_t>(a.g * b.g / 255),
            static_cast<std::uint8_t>(a.b * b.b / 255), static_cast<std::uint8_t>(a.a * b.a / 255)};
}

// Position and size are rounded separately, halves away from zero: x 10.5 with width 20.5 becomes
// 11 and 21, which ends at 32 although the exact edge is 31.
SDL_Rect ToSdl(const Rect& r) {
    return {static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)), static_cast<int>(std::lround(r.w)),
            static_cast<int>(std::lround(r.h))};
}

bool SameRect(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

Color StateTint(const Selectable& s) {
    switch (s.CurrentState()) {
        case SelectionState::Normal: return s.colors.normalColor;
        case SelectionState::Highlighted: return s.colors.highlightedColor;
        case SelectionState::Pressed: return s.colors.pressedColor;
        case SelectionState::Selected: return s.colors.selectedColor;
        case SelectionState::Disabled: return s.colors.disabledColor;
    }
    // Reached for a state that has no case above.
    return s.colors.normalColor;
}
}  // namespace

// The first folder holding the file wins, and an empty path means that none does. The error code
// keeps an unreadable folder from throwing, so the search moves on to the next.
std::filesystem::path SdlPainter::FindFont(bool bold) {
    const char* name = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF"}) {
        std::error_code ec;
        const auto p = std::filesystem::path(dir) / name;
        if (std::filesystem::exists(p, ec)) return p;
    }
    return {};
}

SdlPainter::SdlPainter(SDL_Renderer* renderer, std::filesystem::path assets)
    : mRenderer(renderer), mAssets(std::move(assets)), mFontPath(FindFont(false)), mBoldPath(FindFont(true)) {
    // Without the bold file, bold labels are drawn in the regular face.
    if (mBoldPath.empty()) mBoldPath = mFontPath;
    // SDL's fills and lines ignore alpha unless this mode is set; the half-transparent boxes and
    // tints depend on it.
    SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
}

// Shared by the painter and WarmHidden's detached thread, so whichever lets go last frees the
// surfaces that were not taken. The mutex guards both fields; while busy is set a thread may still
// add pictures, and no second one is started.
struct SdlPainter::Decoded {
    std::mutex mutex;
    std::vector<std::pair<std::string, SDL_Surface*>> pictures;  // decoded, not yet taken
    bool busy = false;
    ~Decoded() {
        for (auto& [path, surface] : pictures) SDL_FreeSurface(surface);
    }
};

SdlPainter::~SdlPainter() {
    // Destroying a std::thread that is still joinable ends the program, so closing soon after the
    // first frame waits here for the file to be written.
    if (mKeeper.joinable()) mKeeper.join();
    // Destroying a renderer frees its textures as well, so the painter has to go before its
    // renderer; SdlFrontEnd's destructor and Capture both keep that order.
    DropCardTextures();
    for (auto& [k, e] : mTexts) SDL_DestroyTexture(e.texture);
    for (auto& [k, t] : mFiles)
        if (t) SDL_DestroyTexture(t);
    // The open fonts read straight from the bytes that mFontBytes holds, and that member outlives
    // this body.
    for (auto& [k, f] : mFonts)
        if (f) TtfLibrary::Get()->closeFont(f);
}

TTF_Font* SdlPainter::Font(int size, bool bold) {
    size = std::clamp(size, 6, 200);
    auto key = std::make_pair(size, bold);
    if (auto it = mFonts.find(key); it != mFonts.end()) return it->second;
    TTF_Font* f = OpenFont(size, bold);
    // A null is stored too, so a font that could not be opened is not tried again for each label.
    mFonts[key] = f;
    return f;
}

const std::string* SdlPainter::FontBytes(bool bold) {
    const auto& path = bold ? mBoldPath : mFontPath;
    if (path.empty()) return nullptr;
    auto& bytes = mFontBytes[bold ? 1 : 0];
    if (!bytes) bytes = FileBytes(path);
    return bytes.get();
}

TTF_Font* SdlPainter::OpenFont(int size, bool bold) {
    const std::string* bytes = FontBytes(bold);
    if (!bytes || bytes->empty()) return nullptr;
    std::string why;
    const TtfLibrary* ttf = TtfLibrary::Get(&why);
    if (!ttf) {
        // Static, so one warning serves the whole process, whatever the number of sizes asked for
        // or of painters made for captures.
        static bool logged = false;
        if (!std::exchange(logged, true)) Log::Warning("Window: no labels (" + why + ")");
        return nullptr;
    }
    // The 1 makes the font close the SDL_RWops along with itself. The memory behind it is not
    // copied, so the bytes must stay in place for as long as the font is open.
    return ttf->openFontRW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1, size);
}

// Holds what a label's pixels depend on, but not its place, so equal labels in boxes of equal
// width share a texture. The colour is packed with red on top, the order RenderText unpacks: 255,
// 210, 40, 255 becomes 0xFFD228FF.
SdlPainter::TextKey SdlPainter::KeyOf(const std::string& text, int size, Color c, int align, bool bold, int wrap) {
    const std::uint32_t rgba = (std::uint32_t{c.r} << 24) | (std::uint32_t{c.g} << 16) | (c.b << 8) | c.a;
    return std::make_tuple(text, size, rgba, align, bold, wrap);
}

// Uses nothing of the painter but the font and the key, which lets Prepare call it from helper
// threads. Setting the alignment changes the font itself, so two threads must not share one. The
// caller owns the surface returned, which is null when the layout fails.
SDL_Surface* SdlPainter::RenderText(TTF_Font* font, const TextKey& key) {
    const auto& [text, size, rgba, align, bold, wrap] = key;
    const TtfLibrary& ttf = *TtfLibrary::Get();  // loaded: the font is its
    ttf.setWrappedAlign(
        font, align == 0 ? TTF_WRAPPED_ALIGN_LEFT : (align == 2 ? TTF_WRAPPED_ALIGN_RIGHT : TTF_WRAPPED_ALIGN_CENTER));
    const SDL_Color color{static_cast<Uint8>(rgba >> 24), static_cast<Uint8>(rgba >> 16), static_cast<Uint8>(rgba >> 8),
                          static_cast<Uint8>(rgba)};
    // SDL_ttf takes a width of 0 as "break at newlines only", so a box narrower than one unit is
    // given 1.
    return ttf.renderBlendedWrapped(font, text.c_str(), color, static_cast<Uint32>(std::max(wrap, 1)));
}

// Takes over the surface and frees it. A null surface gives null and is not remembered, so that
// label is tried again the next time it is wanted.
SDL_Texture* SdlPainter::StoreText(const TextKey& key, SDL_Surface* s, int& w, int& h) {
    if (!s) return nullptr;
    // The cache is emptied as a whole, which ends the life of textures returned earlier; a caller
    // must be done with one label's texture before it asks for another.
    if (mTexts.size() > kMaxCachedTexts) {
        for (auto& [k, e] : mTexts) SDL_DestroyTexture(e.texture);
        mTexts.clear();
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(mRenderer, s);
    w = s->w, h = s->h;
    SDL_FreeSurface(s);
    if (t) mTexts[key] = {t, w, h};
    return t;
}

SDL_Texture* SdlPainter::TextTexture(const std::string& text, int size, Color c, int align, bool bold, int wrap, int& w,
                                     int& h) {
    const TextKey key = KeyOf(text, size, c, align, bold, wrap);
    if (auto it = mTexts.find(key); it != mTexts.end()) {
        w = it->second.w, h = it->second.h;
        return it->second.texture;
    }
    TTF_Font* font = Font(size, bold);
    if (!font) return nullptr;
    return StoreText(key, RenderText(font, key), w, h);
}

// Takes over the surface, which may be null. The failure is stored as a null texture, so the
// warning comes once per picture and DrawSprite goes on to the fill, border and label instead.
SDL_Texture* SdlPainter::StoreFile(const std::string& path, SDL_Surface* s, const std::string& loadError) {
    SDL_Texture* t = s ? SDL_CreateTextureFromSurface(mRenderer, s) : nullptr;
    if (!t) Log::Warning("Window: cannot load picture " + path + ": " + (s ? std::string(SDL_GetError()) : loadError));
    if (s) SDL_FreeSurface(s);
    mFiles[path] = t;
    return t;
}

SDL_Texture* SdlPainter::FileTexture(const std::string& path) {
    if (auto it = mFiles.find(path); it != mFiles.end()) return it->second;
    std::string error;
    SDL_Surface* s = LoadPng(mAssets / path, error);
    return StoreFile(path, s, error);
}

void SdlPainter::Prepare() {
    // What this frame shows for the first time (a new screen: its pictures and
    // labels) is decoded and laid out on a few threads at once; the textures
    // are then made here, as the renderer belongs to this thread. Each font is
    // used by one thread only.
    std::vector<std::string> files;
    std::map<std::pair<int, bool>, std::vector<TextKey>> texts;
    std::size_t jobs = 0;
    for (const Command& c : mList) {
        // Deck cards are left out, as DrawCard gets their textures elsewhere. A path found in
        // mFiles is skipped even when its texture is null, since that one has already failed.
        if (c.kind == Command::Kind::Sprite && c.sprite && c.sprite->deckElement.empty() && !c.sprite->path.empty() &&
            !mFiles.count(c.sprite->path) && std::find(files.begin(), files.end(), c.sprite->path) == files.end()) {
            files.push_back(c.sprite->path);
            ++jobs;
        } else if (c.kind == Command::Kind::Text && !c.text.empty() && c.color.a != 0) {
            // The width is cut to an int just as DrawText does it; with another rounding the
            // texture made here would not be found there and the label would be laid out twice.
            TextKey key = KeyOf(c.text, c.size, c.color, c.align, c.bold, static_cast<int>(c.r.w));
            if (mTexts.count(key)) continue;
            // The same clamp as in Font: sizes 3 and 6 open one font, so they must share a list,
            // or two threads would use that font at once.
            auto& list = texts[{std::clamp(c.size, 6, 200), c.bold}];
            if (std::find(list.begin(), list.end(), key) != list.end()) continue;
            list.push_back(std::move(key));
            ++jobs;
        }
    }
    if (kMaxHelpers == 0 || jobs < kParallelJobs) return;  // drawn one by one as they come
    // The keys pointer leads into the texts map, which must stay as it is until the results are
    // stored. The surfaces in out follow the order of the keys, nulls included, so the two are
    // paired by index.
    struct FontJob {
        TTF_Font* font;
        const std::vector<TextKey>* keys;
        std::vector<SDL_Surface*> out;
    };
    std::vector<FontJob> fontJobs;
    for (const auto& [font, keys] : texts) {
        // Fonts are opened before the threads start, as mFonts and the byte cache have no lock.
        // Labels whose font cannot be opened are dropped here.
        if (TTF_Font* f = Font(font.first, font.second)) fontJobs.push_back({f, &keys, {}});
    }
    std::vector<SDL_Surface*> pictures(files.size(), nullptr);
    std::vector<std::string> errors(files.size());
    const std::size_t tasks = files.size() + fontJobs.size();
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // The shared counter hands out tasks, files first and then fonts: with 4 files and 2
        // fonts, tasks 0 to 3 decode pictures and tasks 4 and 5 lay out fonts 0 and 1. A slot is
        // written by the one thread that drew its number, so the vectors need no lock but must not
        // be resized while the threads run.
        for (std::size_t i = next++; i < tasks; i = next++) {
            if (i < files.size()) {
                pictures[i] = LoadPng(mAssets / files[i], errors[i]);
            } else {
                FontJob& job = fontJobs[i - files.size()];
                for (const TextKey& key : *job.keys) job.out.push_back(RenderText(job.font, key));
            }
        }
    };
    // hardware_concurrency may answer 0 for "unknown", which counts as one core and gives no
    // helper; two cores give one, and eight give the full three.
    const unsigned helpers = std::min<unsigned>(kMaxHelpers, std::max(1U, std::thread::hardware_concurrency()) - 1);
    std::vector<std::thread> pool;
    // The calling thread takes tasks as well, so three tasks start at most two helpers.
    for (unsigned i = 0; i < helpers && i + 1 < tasks; ++i) {
        pool.emplace_back([&work] {
            work();
            // SDL keeps an error buffer for every thread that sets an error
            // (a decoder trying formats); threads it did not start must free it.
            SDL_TLSCleanup();
        });
    }
    work();
    // The joins come before the results are read and before locals the threads refer to go out of
    // scope. Null pictures are then passed on as well, so that StoreFile logs and remembers the
    // failures.
    for (auto& t : pool) t.join();
    for (std::size_t i = 0; i < files.size(); ++i) StoreFile(files[i], pictures[i], errors[i]);
    for (FontJob& job : fontJobs) {
        for (std::size_t i = 0; i < job.out.size(); ++i) {
            int w = 0, h = 0;
            StoreText((*job.keys)[i], job.out[i], w, h);
        }
    }
}

void SdlPainter::FillRect(const Rect& r, Color c) {
    if (c.a == 0) return;
    SDL_SetRenderDrawColor(mRenderer, c.r, c.g, c.b, c.a);
    const SDL_Rect sr = ToSdl(r);
    SDL_RenderFillRect(mRenderer, &sr);
}

void SdlPainter::Outline(const Rect& r, Color c, int thickness) {
    if (c.a == 0) return;
    SDL_SetRenderDrawColor(mRenderer, c.r, c.g, c.b, c.a);
    // One-pixel frames nested inwards, so the outline stays inside the rectangle: at thickness 4 a
    // width of 100 is drawn as 100, 98, 96 and 94.
    for (int i = 0; i < thickness; ++i) {
        const SDL_Rect sr =
            ToSdl({r.x + static_cast<float>(i), r.y + static_cast<float>(i), r.w - 2.0f * i, r.h - 2.0f * i});
        SDL_RenderDrawRect(mRenderer, &sr);
    }
}

void SdlPainter::DrawText(const std::string& text, const Rect& r, int size, Color color, int align, bool bold) {
    if (text.empty() || color.a == 0) return;
    int w = 0, h = 0;
    const int wrap = static_cast<int>(r.w);
    SDL_Texture* t = nullptr;
    // A label already made costs no time budget. Where there is a budget, a new label is put off
    // if this scene was also the last one drawn, at least one label was made in this frame and the
    // time is used up; a scene's first frame is drawn whole. mDrewStandIn makes the next List ask
    // for another frame, which goes on with the rest.
    if (auto it = mTexts.find(KeyOf(text, size, color, align, bold, wrap)); it != mTexts.end()) {
        t = it->second.texture;
        w = it->second.w, h = it->second.h;
    } else if (kNewTextMs > 0 && mDrawnScene == mListedScene && mNewTexts > 0 && mNewTextMs >= kNewTextMs) {
        mDrewStandIn = true;  // drawn from a later frame
        return;
    } else {
        const Uint64 start = SDL_GetPerformanceCounter();
        t = TextTexture(text, size, color, align, bold, wrap, w, h);
        mNewTextMs += 1000.0 * static_cast<double>(SDL_GetPerformanceCounter() - start) /
                      static_cast<double>(SDL_GetPerformanceFrequency());
        ++mNewTexts;
    }
    if (!t) return;
    // Align 0 is left, 1 centre and 2 right, and the height is centred in each case. A label 100
    // wide in a box at x 50 of width 200 starts at 50, 100 or 150. One larger than its box is not
    // clipped here.
    float x = r.x;
    if (align == 1) x = r.x + (r.w - static_cast<float>(w)) / 2;
    if (align == 2) x = r.x + r.w - static_cast<float>(w);
    const float y = r.y + (r.h - static_cast<float>(h)) / 2;
    const SDL_Rect dst = ToSdl({x, y, static_cast<float>(w), static_cast<float>(h)});
    SDL_RenderCopy(mRenderer, t, nullptr, &dst);
}

void SdlPainter::DrawSprite(const Sprite& sprite, const Rect& r, Color tint) {
    // The order of choice is the card, then the picture file, then a plain drawing from the
    // sprite's colours and label. DrawCard returns false when it has nothing to copy, and the next
    // choice is tried.
    if (!sprite.deckElement.empty() && DrawCard(sprite, r, tint)) return;
    if (!sprite.path.empty()) {
        if (SDL_Texture* t = FileTexture(sprite.path)) {
            // Sprites with the same path share this texture and the tint stays on it, so it is set
            // again before each copy.
            SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
            SDL_SetTextureAlphaMod(t, tint.a);
            const SDL_Rect dst = ToSdl(r);
            SDL_RenderCopy(mRenderer, t, nullptr, &dst);
            return;
        }
    }
    FillRect(r, Multiply(sprite.fill, tint));
    Outline(r, Multiply(sprite.border, tint), 2);
    if (!sprite.label.empty()) DrawText(sprite.label, r, LabelSize(sprite, r), Multiply(sprite.labelColor, tint), 1, true);
}

void SdlPainter::DrawWheel(const FortuneWheel& w, const Rect& r) {
    const FortuneWheel* wheel = &w;
    if (wheel->sectors.empty()) return;
    const float cx = r.x + r.w / 2, cy = r.y + r.h / 2, radius = std::min(r.w, r.h) / 2 - 4;
    const int n = static_cast<int>(wheel->sectors.size());
    const float width = 360.0f / static_cast<float>(n);
    // The arc of a sector is drawn as this many thin triangles. Eight sectors of 45 degrees give
    // steps of 3.75 degrees and 8 * 12 * 3 = 288 vertices.
    constexpr int kSteps = 12;
    // Degrees run clockwise from the top, because y grows downwards: 0 is the top and 90 the
    // right. A growing wheel angle thus turns the sectors clockwise.
    auto at = [&](float deg, float rad) {
        const float a = deg * kPi / 180.0f;
        return SDL_FPoint{cx + rad * std::sin(a), cy - rad * std::cos(a)};
    };
    std::vector<SDL_Vertex> v;
    for (int i = 0; i < n; ++i) {
        const Color c = wheel->sectors[static_cast<size_t>(i)].color;
        const SDL_Color sc{c.r, c.g, c.b, c.a};
        const float start = static_cast<float>(i) * width + wheel->Angle();
        for (int k = 0; k < kSteps; ++k) {
            const float a0 = start + width * static_cast<float>(k) / kSteps;
            const float a1 = start + width * static_cast<float>(k + 1) / kSteps;
            v.push_back({{cx, cy}, sc, {0, 0}});
            v.push_back({at(a0, radius), sc, {0, 0}});
            v.push_back({at(a1, radius), sc, {0, 0}});
        }
    }
    SDL_RenderGeometry(mRenderer, nullptr, v.data(), static_cast<int>(v.size()), nullptr, 0);
    for (int i = 0; i < n; ++i) {
        const auto& s = wheel->sectors[static_cast<size_t>(i)];
        // The label sits on the middle line of its sector, at 22.5 degrees for the first of eight
        // when the wheel's angle is 0. It moves with the wheel but stays upright, as just its
        // centre is turned.
        const SDL_FPoint p = at(static_cast<float>(i) * width + wheel->Angle() + width / 2, radius * 0.68f);
        DrawText(s.label.empty() ? std::to_string(s.coins) : s.label, {p.x - 50, p.y - 20, 100, 40},
                 static_cast<int>(std::clamp(radius / 8, 12.0f, 30.0f)), Color::White(), 1, true);
    }
    // The pointer at the top.
    const SDL_Color pc{250, 250, 250, 255};
    // In a square box the rim starts 4 below the top edge, so the tip at 26 reaches 22 into the
    // wheel. Drawn last, it covers the sectors and labels under it.
    SDL_Vertex tri[3] = {
        {{cx - 16, r.y - 6}, pc, {0, 0}}, {{cx + 16, r.y - 6}, pc, {0, 0}}, {{cx, r.y + 26}, pc, {0, 0}}};
    SDL_RenderGeometry(mRenderer, nullptr, tri, 3, nullptr, 0);
}

// List decides by this whether the window is drawn again, so a field added to Command that changes
// the picture must be compared here too. A wheel counts as changed by its address, its angle or
// its number of sectors, which is carried in size.
bool SdlPainter::Command::operator==(const Command& o) const {
    return kind == o.kind && SameRect(r, o.r) && color == o.color && sprite == o.sprite && text == o.text &&
           size == o.size && align == o.align && bold == o.bold && wheel == o.wheel && angle == o.angle;
}

// The order of the list is the order of drawing: the object's own image, wheel and text, then its
// children on top, then its selection outline over them. An inactive or destroyed object takes its
// whole subtree out of the list.
void SdlPainter::ListObject(const GameObject& o) {
    if (!o.ActiveSelf() || o.IsDestroyed()) return;
    const Rect r = o.WorldRect();
    const auto* sel = o.GetComponent<Selectable>();
    // White leaves a colour unchanged in Multiply. This tint goes to the image alone; the text
    // below looks at its parent's Selectable instead.
    const Color tint = sel && sel->Enabled() ? StateTint(*sel) : Color::White();
    if (const auto* img = o.GetComponent<Image>(); img && img->Enabled()) {
        if (const auto& sprite = img->ActiveSprite())
            mList.push_back(
                {.kind = Command::Kind::Sprite, .r = r, .color = Multiply(img->color, tint), .sprite = sprite});
        else
            mList.push_back({.kind = Command::Kind::Fill, .r = r, .color = Multiply(img->color, tint)});
    }
    if (const auto* wheel = o.GetComponent<FortuneWheel>())
        mList.push_back({.kind = Command::Kind::Wheel,
                         .r = r,
                         .size = static_cast<int>(wheel->sectors.size()),
                         .wheel = wheel,
                         .angle = wheel->Angle()});
    if (const auto* t = o.GetComponent<Text>(); t && t->Enabled()) {
        Color c = t->color;
        if (const auto* parentSel = o.Parent() ? o.Parent()->GetComponent<Selectable>() : nullptr;
            parentSel && !parentSel->IsInteractable())
            c.a = static_cast<std::uint8_t>(c.a / 2);  // greyed label of a control that cannot be used
        if (!t->GetText().empty() && c.a != 0)
            mList.push_back({.kind = Command::Kind::Text,
                             .r = r,
                             .color = c,
                             .text = BoundedText(t->GetText(), r.w, r.h, t->fontSize),
                             .size = t->fontSize,
                             .align = static_cast<int>(t->alignment),
                             .bold = t->bold});
    }
    for (const GameObject* child : o.Children()) ListObject(*child);
    // The frame is widened by 4 on each side and drawn 4 thick inwards, so it lies just around the
    // object without covering its edge.
    if (sel && sel->Enabled() && sel->CurrentState() == SelectionState::Selected)
        mList.push_back({.kind = Command::Kind::Outline,
                         .r = {r.x - 4, r.y - 4, r.w + 8, r.h + 8},
                         .color = Color::RGB(255, 210, 40),
                         .size = 4});
}

bool SdlPainter::List(const Scene& scene, const std::string& notice) {
    mListedScene = &scene;
    mList.clear();
    ListObject(scene.Root());
    if (!notice.empty()) {
        // A problem's notice names a path and a reason: a wider box and smaller type.
        const bool longText = notice.size() > 60;
        const Rect box = longText ? Rect{90, 610, 1100, 90} : Rect{240, 630, 800, 60};
        mList.push_back({.kind = Command::Kind::Fill, .r = box, .color = Color::RGB(20, 20, 20, 220)});
        mList.push_back({.kind = Command::Kind::Text,
                         .r = box,
                         .color = Color::White(),
                         .text = BoundedText(notice, box.w, box.h, longText ? 18 : 24),
                         .size = longText ? 18 : 24,
                         .align = 1});
    }
    bool changed = mList != mDrawn || mDrewStandIn;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(mRenderer, &w, &h);
    if (w != mOutputW || h != mOutputH) {
        mOutputW = w, mOutputH = h;
        // Starts the wait that CardTextureFor keeps before it asks for cards at a new size; each
        // further size change starts it again.
        mOutputSince = SDL_GetTicks64();
        changed = true;
    }
    // The textures were made under another generation of the card art, so they go before the next
    // Draw, and the new number is noted to drop them just once.
    if (mCards && mCards->Generation() != mCardGeneration) {
        DropCardTextures();
        mCardGeneration = mCards->Generation();
        changed = true;
    }
    return changed;
}

std::string SdlPainter::Describe() const {
    SDL_RendererInfo info{};
    int w = 0, h = 0, lw = 0, lh = 0;
    float sx = 0, sy = 0;
    // An empty description means that the frame is neither kept nor looked up. ShowKept writes to
    // the window's surface, which suits SDL's software renderer alone.
    if (!SDL_RenderGetWindow(mRenderer) || SDL_GetRendererInfo(mRenderer, &info) != 0 ||
        (info.flags & SDL_RENDERER_SOFTWARE) == 0 ||
        SDL_GetRendererOutputSize(mRenderer, &w, &h) != 0)
        return {};
    SDL_RenderGetLogicalSize(mRenderer, &lw, &lh);
    SDL_RenderGetScale(mRenderer, &sx, &sy);
    // The pixels are copied one to one, so a scaled or letterboxed canvas is refused.
    if (w <= 0 || h <= 0 || w != lw || h != lh || sx != 1.0f || sy != 1.0f) return {};
    // Another build of the program may draw the same commands differently; its new stamp makes the
    // kept frame stop matching.
    const std::string program = Stamp("/proc/self/exe");
    if (program == "none") return {};
    SDL_version sdl{};
    SDL_GetVersion(&sdl);
    std::string d = "program " + program + "\nSDL " + std::to_string(sdl.major) + "." + std::to_string(sdl.minor) +
                    "." + std::to_string(sdl.patch) + "\noutput " + std::to_string(w) + "x" +
                    std::to_string(h) + " " + info.name + " " +
                    SDL_GetPixelFormatName(SDL_GetWindowPixelFormat(SDL_RenderGetWindow(mRenderer))) + "\nfont " + mFontPath.string() + " " + Stamp(mFontPath) +
                    "\nbold " + mBoldPath.string() + " " + Stamp(mBoldPath) + "\n";
    for (const Command& c : mList) {
        // The line written below holds neither a wheel's sectors nor the state of the card art, so
        // a frame with either is not described at all.
        if (c.kind == Command::Kind::Wheel || (c.sprite && !c.sprite->deckElement.empty())) return {};
        d += std::to_string(static_cast<int>(c.kind)) + " " + Exact(c.r.x) + " " + Exact(c.r.y) + " " + Exact(c.r.w) +
             " " + Exact(c.r.h) + " " + ColorText(c.color) + " " + std::to_string(c.size) + " " +
             std::to_string(c.align) + (c.bold ? " bold" : "");
        if (c.sprite) {
            const Sprite& sp = *c.sprite;
            // The lengths keep label and path apart: the label "a b" with the path "c" and the
            // label "a" with the path "b c" would otherwise read the same.
            d += " sprite " + ColorText(sp.fill) + " " + ColorText(sp.labelColor) + " " + ColorText(sp.border) + " " +
                 std::to_string(sp.label.size()) + ":" + sp.label + " " + std::to_string(sp.path.size()) + ":" +
                 sp.path;
            if (!sp.path.empty()) d += " " + Stamp(mAssets / sp.path);
        }
        d += " " + std::to_string(c.text.size()) + ":" + c.text + "\n";
    }
    return d;
}

bool SdlPainter::ShowKept(const std::string& file, const std::string& description) {
    // Written straight into the window's pixels: a texture would cost a copy
    // and the page faults of a fresh 3.6 MB.
    SDL_Window* window = SDL_RenderGetWindow(mRenderer);
    // SDL's software renderer draws into this same surface, so the caller's SDL_RenderPresent
    // shows what is copied here.
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    int w = 0, h = 0;
    if (file.empty() || description.empty() || !surface || SDL_GetRendererOutputSize(mRenderer, &w, &h) != 0 ||
        surface->w != w || surface->h != h)
        return false;
    const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    std::size_t bytes = 0;
    std::string note;
    const auto block = cachefile::CacheFile::MapAnyBlock(file, kFrameMagic, bytes, note);
    // The size is tested first, so the comparison stays within the block and the subtractions
    // below cannot wrap around.
    if (!block || bytes < pixels + description.size() ||
        std::memcmp(block.get(), description.data(), description.size()) != 0)
        return false;
    // After the description, the text libraries it was drawn with, then padding.
    const char* rest = reinterpret_cast<const char*>(block.get()) + description.size();
    // The length is bounded because there may be no zero: if the description and the libraries
    // fill a multiple of 64 exactly, the pixels follow at once.
    const std::string libraries(rest, strnlen(rest, bytes - pixels - description.size()));
    if (!LibrariesUnchanged(libraries)) return false;
    // The pixels are counted from the end of the block, which saves working out the padding; at
    // 1280 by 720 they are its last 3,686,400 bytes.
    const std::uint8_t* kept = block.get() + (bytes - pixels);
    // Commands the renderer still has queued would otherwise be carried out later, over the copied
    // pixels.
    SDL_RenderFlush(mRenderer);
    if (SDL_LockSurface(surface) != 0) return false;
    const bool shown = SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, kept, w * 4,
                                         surface->format->format, surface->pixels, surface->pitch) == 0;
    SDL_UnlockSurface(surface);
    if (!shown) return false;
    // Leaves the records as Draw would, so that the next List compares against this frame. No
    // texture was made, though, and mWarm tells Warm to do so.
    ++mFrame;
    mDrewStandIn = false;
    mWarm = true;
    mDrawnScene = mListedScene;
    mDrawn.swap(mList);
    return true;
}

void SdlPainter::Keep(const std::string& file, const std::string& description) {
    int w = 0, h = 0;
    if (file.empty() || description.empty() || SDL_GetRendererOutputSize(mRenderer, &w, &h) != 0) return;
    // The libraries are listed after the frame was drawn, as its labels may be what loaded them.
    // They follow the description, which lets ShowKept compare the part it knows before it checks
    // their files.
    const std::string head = Padded(description + TextLibraries());
    std::vector<std::uint8_t> block(head.size() + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    std::memcpy(block.data(), head.data(), head.size());
    // The format and the gapless rows of w * 4 bytes are those ShowKept converts from, so the two
    // must change together.
    if (SDL_RenderReadPixels(mRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, block.data() + head.size(), w * 4) != 0)
        return;
    const std::uint64_t key =
        cachefile::CacheFile::Checksum({reinterpret_cast<const std::uint8_t*>(head.data()), head.size()});
    // Assigning to a std::thread that is still joinable ends the program, so an earlier write is
    // waited for. The new thread owns its copy of the name and the block and touches nothing of
    // the painter.
    if (mKeeper.joinable()) mKeeper.join();
    // A folder that cannot be written only costs the next start its speed.
    mKeeper = std::thread([file, key, block = std::move(block)] {
        std::string note;
        cachefile::CacheFile::WriteBlock(file, kFrameMagic, key, block, note);
    });
}

void SdlPainter::Warm() {
    // Set by ShowKept and cleared here, so the work is done once, in the first step that has
    // nothing new to draw.
    if (!mWarm) return;
    mWarm = false;
    // Prepare reads mList, so the commands on screen take its place for a while and the fresh list
    // is put back at the end.
    std::vector<Command> listed = std::move(mList);
    mList = mDrawn;
    Prepare();
    for (const Command& c : mList) {
        int w = 0, h = 0;
        if (c.kind == Command::Kind::Text && !c.text.empty() && c.color.a != 0)
            TextTexture(c.text, c.size, c.color, c.align, c.bold, static_cast<int>(c.r.w), w, h);
        if (c.kind != Command::Kind::Sprite || !c.sprite) continue;
        // A picture that loads needs no label. For one that does not, the label is made with the
        // values DrawSprite would pass, so that its key is found later.
        if (!c.sprite->path.empty() && FileTexture(c.sprite->path)) continue;
        if (!c.sprite->label.empty())
            TextTexture(c.sprite->label, LabelSize(*c.sprite, c.r), Multiply(c.sprite->labelColor, c.color), 1, true,
                        static_cast<int>(c.r.w), w, h);
    }
    mList = std::move(listed);
}

void SdlPainter::Draw() {
    // Drawing makes the textures it needs itself, so a pending Warm has nothing left to do.
    mWarm = false;
    Prepare();
    ++mFrame;
    // Cleared before the commands run, because DrawText and DrawCard set it again when they leave
    // something for a later frame.
    mDrewStandIn = false;
    SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
    SDL_RenderClear(mRenderer);
    mNewTexts = 0;
    mNewTextMs = 0;
    for (const Command& c : mList) {
        switch (c.kind) {
            case Command::Kind::Fill: FillRect(c.r, c.color); break;
            case Command::Kind::Outline: Outline(c.r, c.color, c.size); break;
            case Command::Kind::Sprite: DrawSprite(*c.sprite, c.r, c.color); break;
            case Command::Kind::Text: DrawText(c.text, c.r, c.size, c.color, c.align, c.bold); break;
            case Command::Kind::Wheel: DrawWheel(*c.wheel, c.r); break;
        }
    }
    // Set after the commands, as DrawText compares the two scenes to tell a scene's first frame
    // from the later ones.
    mDrawnScene = mListedScene;
    // The swap reuses the memory of both lists. mList then holds the frame before this one, so
    // List must run again before the next Draw.
    mDrawn.swap(mList);
}

// Unlike ListObject, this goes into inactive objects and takes disabled images too, since the
// pictures not yet on screen are the ones wanted.
void SdlPainter::CollectPictures(const GameObject& o, std::vector<std::string>& paths) {
    if (o.IsDestroyed()) return;
    if (const auto* img = o.GetComponent<Image>()) {
        const auto& sprite = img->ActiveSprite();
        if (sprite && sprite->deckElement.empty() && !sprite->path.empty() &&
            std::find(paths.begin(), paths.end(), sprite->path) == paths.end())
            paths.push_back(sprite->path);
    }
    for (const GameObject* child : o.Children()) CollectPictures(*child, paths);
}

void SdlPainter::WarmHidden(const Scene& scene) {
#ifdef __EMSCRIPTEN__
    if (!mDecoded) mDecoded = std::make_shared<Decoded>();
    if (&scene != mHiddenScene) {
        {
            std::lock_guard lock(mDecoded->mutex);
            if (mDecoded->busy) return;  // the last screen's are still being decoded
        }
        // Noted only after the busy test, so a new scene that finds the thread at work is tried
        // again on a later call.
        mHiddenScene = &scene;
        std::vector<std::string> paths;
        CollectPictures(scene.Root(), paths);
        std::erase_if(paths, [this](const std::string& p) { return mFiles.count(p) != 0; });
        if (!paths.empty()) {
            {
                std::lock_guard lock(mDecoded->mutex);
                mDecoded->busy = true;
            }
            // The thread is detached and may outlive the painter, so it holds copies and its own
            // share of Decoded rather than a pointer to the painter. A picture it cannot decode is
            // left out, and FileTexture tries that one again when it is drawn.
            std::thread([decoded = mDecoded, assets = mAssets, paths = std::move(paths)] {
                for (const std::string& path : paths) {
                    std::string error;
                    SDL_Surface* s = LoadPng(assets / path, error);
                    std::lock_guard lock(decoded->mutex);
                    if (s) decoded->pictures.emplace_back(path, s);
                }
                {
                    std::lock_guard lock(decoded->mutex);
                    decoded->busy = false;
                }
                SDL_TLSCleanup();
            }).detach();
        }
    }
    // At most one picture is taken per call, so the cost of making textures is spread over the
    // frames.
    std::pair<std::string, SDL_Surface*> next{};
    {
        std::lock_guard lock(mDecoded->mutex);
        if (mDecoded->pictures.empty()) return;
        next = mDecoded->pictures.front();
        mDecoded->pictures.erase(mDecoded->pictures.begin());
    }
    // Storing it now would overwrite the texture already in mFiles, and nothing would be left to
    // destroy that one by.
    if (mFiles.count(next.first))
        SDL_FreeSurface(next.second);  // drawn meanwhile
    else
        StoreFile(next.first, next.second, {});
#else
    (void)scene;
#endif
}

void SdlPainter::Paint(const Scene& scene) {
    List(scene, {});
    Draw();
}

// The card art is borrowed, not owned, and may be null. The textures made from the former one are
// dropped, and the generation is noted so that the next List does not drop the new ones. With wait
// set, cards come from Make instead of Take.
void SdlPainter::UseCards(CardArt* cards, bool wait) {
    DropCardTextures();
    mCards = cards;
    mWaitForCards = wait;
    mCardGeneration = cards ? cards->Generation() : 0;
}

void SdlPainter::DropCardTextures() {
    for (auto& [k, t] : mCardTextures) SDL_DestroyTexture(t.texture);
    mCardTextures.clear();
    for (auto& [k, t] : mDrawnTextures)
        if (t) SDL_DestroyTexture(t);
    mDrawnTextures.clear();
}

// Returns whichever size is met first; the caller stretches it to the rectangle it draws.
SDL_Texture* SdlPainter::AnyCardTexture(const std::string& element) {
    for (auto& [key, t] : mCardTextures)
        if (std::get<0>(key) == element) return t.texture;
    return nullptr;
}

SDL_Texture* SdlPainter::CardTextureFor(const std::string& element, int w, int h, bool mayWait) {
    const auto key = std::make_tuple(element, w, h);
    if (auto it = mCardTextures.find(key); it != mCardTextures.end()) {
        // The frame number feeds the choice below of which size to drop.
        it->second.used = mFrame;
        return it->second.texture;
    }
    std::shared_ptr<const CardPixels> pixels;
    if (mWaitForCards && mayWait) {
        pixels = mCards->Make(element, w, h);
    } else {
        // The wait after a resize holds for a card that has a picture to stand in; one without is
        // asked for at once.
        const bool shownBefore = AnyCardTexture(element) != nullptr;
        // While the window is being resized the pictures at the old size stand in.
        if (shownBefore && SDL_GetTicks64() - mOutputSince < kResizeSettleMs) return nullptr;
        // Never drawn here: the worker draws it and a later frame shows it, so no
        // frame waits for card art however heavy the deck.
        pixels = mCards->Take(element, w, h);
    }
    if (!pixels) return nullptr;
    SDL_Texture* t =
        SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, pixels->w, pixels->h);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, pixels->argb.data(), pixels->w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    mCardTextures[key] = {t, mFrame};
    // Keep the sizes used last; a resize leaves the older ones behind.
    std::map<std::pair<int, int>, std::uint64_t> sizes;
    // A size is as recent as the last use of its latest card. With sizes last used in frames 10,
    // 20, 30, 40 and 50, the fifth exceeds the limit and the textures of the one from frame 10 are
    // destroyed.
    for (const auto& [k, ct] : mCardTextures) {
        auto& used = sizes[{std::get<1>(k), std::get<2>(k)}];
        used = std::max(used, ct.used);
    }
    if (sizes.size() > kMaxCardSizes) {
        const auto oldest = std::min_element(sizes.begin(), sizes.end(), [](const auto& a, const auto& b) {
                                return a.second < b.second;
                            })->first;
        for (auto it = mCardTextures.begin(); it != mCardTextures.end();) {
            if (std::get<1>(it->first) == oldest.first && std::get<2>(it->first) == oldest.second) {
                SDL_DestroyTexture(it->second.texture);
                it = mCardTextures.erase(it);
            } else {
                ++it;
            }
        }
    }
    return t;
}

SDL_Texture* SdlPainter::DrawnCardTexture(const std::string& element) {
    if (auto it = mDrawnTextures.find(element); it != mDrawnTextures.end()) return it->second;
    if (!mDrawnCards) mDrawnCards = std::make_unique<DrawnCards>();
    SDL_Texture* t = nullptr;
    if (SDL_Surface* s = mDrawnCards->Draw(element)) {
        t = SDL_CreateTextureFromSurface(mRenderer, s);
        SDL_FreeSurface(s);
    }
    // A null is kept until DropCardTextures, so a card that cannot be drawn is not tried in each
    // frame.
    mDrawnTextures[element] = t;
    return t;
}

bool SdlPainter::DrawCard(const Sprite& sprite, const Rect& r, Color tint) {
    if (!mCards) return false;
    const std::string& element = sprite.deckElement;
    SDL_Texture* t = nullptr;
    if (mCards->Current() != CardArt::State::Drawn) {
        float sx = 1, sy = 1;
        SDL_RenderGetScale(mRenderer, &sx, &sy);
        // The size is taken in output pixels, not canvas units, so that the picture is copied
        // without scaling: at a scale of 1.5 a card of 100 by 140 is asked for at 150 by 210. A
        // tiny card still gets one pixel.
        const int w = std::max(1, static_cast<int>(std::lround(r.w * sx)));
        const int h = std::max(1, static_cast<int>(std::lround(r.h * sy)));
        if (mCards->Current() == CardArt::State::Ready || mWaitForCards) t = CardTextureFor(element, w, h, true);
        // The state is read anew because it may have changed since the test above. If it is Drawn
        // by now, the drawn card is final and no further frame is asked for.
        if (!t && mCards->Current() != CardArt::State::Drawn) {
            // A stand-in until the picture comes: the card at another size, else the drawn card.
            mDrewStandIn = true;
            t = AnyCardTexture(element);
        }
    }
    if (!t) t = DrawnCardTexture(element);
    if (!t) return false;
    SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(t, tint.a);
    const SDL_Rect dst = ToSdl(r);
    SDL_RenderCopy(mRenderer, t, nullptr, &dst);
    return true;
}

}  // namespace engine
