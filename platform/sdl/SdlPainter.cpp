#include "platform/sdl/SdlPainter.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/EventSystem.h"
#include "platform/FortuneWheel.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Selectable.h"
#include "platform/Text.h"

namespace engine {
namespace {
constexpr size_t kMaxCachedTexts = 600;
constexpr float kPi = 3.14159265358979f;

Color Multiply(Color a, Color b) {
    return {static_cast<std::uint8_t>(a.r * b.r / 255), static_cast<std::uint8_t>(a.g * b.g / 255),
            static_cast<std::uint8_t>(a.b * b.b / 255), static_cast<std::uint8_t>(a.a * b.a / 255)};
}

SDL_Rect ToSdl(const Rect& r) {
    return {static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)), static_cast<int>(std::lround(r.w)),
            static_cast<int>(std::lround(r.h))};
}

Color StateTint(const Selectable& s) {
    switch (s.CurrentState()) {
        case SelectionState::Normal: return s.colors.normalColor;
        case SelectionState::Highlighted: return s.colors.highlightedColor;
        case SelectionState::Pressed: return s.colors.pressedColor;
        case SelectionState::Selected: return s.colors.selectedColor;
        case SelectionState::Disabled: return s.colors.disabledColor;
    }
    return s.colors.normalColor;
}
}  // namespace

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
    if (mBoldPath.empty()) mBoldPath = mFontPath;
    SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
}

SdlPainter::~SdlPainter() {
    for (auto& [k, e] : mTexts) SDL_DestroyTexture(e.texture);
    for (auto& [k, t] : mFiles)
        if (t) SDL_DestroyTexture(t);
    for (auto& [k, f] : mFonts)
        if (f) TTF_CloseFont(f);
}

TTF_Font* SdlPainter::Font(int size, bool bold) {
    size = std::clamp(size, 6, 200);
    auto key = std::make_pair(size, bold);
    if (auto it = mFonts.find(key); it != mFonts.end()) return it->second;
    const auto& path = bold ? mBoldPath : mFontPath;
    TTF_Font* f = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), size);
    mFonts[key] = f;
    return f;
}

SDL_Texture* SdlPainter::TextTexture(const std::string& text, int size, Color c, int align, bool bold, int wrap, int& w,
                                     int& h) {
    const std::uint32_t rgba = (std::uint32_t{c.r} << 24) | (std::uint32_t{c.g} << 16) | (c.b << 8) | c.a;
    auto key = std::make_tuple(text, size, rgba, align, bold, wrap);
    if (auto it = mTexts.find(key); it != mTexts.end()) {
        w = it->second.w, h = it->second.h;
        return it->second.texture;
    }
    TTF_Font* font = Font(size, bold);
    if (!font) return nullptr;
    if (mTexts.size() > kMaxCachedTexts) {
        for (auto& [k, e] : mTexts) SDL_DestroyTexture(e.texture);
        mTexts.clear();
    }
    TTF_SetFontWrappedAlign(
        font, align == 0 ? TTF_WRAPPED_ALIGN_LEFT : (align == 2 ? TTF_WRAPPED_ALIGN_RIGHT : TTF_WRAPPED_ALIGN_CENTER));
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{c.r, c.g, c.b, c.a},
                                                    static_cast<Uint32>(std::max(wrap, 1)));
    if (!s) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(mRenderer, s);
    w = s->w, h = s->h;
    SDL_FreeSurface(s);
    if (t) mTexts[key] = {t, w, h};
    return t;
}

SDL_Texture* SdlPainter::FileTexture(const std::string& path) {
    if (auto it = mFiles.find(path); it != mFiles.end()) return it->second;
    SDL_Texture* t = IMG_LoadTexture(mRenderer, (mAssets / path).c_str());
    if (!t) Log::Warning("Window: cannot load picture " + path + ": " + IMG_GetError());
    mFiles[path] = t;
    return t;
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
    for (int i = 0; i < thickness; ++i) {
        const SDL_Rect sr =
            ToSdl({r.x + static_cast<float>(i), r.y + static_cast<float>(i), r.w - 2.0f * i, r.h - 2.0f * i});
        SDL_RenderDrawRect(mRenderer, &sr);
    }
}

void SdlPainter::DrawText(const std::string& text, const Rect& r, int size, Color color, int align, bool bold) {
    if (text.empty() || color.a == 0) return;
    int w = 0, h = 0;
    SDL_Texture* t = TextTexture(text, size, color, align, bold, static_cast<int>(r.w), w, h);
    if (!t) return;
    float x = r.x;
    if (align == 1) x = r.x + (r.w - static_cast<float>(w)) / 2;
    if (align == 2) x = r.x + r.w - static_cast<float>(w);
    const float y = r.y + (r.h - static_cast<float>(h)) / 2;
    const SDL_Rect dst = ToSdl({x, y, static_cast<float>(w), static_cast<float>(h)});
    SDL_RenderCopy(mRenderer, t, nullptr, &dst);
}

void SdlPainter::DrawSprite(const Sprite& sprite, const Rect& r, Color tint) {
    if (!sprite.path.empty()) {
        if (SDL_Texture* t = FileTexture(sprite.path)) {
            SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
            SDL_SetTextureAlphaMod(t, tint.a);
            const SDL_Rect dst = ToSdl(r);
            SDL_RenderCopy(mRenderer, t, nullptr, &dst);
            return;
        }
    }
    FillRect(r, Multiply(sprite.fill, tint));
    Outline(r, Multiply(sprite.border, tint), 2);
    if (!sprite.label.empty()) {
        const int lines = 1 + static_cast<int>(std::count(sprite.label.begin(), sprite.label.end(), '\n'));
        const int size = static_cast<int>(std::min(r.h / (1.3f * static_cast<float>(lines)), r.w / 2.2f));
        DrawText(sprite.label, r, std::max(size, 8), Multiply(sprite.labelColor, tint), 1, true);
    }
}

void SdlPainter::DrawWheel(const GameObject& object, const Rect& r) {
    const auto* wheel = object.GetComponent<FortuneWheel>();
    if (!wheel || wheel->sectors.empty()) return;
    const float cx = r.x + r.w / 2, cy = r.y + r.h / 2, radius = std::min(r.w, r.h) / 2 - 4;
    const int n = static_cast<int>(wheel->sectors.size());
    const float width = 360.0f / static_cast<float>(n);
    constexpr int kSteps = 12;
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
        const SDL_FPoint p = at(static_cast<float>(i) * width + wheel->Angle() + width / 2, radius * 0.68f);
        DrawText(s.label.empty() ? std::to_string(s.coins) : s.label, {p.x - 50, p.y - 20, 100, 40},
                 static_cast<int>(std::clamp(radius / 8, 12.0f, 30.0f)), Color::White(), 1, true);
    }
    // The pointer at the top.
    const SDL_Color pc{250, 250, 250, 255};
    SDL_Vertex tri[3] = {
        {{cx - 16, r.y - 6}, pc, {0, 0}}, {{cx + 16, r.y - 6}, pc, {0, 0}}, {{cx, r.y + 26}, pc, {0, 0}}};
    SDL_RenderGeometry(mRenderer, nullptr, tri, 3, nullptr, 0);
}

void SdlPainter::PaintObject(const GameObject& o) {
    if (!o.ActiveSelf() || o.IsDestroyed()) return;
    const Rect r = o.WorldRect();
    const auto* sel = o.GetComponent<Selectable>();
    const Color tint = sel && sel->Enabled() ? StateTint(*sel) : Color::White();
    if (const auto* img = o.GetComponent<Image>(); img && img->Enabled()) {
        if (const auto& sprite = img->ActiveSprite())
            DrawSprite(*sprite, r, Multiply(img->color, tint));
        else
            FillRect(r, Multiply(img->color, tint));
    }
    if (o.GetComponent<FortuneWheel>()) DrawWheel(o, r);
    if (const auto* t = o.GetComponent<Text>(); t && t->Enabled()) {
        Color c = t->color;
        if (const auto* parentSel = o.Parent() ? o.Parent()->GetComponent<Selectable>() : nullptr;
            parentSel && !parentSel->IsInteractable())
            c.a = static_cast<std::uint8_t>(c.a / 2);  // greyed label of a control that cannot be used
        DrawText(t->GetText(), r, t->fontSize, c, static_cast<int>(t->alignment), t->bold);
    }
    for (const GameObject* child : o.Children()) PaintObject(*child);
    if (sel && sel->Enabled() && sel->CurrentState() == SelectionState::Selected)
        Outline({r.x - 4, r.y - 4, r.w + 8, r.h + 8}, Color::RGB(255, 210, 40), 4);
}

void SdlPainter::Paint(const Scene& scene) {
    SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
    SDL_RenderClear(mRenderer);
    PaintObject(scene.Root());
}

void SdlPainter::PaintNotice(const std::string& message) {
    const Rect box{240, 630, 800, 60};
    FillRect(box, Color::RGB(20, 20, 20, 220));
    DrawText(message, box, 24, Color::White(), 1, false);
}

}  // namespace engine
