#pragma once
// The "Store" screen's objects, named so that scripts and tests can address them;
// the same content is the table's store panel.

namespace engine {
class GameObject;
class Layout;
}  // namespace engine
class Purchaser;
class StoreController;

void BuildStoreLayout(engine::GameObject& canvas);
// The hidden panel "Store" under `parent`, buying through `purchaser`; its
// purchase alert goes beside it.
StoreController& BuildStorePanel(engine::Layout& parent, Purchaser& purchaser);
