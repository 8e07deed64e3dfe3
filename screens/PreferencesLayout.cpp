/*
 * Builds the preferences screen in one pass: the menu frame with its back button, a panel with six
 * rows, and a hint below it. The controller is created first, because the buttons are bound to its
 * methods and the pointers to the built controls are stored in it. Names and states are mostly
 * left blank here; PreferencesController::Start fills them through those pointers. Pick takes the
 * landscape rectangle first and the portrait one second, and both are measured inside the panel
 * for the rows.
 */
#include "screens/PreferencesLayout.h"

#include <functional>

#include "platform/CardDecks.h"
#include "platform/EventSystem.h"
#include "platform/Image.h"
#include "platform/Layout.h"
#include "screens/PreferencesController.h"
#include "screens/RadioButton.h"
#include "screens/Theme.h"

namespace {
using engine::Color;

// One row of the panel: a caption with a line of help, and the switch on the
// right (upright, the help under both, on up to two lines).
RadioButton& AddSwitch(engine::Layout& panel, const std::string& name, const std::string& caption,
                       const std::string& help, float y) {
    // The switch ends as far from the panel's right edge as the caption starts from its left.
    // Lying, 564 + 180 = 744 leaves 56 of the 800 wide panel; upright, 464 + 180 = 644 leaves 36
    // of 680.
    const bool tall = panel.Portrait();
    panel.AddText(name + "Label", panel.Pick({56, y + 4, 480, 46}, {36, y + 4, 420, 46}), caption,
                  {.fontSize = 36, .color = Color::White(), .alignment = engine::TextAlign::Left, .bold = true});
    panel.AddText(name + "Help", panel.Pick({56, y + 50, 480, 30}, {36, y + 90, 608, 56}), help,
                  {.fontSize = tall ? 23 : 20, .color = Theme::Muted, .alignment = engine::TextAlign::Left});
    engine::ButtonStyle style;
    style.background = Color::White();
    // The button is made without a handler, because the component that handles the press can only
    // be added once the button's object exists.
    engine::Button& button = panel.AddButton(name, panel.Pick({564, y, 180, 84}, {464, y, 180, 84}), "", {}, style);
    // The component sits on the button's own object, since RadioButton::SetState looks for the
    // Image there to swap its picture.
    auto& radio = button.gameObject().AddComponent<RadioButton>();
    radio.OnImage = Theme::Picture("SwitchOn", "menu/switch_on_180x84.png", Color::RGB(52, 168, 84));
    radio.OffImage = Theme::Picture("SwitchOff", "menu/switch_off_180x84.png", Color::RGB(96, 100, 108));
    button.onClick.AddListener(engine::Bind(&radio, &RadioButton::Taggle));
    return radio;
}

// A row that steps through named choices: a caption with a line of help, and
// the choice's name between buttons for the previous and the next one.
engine::Text& AddChoice(engine::Layout& panel, const std::string& name, const std::string& caption,
                        const std::string& help, float y, std::function<void()> previous, std::function<void()> next) {
    // Upright, the buttons and the name stand under the caption.
    const bool tall = panel.Portrait();
    // Lying, the caption and help are only 240 wide, because the previous button starts at x =
    // 300. Upright the controls move 90 down, which leaves the help 400.
    panel.AddText(name + "Label", panel.Pick({56, y + 4, 240, 46}, {36, y + 4, 240, 46}), caption,
                  {.fontSize = 36, .color = Color::White(), .alignment = engine::TextAlign::Left, .bold = true});
    panel.AddText(name + "Help", panel.Pick({56, y + 50, 240, 30}, {36, y + 50, 400, 30}), help,
                  {.fontSize = tall ? 23 : 20, .color = Theme::Muted, .alignment = engine::TextAlign::Left});
    const auto arrow = Theme::LightButton("menu/light_64x64.png", 26);
    // The 64 high buttons are centred on the 84 high row by the offset of 10. The name between
    // them runs from 378 to 676 and the next button from 686 to 750.
    panel.AddButton(name + "Previous", panel.Pick({300, y + 10, 64, 64}, {36, y + 90, 64, 64}), "\u25C0",
                    std::move(previous), arrow);
    // The name starts blank. The caller keeps the returned text in the controller, whose Show
    // method writes the current choice into it.
    auto& text =
        panel.AddText(name + "Name", panel.Pick({378, y, 298, 84}, {110, y + 90, 452, 64}), "",
                      {.fontSize = 26, .color = Color::White(), .alignment = engine::TextAlign::Center, .bold = true});
    panel.AddButton(name + "Next", panel.Pick({686, y + 10, 64, 64}, {572, y + 90, 64, 64}), "\u25B6",
                    std::move(next), arrow);
    return text;
}

// The card deck row: the deck's ace of spades, its name, and buttons for the
// previous and the next deck.
// Upright, the buttons and the card stand under the caption, the card at the
// table's size.
void AddDeckChoice(engine::Layout& panel, PreferencesController& controller, float y) {
    // Upright the card is 172 high and starts 98 below the row's top, so it ends at y + 270, the
    // full height of this row. The arrows at y + 150 stand close to the card's middle.
    const bool tall = panel.Portrait();
    panel.AddText("CardsLabel", panel.Pick({56, y + 4, 240, 46}, {36, y + 4, 240, 46}), "Cards",
                  {.fontSize = 36, .color = Color::White(), .alignment = engine::TextAlign::Left, .bold = true});
    panel.AddText("CardsHelp", panel.Pick({56, y + 50, 240, 30}, {36, y + 50, 400, 30}), "The deck on the table",
                  {.fontSize = tall ? 23 : 20, .color = Theme::Muted, .alignment = engine::TextAlign::Left});
    const auto arrow = Theme::LightButton("menu/light_64x64.png", 26);
    // Both arrows are kept in the controller so that ShowDeck can switch them off when there are
    // fewer than two decks.
    controller.mCardsPrevious =
        &panel.AddButton("CardsPrevious", panel.Pick({300, y + 10, 64, 64}, {36, y + 150, 64, 64}), "\u25C0",
                         engine::Bind(&controller, &PreferencesController::PreviousDeck), arrow);
    auto preview = engine::MakeSprite("AS", Theme::CardFace, "A\n\u2660", Theme::CardInk, Theme::CardEdge);
    // The sprite is copied before the deck element is set, so the one MakeSprite returned stays as
    // it was.
    auto card = std::make_shared<engine::Sprite>(*preview);
    card->deckElement = engine::DeckElementName(14, 4);
    // The object is kept, not the image, because ShowDeck hides the whole preview when no deck is
    // installed.
    controller.mCardsPreview =
        &panel.AddImage("CardsPreview", panel.Pick({378, y + 4, 54, 76}, {116, y + 98, 123, 172}), card).gameObject();
    controller.mCardsName =
        &panel.AddText("CardsName", panel.Pick({440, y, 236, 84}, {250, y + 98, 306, 172}), "",
                       {.fontSize = 26, .color = Color::White(), .alignment = engine::TextAlign::Center, .bold = true});
    controller.mCardsNext = &panel.AddButton("CardsNext", panel.Pick({686, y + 10, 64, 64}, {572, y + 150, 64, 64}),
                                             "\u25B6",
                                             engine::Bind(&controller, &PreferencesController::NextDeck), arrow);
}
}  // namespace

// Call it once for a canvas: it adds a new controller and a full set of controls each time.
void BuildPreferencesLayout(engine::GameObject& canvas) {
    engine::Layout ui(canvas);
    auto& controller = canvas.AddComponent<PreferencesController>();
    const bool tall = ui.Portrait();
    // The controller is passed as its base class to match the type of OnBackClicked. The method is
    // virtual, so an override would still be reached.
    controller.mBackButton =
        &Theme::MenuFrame(ui, "TitleText", "PREFERENCES",
                          engine::Bind(static_cast<SceneController*>(&controller), &SceneController::OnBackClicked))
             .back;

    // The panel's layout is made on the image's own object, so row positions count from the
    // panel's corner. The picture is chosen by orientation and its file name carries the panel's
    // size, so the rectangle and the file must change together.
    engine::Layout panel =
        engine::Layout(ui.AddImage("Panel", ui.Pick({240, 92, 800, 580}, {20, 96, 680, 1090}),
                                   Theme::Picture("Panel", tall ? "menu/panel_680x1090.png" : "menu/panel_800x580.png",
                                                  Theme::PanelMenu))
                           .gameObject());
    // Six rows of 84, 94 apart, a divider between two. Upright the switches'
    // rows are 150 apart and the deck's 270.
    auto row = [tall](int i) {
        // The index must be 0 to 5, one for each entry of kTall. Lying, the last row starts at 12
        // + 94 * 5 = 482 and ends at 566 of 580. Upright it starts at 920 and its arrows end 154
        // lower, at 1074 of 1090.
        constexpr float kTall[] = {20, 170, 320, 470, 750, 920};
        return tall ? kTall[i] : 12.0f + 94.0f * static_cast<float>(i);
    };
    // Divider i stands just above row i, so the first row has none. Lying, row 1 starts at 106 and
    // its line at 100, in the middle of the gap that begins at 96. The first line is named
    // "Divider" without a number, the next "Divider2".
    auto divider = [&panel, &row, tall](int i) {
        panel.AddImage("Divider" + (i == 1 ? std::string() : std::to_string(i)),
                       tall ? engine::Rect{30, row(i) - 8, 620, 2} : engine::Rect{40, row(i) - 6, 720, 2},
                       Color::RGB(30, 110, 80));
    };
    controller.mSoundFXButton =
        &AddSwitch(panel, "SoundFXButton", "Sound Effects", "Card flips, wins and coins", row(0));
    divider(1);
    controller.mShowTipButton =
        &AddSwitch(panel, "ShowTipButton", "Trainer Tips", "Advice when a hold is not the best one", row(1));
    divider(2);
    controller.mCoachButton = &AddSwitch(panel, "CoachButton", "Coach: exact values",
                                         "Tips on: the tip shows for any hold worth less", row(2));
    divider(3);
    AddDeckChoice(panel, controller, row(3));
    divider(4);
    // The previous handler comes before the next one, in the order of the buttons; swapping them
    // would turn the ring the other way.
    controller.mSpeedName = &AddChoice(panel, "Speed", "Speed", "Timed games: normal", row(4),
                                       engine::Bind(&controller, &PreferencesController::PreviousSpeed),
                                       engine::Bind(&controller, &PreferencesController::NextSpeed));
    divider(5);
    controller.mPayName = &AddChoice(panel, "Pay", "Pay Table", "Practice; timed: 9/6", row(5),
                                     engine::Bind(&controller, &PreferencesController::PreviousPayTable),
                                     engine::Bind(&controller, &PreferencesController::NextPayTable));
    ui.AddText("SavedHint", ui.Pick({240, 680, 800, 30}, {20, 1196, 680, 34}), "Changes are saved at once",
               {.fontSize = tall ? 23 : 18, .color = Theme::Muted, .alignment = engine::TextAlign::Center});
    // In TV mode the screen opens on the first switch.
    if (auto* events = engine::EventSystem::Current())
        events->SetFirstSelectedGameObject(&controller.mSoundFXButton->gameObject());
}
