#pragma once
// The result banner: the start prompt before the first deal, then the outcome
// of each settled hand.

#include <string>

#include "platform/Button.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Image.h"
#include "platform/Text.h"

class HandResultFrame : public engine::Component {
public:
    engine::Text* mHandResultText = nullptr;
    engine::Event<> OnShow;
    engine::Event<> OnHide;

    void Show();
    void ShowStartGame();
    // A note in place of the start prompt, in smaller type (it is longer).
    void ShowNote(const std::string& text);
    void Hide();

    // "Hand Over" for a losing hand, else "{0} WINS {1}" with the rank's name and the win.
    static std::string ResultText();

private:
    void SetText(const std::string& text, bool note);
    int mTextSize = 0;  // the layout's type size, kept while a note is shown
};
