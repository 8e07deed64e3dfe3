#pragma once
// The coin store's layout, as the "Store" screen and as the table's panel.

namespace engine {
class GameObject;
class Layout;
}  // namespace engine
class Purchaser;
class StoreController;

class StoreLayout {
public:
    static void BuildScreen(engine::GameObject& canvas);
    // The hidden panel "Store" under `parent`, buying through `purchaser`; its
    // purchase alert goes beside it.
    static StoreController& BuildPanel(engine::Layout& parent, Purchaser& purchaser);
    // Registers "Store" with the scene manager.
    static void Register();
};
