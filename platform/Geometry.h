#pragma once
// Canvas geometry and colours. Layouts are written for a 1280x720 canvas held
// wide and a 720x1280 one held upright, with the origin at the top left and y
// growing downwards; an object's rectangle is local to its parent's top-left corner.

#include <cstdint>

namespace engine {

inline constexpr float kCanvasWidth = 1280.0f;
inline constexpr float kCanvasHeight = 720.0f;

struct Vector2 {
    float x = 0;
    float y = 0;
};

// Upright when the window is taller than wide.
enum class Orientation { Landscape, Portrait };

inline constexpr Vector2 CanvasSize(Orientation o) {
    return o == Orientation::Portrait ? Vector2{kCanvasHeight, kCanvasWidth} : Vector2{kCanvasWidth, kCanvasHeight};
}
// The orientation a window of that size shows.
inline constexpr Orientation OrientationOf(int width, int height) {
    return height > width ? Orientation::Portrait : Orientation::Landscape;
}

struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;

    Vector2 Center() const { return {x + w / 2, y + h / 2}; }
    bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
};

struct Color {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;

    static constexpr Color RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        return {r, g, b, a};
    }
    static constexpr Color White() { return {255, 255, 255, 255}; }
    static constexpr Color Black() { return {0, 0, 0, 255}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    bool operator==(const Color&) const = default;
};

}  // namespace engine
