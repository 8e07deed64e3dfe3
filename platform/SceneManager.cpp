/*
 * Keeps the layout builders by scene name and passes load requests and active scene queries on to
 * the current Application. The registry is guarded by no lock, so registering and looking up
 * belong on one thread.
 */
#include "platform/SceneManager.h"

#include <map>

#include "platform/Application.h"
#include "platform/Log.h"
#include "platform/Scene.h"

namespace engine {
namespace {
std::map<std::string, LayoutBuilder>& Registry() {
    // Created on first use, so a Register call made during another file's static initialisation
    // finds it ready.
    static std::map<std::string, LayoutBuilder> registry;
    return registry;
}
}  // namespace

void SceneManager::Register(const std::string& name, LayoutBuilder builder) { Registry()[name] = std::move(builder); }

bool SceneManager::IsRegistered(const std::string& name) { return Registry().contains(name); }

std::vector<std::string> SceneManager::RegisteredNames() {
    std::vector<std::string> out;
    for (const auto& [name, builder] : Registry()) out.push_back(name);
    return out;
}

const LayoutBuilder* SceneManager::Builder(const std::string& name) {
    auto it = Registry().find(name);
    // The pointer stays valid while other names are added, because map entries do not move;
    // ClearRegistry ends it, and registering the name again changes the builder behind it.
    return it == Registry().end() ? nullptr : &it->second;
}

void SceneManager::ClearRegistry() { Registry().clear(); }

void SceneManager::LoadScene(const std::string& name) {
    if (!IsRegistered(name)) {
        Log::Error("Scene '" + name + "' cannot be loaded: no scene of that name is registered");
        return;
    }
    Application::Require().RequestSceneLoad(name);
}

Scene* SceneManager::GetActiveScene() {
    auto* app = Application::Current();
    return app ? app->ActiveScene() : nullptr;
}

std::string SceneManager::ActiveSceneName() {
    Scene* s = GetActiveScene();
    return s ? s->Name() : std::string{};
}

}  // namespace engine
