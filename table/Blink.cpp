/*
 * Puts a graphic in its default state, then flips it between active and inactive on a repeating
 * timer; the isBlinking flag stops a second start from adding another timer.
 */
#include "table/Blink.h"

void Blink::Start() {
    if (imageToToggle != nullptr) imageToToggle->gameObject().SetActive(defaultState);
    StartBlink();
}

void Blink::StartBlink() {
    if (isBlinking || imageToToggle == nullptr) return;
    isBlinking = true;
    InvokeRepeating([this] { ToggleState(); }, startDelay, interval);
}

void Blink::ToggleState() {
    if (imageToToggle == nullptr) return;
    auto& target = imageToToggle->gameObject();
    target.SetActive(!target.ActiveSelf());
    // Not subject to the sound preference.
    if (clip != nullptr) engine::Audio::PlayOneShot(*clip);
}
