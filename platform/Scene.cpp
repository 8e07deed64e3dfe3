/*
 * Carries a scene's tree from build to teardown. Searches walk it depth first and skip destroyed
 * objects, while destruction takes two steps: QueueDestroy marks and queues, then ProcessDestroys
 * runs the hooks and frees. The flags mAwoken and mOnEnableCalled on each component tell which
 * hooks it is still owed.
 */
#include "platform/Scene.h"

#include <algorithm>

#include "platform/Application.h"

namespace engine {
namespace {

// Tests each child before its descendants, but not the object passed in, so a plain name search
// does not return the root. An inactive child is skipped with its whole subtree unless
// includeInactive is set. With first set, out must come in empty, because a non-empty out ends the
// walk.
void Collect(GameObject& object, std::string_view name, bool includeInactive, std::vector<GameObject*>& out,
             bool first) {
    for (GameObject* child : object.Children()) {
        if (child->IsDestroyed() || (!includeInactive && !child->ActiveSelf())) continue;
        if (child->Name() == name) {
            out.push_back(child);
            if (first) return;
        }
        Collect(*child, name, includeInactive, out, first);
        if (first && !out.empty()) return;
    }
}

void CollectTag(GameObject& object, std::string_view tag, std::vector<GameObject*>& out) {
    for (GameObject* child : object.Children()) {
        if (child->IsDestroyed() || !child->ActiveSelf()) continue;
        if (child->CompareTag(tag)) out.push_back(child);
        CollectTag(*child, tag, out);
    }
}
}  // namespace

Scene::Scene(std::string name, Orientation orientation) : mName(std::move(name)), mOrientation(orientation) {
    mRoot = std::unique_ptr<GameObject>(new GameObject("Canvas", this, nullptr));
    SetOrientation(orientation);
}

void Scene::SetOrientation(Orientation orientation) {
    mOrientation = orientation;
    const Vector2 size = CanvasSize(orientation);
    mRoot->mRect = {0, 0, size.x, size.y};
}

// Called by the destructor and for destroyed subtrees: OnDisable/OnDestroy for the
// components that woke up, children first.
void Scene::RunDestroyHooks(GameObject& object) {
    for (GameObject* child : object.Children()) RunDestroyHooks(*child);
    for (const auto& c : object.Components()) {
        // Comes before the mAwoken test, so the cancel is made for components that never woke as
        // well.
        if (auto* app = Application::Current()) app->CancelScheduled(c.get(), 0);
        if (!c->mAwoken) continue;
        if (c->mOnEnableCalled) {
            c->mOnEnableCalled = false;
            c->OnDisable();
        }
        c->OnDestroy();
        // Makes a second pass harmless: when a child is queued and then its parent, both passes
        // reach the child's components, but OnDestroy runs once.
        c->mAwoken = false;
    }
}

Scene::~Scene() {
    mRoot->MarkDestroyed();
    RunDestroyHooks(*mRoot);
}

void Scene::BeginBuild() { mBuilding = true; }

void Scene::EndBuild() {
    // Must be cleared before the activity is propagated, because Awake and OnEnable are held back
    // while the scene is building.
    mBuilding = false;
    LiveSetChanged();
    if (mRoot->ActiveSelf()) mRoot->PropagateActivity(true);
}

GameObject* Scene::FindObject(std::string_view name, bool includeInactive) const {
    if (name.find('/') != std::string_view::npos) {
        // Paths count from below the root, so the 7 characters of "Canvas/" are dropped:
        // "Canvas/Menu/Play" is looked up as "Menu/Play".
        if (name.starts_with("Canvas/")) name.remove_prefix(7);
        GameObject* o = mRoot->Find(name);
        return (o && (includeInactive || o->ActiveInHierarchy())) ? o : nullptr;
    }
    std::vector<GameObject*> out;
    Collect(*mRoot, name, includeInactive, out, true);
    return out.empty() ? nullptr : out.front();
}

std::vector<GameObject*> Scene::FindObjects(std::string_view name, bool includeInactive) const {
    std::vector<GameObject*> out;
    if (name.find('/') != std::string_view::npos) {
        // A path gives at most one object, even where siblings share the name.
        if (auto* o = FindObject(name, includeInactive)) out.push_back(o);
        return out;
    }
    Collect(*mRoot, name, includeInactive, out, false);
    return out;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    // CollectTag looks only below the object it is given, so the root's own activity and tag are
    // checked here.
    if (!mRoot->ActiveSelf()) return out;
    if (mRoot->CompareTag(tag)) out.push_back(mRoot.get());
    CollectTag(*mRoot, tag, out);
    return out;
}

GameObject* Scene::FindGameObjectWithTag(std::string_view tag) const {
    auto all = FindGameObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

void Scene::QueueDestroy(GameObject& object) {
    if (object.mDestroyed) return;
    object.MarkDestroyed();
    mDestroyObjects.push_back(&object);
}

void Scene::QueueDestroy(Component& component) {
    if (component.mDestroyed) return;
    component.mDestroyed = true;
    LiveSetChanged();
    mDestroyComponents.push_back(&component);
}

void Scene::ProcessDestroys(const std::function<void()>& beforeFree) {
    // OnDestroy may destroy more; keep going until the queues stay empty.
    while (!mDestroyObjects.empty() || !mDestroyComponents.empty()) {
        // Moving the queue out lets OnDisable and OnDestroy queue more components without
        // disturbing this loop; those wait for the next round. Components go before objects, so
        // one already queued along with its object gets its hooks while its owner still exists.
        auto components = std::move(mDestroyComponents);
        mDestroyComponents.clear();
        for (Component* c : components) {
            GameObject& owner = *c->mGameObject;
            if (auto* app = Application::Current()) app->CancelScheduled(c, 0);
            if (c->mAwoken) {
                if (c->mOnEnableCalled) {
                    c->mOnEnableCalled = false;
                    c->OnDisable();
                }
                c->OnDestroy();
            }
            std::erase_if(owner.mComponents, [c](const auto& p) { return p.get() == c; });
        }
        auto objects = std::move(mDestroyObjects);
        mDestroyObjects.clear();
        // The hooks of the whole batch run before the first object is erased, so one object's
        // OnDestroy can still reach another in the batch.
        for (GameObject* o : objects) RunDestroyHooks(*o);
        if (beforeFree && !objects.empty()) beforeFree();
        LiveSetChanged();
        for (GameObject* o : objects) {
            if (o == mRoot.get()) continue;  // the root lives as long as the scene
            auto& siblings = o->mParent->mChildren;
            std::erase_if(siblings, [o](const auto& p) { return p.get() == o; });
        }
    }
}

}  // namespace engine
