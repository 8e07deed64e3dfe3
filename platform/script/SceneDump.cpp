/*
 * Writes the object tree depth first, a parent's line before those of its children. A destroyed
 * object is skipped with everything below it, while an inactive one is printed and its children
 * are still visited.
 */
#include "platform/script/SceneDump.h"

#include "platform/EventSystem.h"
#include "platform/FortuneWheel.h"
#include "platform/Image.h"
#include "platform/Scene.h"
#include "platform/Text.h"
#include "platform/Toggle.h"
#include "platform/script/ScriptServices.h"

namespace engine {

void SceneDump::Write(const Scene& scene, std::ostream& out) { Write(scene.Root(), out, 0); }

void SceneDump::Write(const GameObject& o, std::ostream& out, int depth) {
    if (o.IsDestroyed()) return;
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << o.Name();
    if (!o.ActiveSelf()) out << " inactive";
    if (auto* s = o.GetComponent<Selectable>()) {
        out << " " << s->KindName();
        // The lookup above finds a Toggle through its Selectable base; the cast adds its state.
        if (auto* t = dynamic_cast<Toggle*>(s)) out << (t->IsOn() ? " on" : " off");
        out << (s->Interactable() ? " interactable" : " not-interactable");
        if (!s->Enabled()) out << " disabled";
        // There may be no current event system, in which case nothing is marked as selected.
        auto* es = EventSystem::Current();
        if (es && es->CurrentSelectedGameObject() == &o) out << " selected";
    }
    if (auto* w = o.GetComponent<FortuneWheel>()) {
        out << " Wheel" << (w->CanSpin() ? " can-spin" : " locked") << (w->IsSpinning() ? " spinning" : "");
        // A negative sector prints nothing, so sector 0 still shows.
        if (w->StoppedSector() >= 0) out << " stopped=" << w->StoppedSector();
    }
    if (auto* img = o.GetComponent<Image>(); img && img->ActiveSprite()) out << " image=" << img->ActiveSprite()->name;
    if (auto* t = o.GetComponent<Text>()) out << " \"" << ScriptServices::Escape(t->GetText()) << "\"";
    out << "\n";
    for (const GameObject* child : o.Children()) Write(*child, out, depth + 1);
}

}  // namespace engine
