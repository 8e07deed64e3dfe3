#pragma once
// One SVG card deck opened with librsvg. Renders one element (a card face or
// the back) fitted into a picture of any pixel size, so the cards stay sharp at
// any window size. One thread at a time. The browser build has no librsvg: it
// reads each element's picture, made at build time, from beside the page.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

typedef struct _RsvgHandle RsvgHandle;
typedef struct _GCancellable GCancellable;

namespace engine {

// Straight-alpha ARGB, one 32-bit word a pixel (SDL_PIXELFORMAT_ARGB8888).
struct CardPixels {
    int w = 0, h = 0;
    std::vector<std::uint32_t> argb;
};

class SvgDeck {
public:
    // Null (and why) when the file cannot be read, is not an SVG, or lacks one
    // of the `required` elements (the first one gives the aspect). `cancel` (may
    // be null) stops a long parse.
    static std::unique_ptr<SvgDeck> Open(const std::filesystem::path& file, const std::vector<std::string>& required,
                                         std::string& error, GCancellable* cancel = nullptr);
    ~SvgDeck();
    SvgDeck(const SvgDeck&) = delete;
    SvgDeck& operator=(const SvgDeck&) = delete;

    // The element's picture, kept in proportion and centred in w x h (clear
    // around it); with `boxAspect` > 0 stretched to a centred box of that
    // width over height instead. False (and why) when it is missing or draws
    // next to nothing.
    bool Render(const std::string& element, int w, int h, CardPixels& out, std::string& error, double boxAspect = 0);

    // Width over height of the first required element.
    double Aspect() const { return mAspect; }

    // The 52 faces' elements.
    static std::vector<std::string> FaceElements();

    // A stop for a long Open(), pulled from another thread.
    static GCancellable* NewCancel();
    static void Cancel(GCancellable* cancel);
    static void FreeCancel(GCancellable* cancel);

private:
    explicit SvgDeck(RsvgHandle* handle);
    bool Bounds(const std::string& id, double& x, double& y, double& w, double& h, bool& inDocument) const;

    RsvgHandle* mHandle = nullptr;
    // The browser build's: where the deck's pictures are, and each one's PNG.
    std::string mPictures;
    std::map<std::string, std::string> mPng;
    double mDocW = 1000, mDocH = 1000;
    double mAspect = 0.7;
};

}  // namespace engine
