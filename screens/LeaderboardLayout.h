#pragma once
// The "Leaderboard" screen's objects, named so that scripts and tests can address them.

namespace engine {
class GameObject;
}

void BuildLeaderboardLayout(engine::GameObject& canvas);
