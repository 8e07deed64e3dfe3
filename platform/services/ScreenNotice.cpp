/*
 * Keeps at most one timed message panel on the active scene, found again by its object name, not
 * by a stored pointer. Show reuses the panel or builds it, then sets the text, brings it to the
 * front and restarts the timer that destroys it.
 */
#include "platform/services/ScreenNotice.h"

#include "platform/Application.h"
#include "platform/Image.h"
#include "platform/Layout.h"
#include "platform/Log.h"
#include "platform/Scene.h"

namespace engine {
namespace {
class NoticeTimer : public Component {
public:
    void Restart() {
        // Without the cancel, a notice replaced after 2 seconds would vanish 1 second later, on
        // the first message's timer.
        CancelInvoke();
        Invoke([this] { Destroy(gameObject()); }, ScreenNotice::kSeconds);
    }
};
}  // namespace

GameObject* ScreenNotice::Current() {
    auto* app = Application::Current();
    Scene* scene = app ? app->ActiveScene() : nullptr;
    if (!scene) return nullptr;
    // The search can still return an object already marked destroyed; reusing one would lose the
    // new message.
    for (GameObject* o : scene->FindObjects(kObjectName))
        if (!o->IsDestroyed()) return o;
    return nullptr;
}

void ScreenNotice::Show(const std::string& text) {
    Log::Info("Notice: " + text);
    auto* app = Application::Current();
    Scene* scene = app ? app->ActiveScene() : nullptr;
    if (!scene) return;
    GameObject* notice = Current();
    if (!notice) {
        Layout ui(scene->Root());
        Layout panel = ui.AddPanel(kObjectName, {290, 596, 700, 72}, Color::RGB(16, 16, 16, 225));
        // The panel's image must not catch touches meant for the controls beneath it.
        panel.Object().GetComponent<Image>()->raycastTarget = false;
        panel.AddText("Text", {16, 0, 668, 72}, "", {.fontSize = 26, .color = Color::White()});
        panel.Object().AddComponent<NoticeTimer>();
        notice = &panel.Object();
    }
    // Objects added since a reused panel was built would otherwise cover it.
    notice->SetAsLastSibling();
    if (auto* label = notice->Find("Text")) label->GetComponent<Text>()->SetText(text);
    notice->GetComponent<NoticeTimer>()->Restart();
}

}  // namespace engine
