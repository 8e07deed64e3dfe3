#pragma once
// A node of the scene tree: name, tag, active flag, children in order, a
// rectangle local to its parent, and components. Objects are created as children
// (AddChild, Instantiate) and owned by their parent; Destroy takes effect at the end
// of the frame, so pointers stay valid until then.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Component.h"
#include "platform/Geometry.h"

namespace engine {

class Scene;

class GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& Name() const { return mName; }
    void SetName(std::string name) { mName = std::move(name); }
    void SetTag(std::string tag) { mTag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return mTag == tag; }

    bool ActiveSelf() const { return mActiveSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    // Geometry, local to the parent's top-left corner.
    const Rect& GetRect() const { return mRect; }
    void SetRect(const Rect& rect) { mRect = rect; }
    void SetPosition(float x, float y) { mRect.x = x, mRect.y = y; }
    Rect WorldRect() const;

    // Tree.
    GameObject* Parent() const { return mParent; }
    int ChildCount() const { return static_cast<int>(mChildren.size()); }
    GameObject* GetChild(int index) const;
    std::vector<GameObject*> Children() const;
    GameObject& AddChild(std::string name, const Rect& rect = {});
    // Moves this object under newParent (last child); world position not kept.
    void SetParent(GameObject& newParent);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    bool IsChildOf(const GameObject& ancestor) const;  // true for itself too
    Scene* GetScene() const { return mScene; }

    // Direct child by name, or a path "Panel/Button" of direct children; inactive included.
    GameObject* Find(std::string_view path) const;
    // First descendant (depth first, in child order) with that name; inactive included.
    GameObject* FindChild(std::string_view name) const;
    // "Canvas/Panel/Button".
    std::string Path() const;

    // Components.
    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;  // itself first
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;  // itself first
    const std::vector<std::unique_ptr<Component>>& Components() const { return mComponents; }

    bool IsDestroyed() const { return mDestroyed; }

private:
    friend class Scene;
    friend class Application;
    friend class Component;
    friend GameObject& Instantiate(const GameObject&, GameObject&);

    GameObject(std::string name, Scene* scene, GameObject* parent);

    Component& Attach(std::unique_ptr<Component> component, Component::Cloner cloner);
    // Runs Awake/OnEnable/OnDisable for the subtree after an activity change.
    void PropagateActivity(bool nowActive);
    void ComponentActivity(Component& c, bool nowActive);
    std::unique_ptr<GameObject> CloneUnder(GameObject& parent) const;
    void MarkDestroyed();
    void TreeChanged();  // tells the scene its live components may have changed
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool stopAtFirst) const;

    std::string mName;
    std::string mTag = "Untagged";
    bool mActiveSelf = true;
    bool mDestroyed = false;
    Rect mRect;
    Scene* mScene = nullptr;
    GameObject* mParent = nullptr;
    std::vector<std::unique_ptr<GameObject>> mChildren;
    std::vector<std::unique_ptr<Component>> mComponents;
};

// Copies a template (its subtree and components) as the last child of parent; the
// copy is named after the template plus "(Clone)" and has the template's active flag.
GameObject& Instantiate(const GameObject& original, GameObject& parent);
// Removal at the end of the frame (OnDestroy runs then, children first).
void Destroy(GameObject& object);
void Destroy(Component& component);

// ---- templates ----

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    Component::Cloner cloner = nullptr;
    if constexpr (std::is_copy_constructible_v<T>) {
        cloner = [](const Component& c) -> std::unique_ptr<Component> {
            return std::make_unique<T>(static_cast<const T&>(c));
        };
    }
    return static_cast<T&>(Attach(std::make_unique<T>(std::forward<Args>(args)...), cloner));
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : mComponents) {
        if (c->mDestroyed) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool stopAtFirst) const {
    if (!includeInactive && !mActiveSelf) return;
    for (const auto& c : mComponents) {
        if (c->mDestroyed) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) {
            out.push_back(t);
            if (stopAtFirst) return;
        }
    }
    for (const auto& child : mChildren) {
        child->CollectInChildren(out, includeInactive, stopAtFirst);
        if (stopAtFirst && !out.empty()) return;
    }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !ActiveInHierarchy()) return out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->mParent)
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return mGameObject->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return mGameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return mGameObject->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace engine
