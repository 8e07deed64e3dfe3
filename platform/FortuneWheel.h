#pragma once
// The prize wheel widget: sectors with coin amounts, a spin that picks the
// stopping sector uniformly at random and eases out onto its middle, a result
// event once the wheel rests, the win of the stopping sector, and a can-spin switch
// (while off, Spin refuses). Drawn by the window; headless it turns in game time
// all the same. Scripts and tests may force the next stopping sector.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Geometry.h"

namespace engine {

struct WheelSector {
    int coins = 0;
    bool bigWin = false;
    Color color = Color::RGB(200, 60, 60);
    std::string label;  // empty: the coin amount
};

struct WheelWin {
    int coins = 0;
    bool bigWin = false;
};

class FortuneWheel : public Component {
public:
    std::vector<WheelSector> sectors;  // clockwise from the pointer at the top
    float spinDuration = 4.0f;         // seconds of game time
    int fullTurns = 4;                 // whole turns before the final approach

    // Raised once when a spin comes to rest.
    Event<> onSpinEnd;

    bool CanSpin() const { return mCanSpin; }
    void SetCanSpin(bool canSpin) { mCanSpin = canSpin; }

    // Starts a spin; false (nothing happens) when spinning is switched off, a spin
    // runs already, or there are no sectors.
    bool Spin();
    bool IsSpinning() const { return mSpinning; }

    // The sector the wheel stopped on (-1 before the first stop) and its win
    // (0 coins when none).
    int StoppedSector() const { return mStopped; }
    WheelWin GetWin() const;

    // Current rotation in degrees, clockwise, for drawing.
    float Angle() const { return mAngle; }
    // The sector under the pointer at a rotation.
    int SectorAt(float angleDegrees) const;

    void Update() override;

    static void Seed(std::uint32_t seed);
    // The next spin (of any wheel) stops on this sector; -1 goes back to random.
    static void ForceNextSector(int sector);

private:
    bool mCanSpin = true;
    bool mSpinning = false;
    int mStopped = -1;
    int mTarget = -1;
    float mAngle = 0;
    float mStartAngle = 0;
    float mEndAngle = 0;
    float mElapsed = 0;
};

}  // namespace engine
