// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The event dispatcher: touches, keys and the accelerometer handed to listeners in priority
// order. Depends on node.h and touch.h. Main thread only. It reads no SDL events itself (the
// engine turns them into calls here) and does no hit tests: each listener decides what it claims.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "node.h"
#include "touch.h"

namespace eng {

// One accelerometer reading: x, y, z in g (1 = gravity), timestamp in seconds.
struct Acceleration {
    float x = 0;
    float y = 0;
    float z = 0;
    double timestamp = 0;
};

// What every listener is; make the concrete kinds below with std::make_shared.
class EventListener {
public:
    enum class Kind { Touch, Key, Acceleration };
    virtual ~EventListener() = default;
    EventListener(const EventListener&) = delete;
    EventListener& operator=(const EventListener&) = delete;
    // Which of the concrete listeners below this is (fixed at construction).
    Kind kind() const { return kind_; }

protected:
    explicit EventListener(Kind kind) : kind_(kind) {}

private:
    Kind kind_;
};

// Hears touches one finger per event; after Began, only the listeners that claimed a touch hear
// the rest of it.
class TouchListener final : public EventListener {
public:
    TouchListener() : EventListener(Kind::Touch) {}
    // Returns true to claim the touch: the claimer then hears its Moved, Ended and Cancelled.
    std::function<bool(const Touch&)> onBegan;
    std::function<void(const Touch&)> onMoved;
    std::function<void(const Touch&)> onEnded;
    std::function<void(const Touch&)> onCancelled;
    // A Began this listener claims goes no further down the order.
    bool swallow = false;
};

// Keys: "back" (Escape, Backspace, Android back) and, from the keyboard, every key by SDL keycode.
class KeyListener final : public EventListener {
public:
    KeyListener() : EventListener(Kind::Key) {}
    std::function<void()> onBack;
    std::function<void(int sdlKeycode)> onKey;
    // A key this listener has a handler for goes no further down the order.
    bool swallow = false;
};

class AccelerationListener final : public EventListener {
public:
    AccelerationListener() : EventListener(Kind::Acceleration) {}
    std::function<void(const Acceleration&)> onAcceleration;
};

// True for the keys that mean "back": Escape, Backspace and the Android back key.
bool isBackKey(int sdlKeycode);

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Registers a listener that hears events while `node` is alive and on stage, ordered by where
    // the node is drawn (topmost first). The node is held weakly: once it is released the listener
    // never fires again and is dropped. The node must be owned by a shared_ptr.
    void addWithSceneGraphPriority(std::shared_ptr<EventListener> listener, Node& node);
    // Registers a listener with a fixed place: priority < 0 hears before every scene-graph
    // listener, > 0 after them (lower first; equal priorities in order of registration; 0 is
    // reserved for the scene graph).
    void addWithFixedPriority(std::shared_ptr<EventListener> listener, int priority);
    // Unregisters the listener (no-op if it is not registered); safe inside a handler.
    void remove(const EventListener* listener);
    // Unregisters every listener at once; safe inside a handler (nothing further is heard).
    void removeAll();
    // A disabled dispatcher delivers nothing (the engine disables it during scene fades).
    // Disabling from inside a handler stops the event there.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // Listeners registered, not counting those whose node has been released.
    size_t size() const;

    // Hands one touch event to the listeners in order. Began goes to every listener until one
    // claims and swallows it; Moved, Ended and Cancelled only to the claimers of that touch id.
    // Scene-graph listeners hear only while their node is on stage under `sceneRoot` (may be null).
    void dispatchTouch(TouchPhase phase, const Touch& touch, Node* sceneRoot);
    // A "back" with no key behind it (scripts, the engine's injectBackKey): onBack only.
    void dispatchBack(Node* sceneRoot);
    // A key from the keyboard: onKey with the SDL keycode, then onBack if isBackKey().
    void dispatchKey(int sdlKeycode, Node* sceneRoot);
    // One accelerometer reading to every acceleration listener in order.
    void dispatchAcceleration(const Acceleration& reading, Node* sceneRoot);

private:
    struct Entry;
    using EntryPtr = std::shared_ptr<Entry>;

    void add(std::shared_ptr<EventListener> listener, std::weak_ptr<Node> node, bool sceneGraph,
             int priority);
    // A snapshot of the listeners of this kind in dispatch order; drops those whose node is gone.
    std::vector<EntryPtr> ordered(EventListener::Kind kind, Node* sceneRoot);
    void dispatchKeyEvent(const int* sdlKeycode, bool back, Node* sceneRoot);

    std::vector<EntryPtr> entries_;  // in order of registration
    bool enabled_ = true;
};

}  // namespace eng
