#pragma once
// The live object tree as text, one object a line, two spaces of indent per level:
//   NAME [inactive] [KIND interactable|not-interactable[ disabled]] [selected] [image=SPRITE] ["TEXT"]
// "inactive" marks an object whose own flag is off; KIND is Button, Toggle (with on
// or off) or Selectable; "image=" names the picture shown (the override if set);
// a label's text is quoted with \n, \t, \" and \\ escaped.

#include <ostream>

namespace engine {

class GameObject;
class Scene;

class SceneDump {
public:
    static void Write(const Scene& scene, std::ostream& out);
    static void Write(const GameObject& object, std::ostream& out, int depth = 0);
};

}  // namespace engine
