#pragma once
// Scenes by name. Each screen registers its layout builder once (before the app
// starts); LoadScene replaces the live scene at the end of the current frame:
// the old scene's objects are destroyed, the new layout is built and woken, and
// its components start in the next frame. Static state is untouched.

#include <functional>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Scene;

// Builds a screen's objects under the scene's root ("Canvas", 1280x720).
using LayoutBuilder = std::function<void(GameObject& canvas)>;

class SceneManager {
public:
    static void Register(const std::string& name, LayoutBuilder builder);  // replaces an earlier one
    static bool IsRegistered(const std::string& name);
    static std::vector<std::string> RegisteredNames();  // sorted
    static const LayoutBuilder* Builder(const std::string& name);
    static void ClearRegistry();

    // Unknown names are logged as errors and ignored.
    static void LoadScene(const std::string& name);
    static Scene* GetActiveScene();
    static std::string ActiveSceneName();  // empty without a scene
};

}  // namespace engine
