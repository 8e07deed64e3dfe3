/*
 * Keeps the tree of objects and turns changes in it into Awake, OnEnable and OnDisable calls.
 * Parents own their children and objects their components; the pointers back up are plain. A
 * change of activity goes through PropagateActivity, which walks the active part of the subtree,
 * and ComponentActivity, which uses flags to keep the hooks paired. While the scene is building,
 * these hooks are held back. Destroy only queues with the scene, and lookups by name and copying
 * skip whatever is marked destroyed.
 */
#include "platform/GameObject.h"

#include <algorithm>
#include <stdexcept>

#include "platform/Application.h"
#include "platform/Scene.h"

namespace engine {

GameObject::GameObject(std::string name, Scene* scene, GameObject* parent)
    : mName(std::move(name)), mScene(scene), mParent(parent) {}

GameObject::~GameObject() = default;

void GameObject::TreeChanged() {
    if (mScene) mScene->LiveSetChanged();
}

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* o = this; o; o = o->mParent)
        if (!o->mActiveSelf) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (active == mActiveSelf) return;
    TreeChanged();
    // Under an inactive parent only the flag changes: the subtree was inactive and stays so, and
    // no hook is due.
    const bool parentActive = !mParent || mParent->ActiveInHierarchy();
    mActiveSelf = active;
    if (parentActive && !(mScene && mScene->IsBuilding())) PropagateActivity(active);
}

void GameObject::ComponentActivity(Component& c, bool nowActive) {
    if (c.mDestroyed) return;
    if (nowActive) {
        // Awake runs even for a disabled component. It may itself disable the component or
        // deactivate the object, so the conditions for OnEnable are read afterwards.
        if (!c.mAwoken) {
            c.mAwoken = true;
            c.Awake();
        }
        if (c.mEnabled && !c.mOnEnableCalled && mActiveSelf && ActiveInHierarchy()) {
            // Set before the hook, so that a deactivation from inside OnEnable finds it set and
            // calls OnDisable.
            c.mOnEnableCalled = true;
            c.OnEnable();
        }
    } else if (c.mOnEnableCalled) {
        c.mOnEnableCalled = false;
        c.OnDisable();
    }
}

void GameObject::PropagateActivity(bool nowActive) {
    // Index loops: a hook may add components or children.
    for (size_t i = 0; i < mComponents.size(); ++i) ComponentActivity(*mComponents[i], nowActive);
    // A child switched off itself was inactive before and remains so, with everything below it.
    for (size_t i = 0; i < mChildren.size(); ++i)
        if (mChildren[i]->mActiveSelf) mChildren[i]->PropagateActivity(nowActive);
}

// Adds up the ancestors' positions only: x 10 under a parent at 100 under a root at 5 gives 115.
// Width and height stay the object's own.
Rect GameObject::WorldRect() const {
    Rect r = mRect;
    for (const GameObject* p = mParent; p; p = p->mParent) {
        r.x += p->mRect.x;
        r.y += p->mRect.y;
    }
    return r;
}

GameObject* GameObject::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return mChildren[static_cast<size_t>(index)].get();
}

std::vector<GameObject*> GameObject::Children() const {
    std::vector<GameObject*> out;
    out.reserve(mChildren.size());
    for (const auto& c : mChildren) out.push_back(c.get());
    return out;
}

GameObject& GameObject::AddChild(std::string name, const Rect& rect) {
    // No hooks are needed here, as the new object has no components yet.
    auto child = std::unique_ptr<GameObject>(new GameObject(std::move(name), mScene, this));
    child->mRect = rect;
    mChildren.push_back(std::move(child));
    TreeChanged();
    return *mChildren.back();
}

bool GameObject::IsChildOf(const GameObject& ancestor) const {
    for (const GameObject* o = this; o; o = o->mParent)
        if (o == &ancestor) return true;
    return false;
}

void GameObject::SetParent(GameObject& newParent) {
    // A root has no parent list to be taken from, so it cannot be moved.
    if (!mParent || &newParent == mParent) return;
    // Such a move would close a loop cut off from the root. IsChildOf counts the object itself, so
    // moving it under itself throws too.
    if (newParent.IsChildOf(*this)) throw std::logic_error("SetParent: an object cannot move under itself");
    const bool wasActive = ActiveInHierarchy();
    auto& siblings = mParent->mChildren;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& p) { return p.get() == this; });
    // Ownership is taken out first; erasing the slot while it still owned the object would destroy
    // it.
    std::unique_ptr<GameObject> self = std::move(*it);
    siblings.erase(it);
    mParent = &newParent;
    newParent.mChildren.push_back(std::move(self));
    TreeChanged();
    const bool nowActive = ActiveInHierarchy();
    // A move between two active parents, or two inactive ones, runs no hooks.
    if (wasActive != nowActive && !(mScene && mScene->IsBuilding())) PropagateActivity(nowActive);
}

int GameObject::SiblingIndex() const {
    if (!mParent) return 0;
    const auto& s = mParent->mChildren;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i].get() == this) return static_cast<int>(i);
    return 0;
}

void GameObject::SetSiblingIndex(int index) {
    if (!mParent) return;
    auto& s = mParent->mChildren;
    const int from = SiblingIndex();
    index = std::clamp(index, 0, static_cast<int>(s.size()) - 1);
    auto self = std::move(s[static_cast<size_t>(from)]);
    s.erase(s.begin() + from);
    // The index is the final position, since the object is already out: moving A to 1 in A, B, C
    // leaves B, C and then gives B, A, C.
    s.insert(s.begin() + index, std::move(self));
    TreeChanged();
}

// Each part names a direct child of the one before. The first match is final: if it lacks the next
// part, a later sibling of the same name is not tried. An empty path gives nullptr.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (const auto& c : at->mChildren)
            if (!c->mDestroyed && c->mName == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return at == this ? nullptr : const_cast<GameObject*>(at);
}

// Searches depth first, so a match deep under the first child comes before a direct child further
// on.
GameObject* GameObject::FindChild(std::string_view name) const {
    for (const auto& c : mChildren) {
        if (c->mDestroyed) continue;
        if (c->mName == name) return c.get();
        if (auto* found = c->FindChild(name)) return found;
    }
    return nullptr;
}

std::string GameObject::Path() const {
    if (!mParent) return mName;
    return mParent->Path() + "/" + mName;
}

Component& GameObject::Attach(std::unique_ptr<Component> component, Component::Cloner cloner) {
    component->mGameObject = this;
    component->mCloner = cloner;
    mComponents.push_back(std::move(component));
    TreeChanged();
    // Refers to the component, not its slot in the vector, which may move when Awake adds another
    // component.
    Component& c = *mComponents.back();
    if (ActiveInHierarchy() && !(mScene && mScene->IsBuilding())) ComponentActivity(c, true);
    return c;
}

// The copy knows its parent but is not yet in the parent's list; the caller adds it. No hooks run
// here, so Awake finds the whole copy built.
std::unique_ptr<GameObject> GameObject::CloneUnder(GameObject& parent) const {
    auto copy = std::unique_ptr<GameObject>(new GameObject(mName, parent.mScene, &parent));
    copy->mTag = mTag;
    copy->mActiveSelf = mActiveSelf;
    copy->mRect = mRect;
    for (const auto& c : mComponents) {
        if (c->mDestroyed) continue;
        if (!c->mCloner) {
            throw std::logic_error("Instantiate: a component of '" + mName + "' cannot be copied");
        }
        // Component's copy constructor takes over only mEnabled, so the copy starts unawoken and
        // needs its object and cloner set again.
        auto cc = c->mCloner(*c);
        cc->mGameObject = copy.get();
        cc->mCloner = c->mCloner;
        copy->mComponents.push_back(std::move(cc));
    }
    for (const auto& child : mChildren)
        if (!child->mDestroyed) copy->mChildren.push_back(child->CloneUnder(*copy));
    return copy;
}

// Flags the whole subtree but frees nothing, so pointers to it stay valid for now.
void GameObject::MarkDestroyed() {
    TreeChanged();
    mDestroyed = true;
    for (auto& c : mComponents) c->mDestroyed = true;
    for (auto& child : mChildren) child->MarkDestroyed();
}

GameObject& Instantiate(const GameObject& original, GameObject& parent) {
    auto copy = original.CloneUnder(parent);
    copy->mName = original.mName + "(Clone)";
    // Added only once the copy is complete, so an object can be copied under itself without the
    // copy containing itself.
    parent.mChildren.push_back(std::move(copy));
    GameObject& made = *parent.mChildren.back();
    made.TreeChanged();
    if (made.ActiveInHierarchy() && !(made.mScene && made.mScene->IsBuilding())) made.PropagateActivity(true);
    return made;
}

void Destroy(GameObject& object) {
    if (object.IsDestroyed()) return;
    if (!object.GetScene()) throw std::logic_error("Destroy: object is not in a scene");
    object.GetScene()->QueueDestroy(object);
}

void Destroy(Component& component) {
    if (component.IsDestroyed()) return;
    component.gameObject().GetScene()->QueueDestroy(component);
}

// ---- Component ----

void Component::SetEnabled(bool enabled) {
    if (enabled == mEnabled) return;
    mEnabled = enabled;
    if (!mGameObject || mDestroyed) return;
    mGameObject->TreeChanged();
    // Only the flag is kept during building; ComponentActivity reads it when the object is
    // activated.
    if (mGameObject->GetScene() && mGameObject->GetScene()->IsBuilding()) return;
    if (!mGameObject->ActiveInHierarchy()) return;
    if (enabled && !mOnEnableCalled) {
        mOnEnableCalled = true;
        OnEnable();
    } else if (!enabled && mOnEnableCalled) {
        mOnEnableCalled = false;
        OnDisable();
    }
}

bool Component::IsActiveAndEnabled() const {
    return mEnabled && !mDestroyed && mGameObject && mGameObject->ActiveInHierarchy();
}

int Component::Invoke(std::function<void()> call, float delaySeconds) {
    // Shares Schedule with InvokeRepeating, passing -1 where a repeating call has its interval.
    return Application::Require().Schedule(this, std::move(call), delaySeconds, -1.0f);
}

int Component::InvokeRepeating(std::function<void()> call, float delaySeconds, float intervalSeconds) {
    return Application::Require().Schedule(this, std::move(call), delaySeconds, intervalSeconds);
}

}  // namespace engine
