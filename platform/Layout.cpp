#include "platform/Layout.h"

#include <algorithm>

#include "platform/Scene.h"

namespace engine {

bool Layout::Portrait() const {
    const Scene* scene = mParent->GetScene();
    return scene && scene->GetOrientation() == Orientation::Portrait;
}

Vector2 Layout::CanvasSize() const {
    return engine::CanvasSize(Portrait() ? Orientation::Portrait : Orientation::Landscape);
}

GameObject& Layout::AddChild(const std::string& name, const Rect& rect) { return mParent->AddChild(name, rect); }

Layout Layout::AddPanel(const std::string& name, const Rect& rect, Color background) {
    GameObject& o = mParent->AddChild(name, rect);
    o.AddComponent<Image>().color = background;
    return Layout(o);
}

Image& Layout::AddImage(const std::string& name, const Rect& rect, Color color) {
    auto& img = mParent->AddChild(name, rect).AddComponent<Image>();
    img.color = color;
    return img;
}

Image& Layout::AddImage(const std::string& name, const Rect& rect, SpritePtr sprite) {
    auto& img = mParent->AddChild(name, rect).AddComponent<Image>();
    // The colour stays at its white default, so the picture is not given a tint here.
    img.sprite = std::move(sprite);
    return img;
}

Text& Layout::AddText(const std::string& name, const Rect& rect, const std::string& text, const TextStyle& style) {
    auto& t = mParent->AddChild(name, rect).AddComponent<Text>();
    t.SetText(text);
    t.fontSize = style.fontSize;
    t.color = style.color;
    t.alignment = style.alignment;
    t.bold = style.bold;
    return t;
}

Button& Layout::AddButton(const std::string& name, const Rect& rect, const std::string& label,
                          std::function<void()> onClick, const ButtonStyle& style) {
    GameObject& o = mParent->AddChild(name, rect);
    auto& img = o.AddComponent<Image>();
    img.color = style.background;
    img.sprite = style.sprite;
    auto& button = o.AddComponent<Button>();
    // An empty std::function throws when called, so a button without an action gets no listener.
    if (onClick) button.onClick.AddListener(std::move(onClick));
    // The label's origin is 0, 0 because it is local to the button, whatever the button's own
    // position.
    Layout(o).AddText("Text", {0, 0, rect.w, rect.h}, label, style.label);
    return button;
}

Toggle& Layout::AddToggle(const std::string& name, const Rect& rect, const std::string& label, bool isOn,
                          std::function<void(bool)> onValueChanged, const TextStyle& style) {
    GameObject& o = mParent->AddChild(name, rect);
    o.AddComponent<Image>().color = Color::Clear();  // catches the pointer over the whole row
    auto& toggle = o.AddComponent<Toggle>();
    // The box is square, at most 48 high and centred in the row: a height of 50 gives box 48 and
    // top 1, a height of 30 gives box 30 and top 0.
    const float box = std::min(rect.h, 48.0f);
    const float top = (rect.h - box) / 2;
    Layout row(o);
    auto& background = row.AddImage("Background", {0, top, box, box}, Color::White());
    background.sprite = MakeSprite("ToggleBox", Color::White(), "", Color::Black(), Color::RGB(60, 60, 60));
    // The mark is a child of the box, so its offsets start at the box's corner: a fifth on each
    // side leaves three fifths for the mark.
    auto& mark = Layout(background.gameObject())
                     .AddImage("Checkmark", {box * 0.2f, box * 0.2f, box * 0.6f, box * 0.6f}, Color::RGB(30, 140, 60));
    toggle.graphic = &mark;
    TextStyle labelStyle = style;
    // Alignment is forced to left, overriding the caller's style, so the text starts beside the
    // box.
    labelStyle.alignment = TextAlign::Left;
    row.AddText("Label", {box + 12, 0, rect.w - box - 12, rect.h}, label, labelStyle);
    // The starting value is set before the listener is added, so building the toggle cannot call
    // onValueChanged.
    toggle.SetIsOnWithoutNotify(isOn);
    if (onValueChanged) toggle.onValueChanged.AddListener(std::move(onValueChanged));
    return toggle;
}

}  // namespace engine
