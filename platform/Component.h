#pragma once
// Base of everything attached to a GameObject: the engine's behaviours and the
// game's controllers. The engine calls, on the main thread:
//   Awake()      once, when the component first sits on an active object (for a
//                layout, after the whole layout has been built);
//   OnEnable() / OnDisable()  when it becomes active-and-enabled or stops being so;
//   Start()      once, at the start of the first frame in which it is active and
//                enabled, before its first Update;
//   Update()     once per frame while active and enabled;
//   OnApplicationFocus(bool)  when the app gains or loses focus (active ones only);
//   OnDestroy()  when it or its object is destroyed (end of frame) or its scene unloads.
// A component is copied by Instantiate through its copy constructor: fields are
// copied as they are (pointers are not remapped to the copy's children).

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class GameObject;

class Component {
public:
    Component() = default;
    Component(const Component& other) : mEnabled(other.mEnabled) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    // After the canvas turned and the objects the layout built were placed for it:
    // what the component placed itself (copies of templates) goes again.
    virtual void OnOrientationChanged() {}
    virtual void OnDestroy() {}

    GameObject& gameObject() const { return *mGameObject; }

    // A disabled component gets no Start/Update; for a Selectable it also means it
    // neither reacts nor can be selected.
    bool Enabled() const { return mEnabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    // Shortcuts to the object's components.
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Scheduled calls in game time, run after Update; they keep running while the
    // component is disabled or its object inactive and end when it is destroyed.
    // Each returns the call's id.
    int Invoke(std::function<void()> call, float delaySeconds);
    int InvokeRepeating(std::function<void()> call, float delaySeconds, float intervalSeconds);

    bool IsDestroyed() const { return mDestroyed; }

private:
    friend class GameObject;
    friend class Application;
    friend class Scene;
    using Cloner = std::unique_ptr<Component> (*)(const Component&);

    GameObject* mGameObject = nullptr;
    Cloner mCloner = nullptr;
    bool mEnabled = true;
    bool mAwoken = false;
    bool mOnEnableCalled = false;  // OnEnable ran and OnDisable has not
    bool mStarted = false;
    bool mDestroyed = false;  // Destroy was called; removal at the end of the frame
};

}  // namespace engine

#include "platform/GameObject.h"
