/*
 * Switches off a scene's controls for a while and later restores the ones that were on. The two
 * methods work as a pair through mWasEnabled; a second disable before the reverse would overwrite
 * that list.
 */
#include "screens/ComponentBase.h"

#include <algorithm>

#include "platform/Scene.h"
#include "platform/SceneManager.h"

namespace {
// Falls back to the active scene when the object belongs to none.
engine::Scene* LoadedScene(const engine::Component& self) {
    if (engine::Scene* scene = self.gameObject().GetScene()) return scene;
    return engine::SceneManager::GetActiveScene();
}
}  // namespace

void ComponentBase::DisableAllButtonsBut(const std::vector<engine::Selectable*>& keep) {
    mWasEnabled.clear();
    if (engine::Scene* scene = LoadedScene(*this)) {
        for (engine::Selectable* control : scene->FindObjectsOfType<engine::Selectable>(false)) {
            if (!control->Enabled()) continue;
            control->SetEnabled(false);
            mWasEnabled.push_back(control);
        }
    }
    // With A and B on, C off and B kept, both A and B are recorded and B is switched on again
    // here; the reverse restores A and leaves C off.
    for (engine::Selectable* control : keep)
        if (control) control->SetEnabled(true);
}

void ComponentBase::ReverseDisableAllButtonsBut() {
    // Only controls still in the scene: one destroyed in between is skipped.
    std::vector<engine::Selectable*> live;
    if (engine::Scene* scene = LoadedScene(*this)) live = scene->FindObjectsOfType<engine::Selectable>(true);
    // The search must come first: IsDestroyed is called only on a pointer found among the live
    // controls.
    for (engine::Selectable* control : mWasEnabled)
        if (std::find(live.begin(), live.end(), control) != live.end() && !control->IsDestroyed())
            control->SetEnabled(true);
    mWasEnabled.clear();
}
