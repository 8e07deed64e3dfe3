/*
 * Spin chooses the target sector up front and works out the end angle that puts its middle under
 * the pointer; Update then only animates towards that angle in game time. The random generator and
 * the forced sector are shared by all wheels and guarded by one mutex.
 */
#include "platform/FortuneWheel.h"

#include <cmath>
#include <mutex>
#include <random>

#include "platform/Time.h"

namespace engine {
namespace {
std::mutex gMutex;
std::mt19937& Rng() {
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}
int gForced = -1;

float Wrap(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    // fmod keeps the sign, so -90 becomes 270 here.
    return a < 0 ? a + 360.0f : a;
}
}  // namespace

void FortuneWheel::Seed(std::uint32_t seed) {
    std::lock_guard lock(gMutex);
    Rng().seed(seed);
}

void FortuneWheel::ForceNextSector(int sector) {
    std::lock_guard lock(gMutex);
    gForced = sector;
}

bool FortuneWheel::Spin() {
    if (!mCanSpin || mSpinning || sectors.empty()) return false;
    const int n = static_cast<int>(sectors.size());
    {
        std::lock_guard lock(gMutex);
        if (gForced >= 0 && gForced < n) {
            mTarget = gForced;
        } else {
            mTarget = std::uniform_int_distribution<int>(0, n - 1)(Rng());
        }
        // A forced sector lasts for one spin, and is dropped even if it was out of range for this
        // wheel.
        gForced = -1;
    }
    const float width = 360.0f / static_cast<float>(n);
    const float centre = (static_cast<float>(mTarget) + 0.5f) * width;
    // Rest with the target's middle under the pointer, after whole turns.
    mStartAngle = Wrap(mAngle);
    // With 8 sectors and target 2, the width is 45 and the centre 112.5, so the wheel rests at
    // 247.5. From a start of 300 that becomes 607.5, then 2047.5 with 4 full turns.
    float end = 360.0f - centre;
    while (end <= mStartAngle) end += 360.0f;
    mEndAngle = end + 360.0f * static_cast<float>(std::max(0, fullTurns));
    mElapsed = 0;
    mSpinning = true;
    return true;
}

int FortuneWheel::SectorAt(float angleDegrees) const {
    if (sectors.empty()) return -1;
    const int n = static_cast<int>(sectors.size());
    const float under = Wrap(360.0f - Wrap(angleDegrees));
    // The cap keeps the index valid if rounding brings the quotient up to n.
    return std::min(n - 1, static_cast<int>(under / (360.0f / static_cast<float>(n))));
}

WheelWin FortuneWheel::GetWin() const {
    // The sector list is public and may have shrunk since the stop.
    if (mStopped < 0 || mStopped >= static_cast<int>(sectors.size())) return {};
    const auto& s = sectors[static_cast<size_t>(mStopped)];
    return {s.coins, s.bigWin};
}

void FortuneWheel::Update() {
    if (!mSpinning) return;
    mElapsed += Time::DeltaTime();
    const float t = spinDuration > 0 ? std::min(1.0f, mElapsed / spinDuration) : 1.0f;
    // Halfway through the time (t = 0.5) the wheel has covered 0.875 of the way.
    const float eased = 1.0f - std::pow(1.0f - t, 3.0f);  // fast start, slow stop
    mAngle = mStartAngle + (mEndAngle - mStartAngle) * eased;
    if (t < 1.0f) return;
    mAngle = Wrap(mEndAngle);
    mSpinning = false;
    // State is settled before the event, so a listener can read GetWin or start the next Spin.
    mStopped = mTarget;
    onSpinEnd.Raise();
}

}  // namespace engine
