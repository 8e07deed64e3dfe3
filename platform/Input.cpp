#include "platform/Input.h"

#include <algorithm>
#include <array>
#include <vector>

namespace engine {
namespace {
constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);
struct State {
    std::array<bool, kKeys> held{};
    std::array<bool, kKeys> down{};
    std::vector<std::pair<KeyCode, bool>> queued;  // key, pressed
    float sourceH = 0, sourceV = 0;
};
State& S() {
    static State s;
    return s;
}
size_t Ix(KeyCode k) { return static_cast<size_t>(k); }
bool Counts(KeyCode k) { return S().held[Ix(k)] || S().down[Ix(k)]; }
float KeyAxis(KeyCode plus1, KeyCode plus2, KeyCode minus1, KeyCode minus2) {
    float v = 0;
    if (Counts(plus1) || Counts(plus2)) v += 1;
    if (Counts(minus1) || Counts(minus2)) v -= 1;
    return v;
}
}  // namespace

bool Input::GetKeyDown(KeyCode key) { return key < KeyCode::Count && S().down[Ix(key)]; }

float Input::GetAxis(std::string_view axis) {
    float v = 0;
    if (axis == "Horizontal") {
        v = KeyAxis(KeyCode::RightArrow, KeyCode::D, KeyCode::LeftArrow, KeyCode::A) + S().sourceH;
    } else if (axis == "Vertical") {
        v = KeyAxis(KeyCode::UpArrow, KeyCode::W, KeyCode::DownArrow, KeyCode::S) + S().sourceV;
    } else {
        return 0;
    }
    // Keys and analog value are summed before clamping: D with 0.5 gives 1.5, cut to 1, while A
    // with 0.5 gives -0.5.
    return std::clamp(v, -1.0f, 1.0f);
}

void Input::PressKey(KeyCode key) {
    if (key < KeyCode::Count) S().queued.emplace_back(key, true);
}
void Input::ReleaseKey(KeyCode key) {
    if (key < KeyCode::Count) S().queued.emplace_back(key, false);
}
void Input::TapKey(KeyCode key) {
    PressKey(key);
    ReleaseKey(key);
}

bool Input::SetAxisSource(std::string_view axis, float value) {
    value = std::clamp(value, -1.0f, 1.0f);
    if (axis == "Horizontal") {
        S().sourceH = value;
    } else if (axis == "Vertical") {
        S().sourceV = value;
    } else {
        return false;
    }
    return true;
}

void Input::BeginFrame() {
    State& s = S();
    s.down.fill(false);
    for (auto [key, pressed] : s.queued) {
        const size_t i = Ix(key);
        if (pressed) {
            if (!s.held[i]) s.down[i] = true;
            s.held[i] = true;
        } else {
            s.held[i] = false;
        }
    }
    s.queued.clear();
}

void Input::Reset() { S() = State{}; }

bool KeyOfChar(char c, KeyCode& out) {
    // A table is needed because W, A, S and D sit apart from the other letters in KeyCode. Digits
    // are consecutive, so '7' is Alpha0 + 7.
    static constexpr KeyCode kLetters[26] = {
        KeyCode::A, KeyCode::B, KeyCode::C, KeyCode::D, KeyCode::E, KeyCode::F, KeyCode::G, KeyCode::H, KeyCode::I,
        KeyCode::J, KeyCode::K, KeyCode::L, KeyCode::M, KeyCode::N, KeyCode::O, KeyCode::P, KeyCode::Q, KeyCode::R,
        KeyCode::S, KeyCode::T, KeyCode::U, KeyCode::V, KeyCode::W, KeyCode::X, KeyCode::Y, KeyCode::Z};
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c >= 'a' && c <= 'z') return out = kLetters[c - 'a'], true;
    if (c >= '0' && c <= '9') return out = static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (c - '0')), true;
    return false;
}

}  // namespace engine
