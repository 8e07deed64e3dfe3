#pragma once
// One live screen: the tree under its root object "Canvas" (1280x720, or 720x1280 upright),
// plus the objects and components waiting for their end-of-frame destruction.
// Scenes are built by SceneManager from a registered layout builder.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/GameObject.h"

namespace engine {

class Scene {
public:
    explicit Scene(std::string name, Orientation orientation = Orientation::Landscape);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    // Unloading: OnDestroy for every awoken component, then the objects go.
    ~Scene();

    const std::string& Name() const { return mName; }
    Orientation GetOrientation() const { return mOrientation; }
    // Turns the root to the other canvas; the objects below stay where they are.
    void SetOrientation(Orientation orientation);
    GameObject& Root() { return *mRoot; }
    const GameObject& Root() const { return *mRoot; }

    // While building, Awake/OnEnable wait until EndBuild (a layout sets the fields
    // of its components after adding them).
    void BeginBuild();
    void EndBuild();
    bool IsBuilding() const { return mBuilding; }

    // First object with that name (or "A/B" path below the root), depth first.
    GameObject* FindObject(std::string_view name, bool includeInactive = true) const;
    std::vector<GameObject*> FindObjects(std::string_view name, bool includeInactive = true) const;
    // Active objects with that tag.
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    GameObject* FindGameObjectWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        return mRoot->GetComponentInChildren<T>(includeInactive);
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        return mRoot->GetComponentsInChildren<T>(includeInactive);
    }

    // Destruction queue (Destroy()); ProcessDestroys runs at the end of a frame.
    // beforeFree runs before each batch of objects is freed, while they are
    // still marked destroyed, so that raw pointers to them can be dropped.
    void QueueDestroy(GameObject& object);
    void QueueDestroy(Component& component);
    void ProcessDestroys(const std::function<void()>& beforeFree = {});

    // Set by every change that can alter which components are live (active in the
    // tree, enabled, not destroyed) or their tree order, so that the frame loop
    // keeps its list of live components and rebuilds it only after a change.
    void LiveSetChanged() { mLiveSetChanged = true; }
    bool HasLiveSetChanged() const { return mLiveSetChanged; }
    bool TakeLiveSetChange() { return std::exchange(mLiveSetChanged, false); }

private:
    static void RunDestroyHooks(GameObject& object);

    std::string mName;
    Orientation mOrientation;
    std::unique_ptr<GameObject> mRoot;
    bool mBuilding = false;
    bool mLiveSetChanged = true;
    std::vector<GameObject*> mDestroyObjects;
    std::vector<Component*> mDestroyComponents;
};

}  // namespace engine
