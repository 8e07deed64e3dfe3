#include "platform/sdl/SvgDeck.h"

#include <algorithm>

#include "platform/CardDecks.h"
#include "platform/sdl/SvgLibrary.h"

namespace engine {
namespace {
constexpr int kMaxSide = 4096;

// Only reached once Open found the library.
const SvgLibrary& Svg() { return *SvgLibrary::Get(); }

std::string Take(GError*& e) {
    std::string text = e && e->message ? e->message : "unknown error";
    Svg().clearError(&e);
    return text;
}
}  // namespace

std::vector<std::string> SvgDeck::FaceElements() {
    std::vector<std::string> all;
    for (int color = 1; color <= 4; ++color)
        for (int num = 14; num >= 2; --num) all.push_back(DeckElementName(num, color));
    return all;
}

// Null when the library is not installed: nothing is parsed then either.
GCancellable* SvgDeck::NewCancel() {
    const SvgLibrary* svg = SvgLibrary::Get();
    return svg ? svg->cancellableNew() : nullptr;
}
void SvgDeck::Cancel(GCancellable* cancel) {
    if (cancel) SvgLibrary::Get()->cancellableCancel(cancel);
}
void SvgDeck::FreeCancel(GCancellable* cancel) {
    if (cancel) SvgLibrary::Get()->objectUnref(cancel);
}

SvgDeck::SvgDeck(RsvgHandle* handle) : mHandle(handle) {}

SvgDeck::~SvgDeck() { Svg().objectUnref(mHandle); }

std::unique_ptr<SvgDeck> SvgDeck::Open(const std::filesystem::path& file, const std::vector<std::string>& required,
                                       std::string& error, GCancellable* cancel) {
    std::string missing;
    if (!SvgLibrary::Get(&missing)) {
        error = missing;
        return nullptr;
    }
    GError* e = nullptr;
    GFile* gfile = Svg().fileForPath(file.c_str());
    // Compressed (.svgz) files are read as they are.
    RsvgHandle* handle = Svg().handleFromFile(gfile, RSVG_HANDLE_FLAGS_NONE, cancel, &e);
    Svg().objectUnref(gfile);
    if (!handle) {
        error = "cannot read " + file.filename().string() + ": " + Take(e);
        return nullptr;
    }
    std::unique_ptr<SvgDeck> deck(new SvgDeck(handle));
    gdouble w = 0, h = 0;
    if (Svg().intrinsicSize(handle, &w, &h) && w > 0 && h > 0) {
        deck->mDocW = w;
        deck->mDocH = h;
    }
    for (const auto& element : required) {
        if (!Svg().hasSub(handle, ("#" + element).c_str())) {
            error = file.filename().string() + " has no element " + element;
            return nullptr;
        }
    }
    double x, y, fw, fh;
    bool inDocument;
    if (required.empty() || !deck->Bounds(required.front(), x, y, fw, fh, inDocument)) {
        error = file.filename().string() + ": the cards have no size";
        return nullptr;
    }
    deck->mAspect = fw / fh;
    return deck;
}

// The element's frame: its logical box in the document where it is drawn, else
// (an element kept among the definitions) in its own coordinates.
bool SvgDeck::Bounds(const std::string& id, double& x, double& y, double& w, double& h, bool& inDocument) const {
    const std::string ref = "#" + id;
    const RsvgRectangle doc{0, 0, mDocW, mDocH};
    RsvgRectangle ink{}, logical{};
    GError* e = nullptr;
    if (Svg().layerGeometry(mHandle, ref.c_str(), &doc, &ink, &logical, &e) && logical.width > 0 &&
        logical.height > 0) {
        x = logical.x, y = logical.y, w = logical.width, h = logical.height;
        inDocument = true;
        return true;
    }
    Svg().clearError(&e);
    if (Svg().elementGeometry(mHandle, ref.c_str(), &ink, &logical, &e) && logical.width > 0 &&
        logical.height > 0 && ink.width > 0 && ink.height > 0) {
        x = logical.x, y = logical.y, w = logical.width, h = logical.height;
        inDocument = false;
        return true;
    }
    Svg().clearError(&e);
    return false;
}

bool SvgDeck::Render(const std::string& element, int w, int h, CardPixels& out, std::string& error, double boxAspect) {
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
        error = "bad picture size " + std::to_string(w) + "x" + std::to_string(h);
        return false;
    }
    double ex, ey, ew, eh;
    bool inDocument = false;
    if (!Bounds(element, ex, ey, ew, eh, inDocument)) {
        error = "no element " + element;
        return false;
    }
    cairo_surface_t* surface = Svg().surfaceCreate(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = Svg().cairoCreate(surface);
    // Scales from the element's units to pixels, and the box's corner.
    double sx = std::min(w / ew, h / eh), sy = sx;
    if (boxAspect > 0) {
        const double bw = std::min<double>(w, h * boxAspect), bh = bw / boxAspect;
        sx = bw / ew;
        sy = bh / eh;
    }
    const double ox = (w - ew * sx) / 2, oy = (h - eh * sy) / 2;
    Svg().cairoRectangle(cr, ox, oy, ew * sx, eh * sy);
    Svg().cairoClip(cr);
    const std::string ref = "#" + element;
    GError* e = nullptr;
    bool ok;
    if (inDocument) {
        // The whole document scaled so that the element's box lands on the picture.
        // A stretched box needs a document whose root does not keep its proportions.
        const RsvgRectangle vp{ox - ex * sx, oy - ey * sy, mDocW * sx, mDocH * sy};
        ok = Svg().renderLayer(mHandle, cr, ref.c_str(), &vp, &e);
    } else {
        // The element alone is fitted by its ink box, which may overhang its frame.
        RsvgRectangle ink{}, logical{};
        ok = Svg().elementGeometry(mHandle, ref.c_str(), &ink, &logical, &e);
        if (ok) {
            const RsvgRectangle vp{ox + (ink.x - ex) * sx, oy + (ink.y - ey) * sy, ink.width * sx, ink.height * sy};
            ok = Svg().renderElement(mHandle, cr, ref.c_str(), &vp, &e);
        }
    }
    Svg().cairoDestroy(cr);
    if (!ok) {
        Svg().surfaceDestroy(surface);
        error = "cannot draw " + element + ": " + Take(e);
        return false;
    }
    Svg().surfaceFlush(surface);
    out.w = w;
    out.h = h;
    out.argb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    const unsigned char* data = Svg().surfaceData(surface);
    const int stride = Svg().surfaceStride(surface);
    std::size_t covered = 0;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            // Cairo keeps colours multiplied by alpha; SDL blends straight alpha.
            const std::uint32_t p = row[x];
            const std::uint32_t a = p >> 24;
            std::uint32_t q = 0;
            if (a == 255) {
                q = p;
            } else if (a > 0) {
                const auto un = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
                q = (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
            }
            if (a > 0) ++covered;
            out.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = q;
        }
    }
    Svg().surfaceDestroy(surface);
    // A face that leaves most of its box clear did not draw (an image the
    // library cannot decode, a broken reference).
    if (covered * 4 < out.argb.size()) {
        error = element + " draws next to nothing";
        return false;
    }
    return true;
}

}  // namespace engine
