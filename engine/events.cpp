// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "events.h"

#include <SDL_keycode.h>

#include <algorithm>
#include <cassert>
#include <string>
#include <unordered_map>

#include "log.h"

namespace eng {

// One registration. Dispatch works on snapshots of shared entries, so a handler may remove any
// listener (or all of them) and the loop simply skips what was removed.
struct EventDispatcher::Entry {
    std::shared_ptr<EventListener> listener;
    std::weak_ptr<Node> node;  // scene-graph listeners only
    bool sceneGraph = false;
    int priority = 0;
    bool removed = false;
    std::vector<int> claims;  // touch ids this listener claimed and has not seen end

    bool claimed(int id) const {
        return std::find(claims.begin(), claims.end(), id) != claims.end();
    }

    // Whether this listener may hear an event now: not removed and, for the scene graph, its node
    // alive and on stage. `keep` holds the node for the length of the handler call.
    bool mayHear(std::shared_ptr<Node>& keep) const {
        if (removed) return false;
        if (!sceneGraph) return true;
        keep = node.lock();
        return keep && keep->isRunning();
    }
};

bool isBackKey(int sdlKeycode) {
    return sdlKeycode == SDLK_ESCAPE || sdlKeycode == SDLK_BACKSPACE || sdlKeycode == SDLK_AC_BACK;
}

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::add(std::shared_ptr<EventListener> listener, std::weak_ptr<Node> node,
                          bool sceneGraph, int priority) {
    assert(listener && "registering no listener");
    assert(std::none_of(entries_.begin(), entries_.end(),
                        [&](const EntryPtr& e) { return e->listener == listener; }) &&
           "listener registered twice");
    auto entry = std::make_shared<Entry>();
    entry->listener = std::move(listener);
    entry->node = std::move(node);
    entry->sceneGraph = sceneGraph;
    entry->priority = priority;
    entries_.push_back(std::move(entry));
}

void EventDispatcher::addWithSceneGraphPriority(std::shared_ptr<EventListener> listener,
                                                Node& node) {
    std::weak_ptr<Node> weak = node.weak_from_this();
    assert(!weak.expired() && "scene-graph listener on a node not owned by a shared_ptr");
    add(std::move(listener), std::move(weak), true, 0);
}

void EventDispatcher::addWithFixedPriority(std::shared_ptr<EventListener> listener, int priority) {
    assert(priority != 0 && "fixed priority 0 is the scene graph's");
    add(std::move(listener), {}, false, priority);
}

void EventDispatcher::remove(const EventListener* listener) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [listener](const EntryPtr& e) { return e->listener.get() == listener; });
    if (it == entries_.end()) return;
    (*it)->removed = true;
    entries_.erase(it);
}

void EventDispatcher::removeAll() {
    for (auto& e : entries_) e->removed = true;
    entries_.clear();
}

size_t EventDispatcher::size() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [](const EntryPtr& e) { return !e->sceneGraph || !e->node.expired(); }));
}

std::vector<EventDispatcher::EntryPtr> EventDispatcher::ordered(EventListener::Kind kind,
                                                                Node* sceneRoot) {
    // A listener whose node is gone can never fire again: drop it (and the listener with it).
    std::erase_if(entries_, [](const EntryPtr& e) {
        if (!e->sceneGraph || !e->node.expired()) return false;
        e->removed = true;
        return true;
    });

    std::vector<EntryPtr> before, graph, after;
    for (const auto& e : entries_) {
        if (e->listener->kind() != kind) continue;
        (e->sceneGraph ? graph : e->priority < 0 ? before : after).push_back(e);
    }
    // Stable: equal priorities keep their order of registration.
    auto byPriority = [](const EntryPtr& a, const EntryPtr& b) {
        return a->priority < b->priority;
    };
    std::stable_sort(before.begin(), before.end(), byPriority);
    std::stable_sort(after.begin(), after.end(), byPriority);

    std::vector<EntryPtr> out = std::move(before);
    if (!graph.empty() && sceneRoot) {
        // Topmost first: the reverse of the draw order, where global z sorts across the tree and
        // ties keep tree order. Hidden nodes are listed too; their listeners decide.
        std::vector<DrawItem> items;
        sceneRoot->collect(items, Affine::identity(), Color4B{}, false);
        struct Place {
            float globalZ;
            size_t index;
        };
        std::unordered_map<const Node*, Place> places;
        places.reserve(items.size());
        for (size_t i = 0; i < items.size(); ++i) places[items[i].node] = {items[i].globalZ, i};

        std::vector<std::pair<Place, EntryPtr>> placed;
        for (auto& e : graph) {
            const auto node = e->node.lock();
            auto it = node ? places.find(node.get()) : places.end();
            if (it != places.end()) placed.emplace_back(it->second, std::move(e));
        }
        std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
            if (a.first.globalZ != b.first.globalZ) return a.first.globalZ > b.first.globalZ;
            return a.first.index > b.first.index;
        });
        for (auto& p : placed) out.push_back(std::move(p.second));
    }
    for (auto& e : after) out.push_back(std::move(e));
    return out;
}

void EventDispatcher::dispatchTouch(TouchPhase phase, const Touch& touch, Node* sceneRoot) {
    if (!enabled_) return;

    if (phase == TouchPhase::Began) {
        // A Began for a touch still claimed means its end was lost: cancel the old one first.
        if (std::any_of(entries_.begin(), entries_.end(),
                        [&](const EntryPtr& e) { return e->claimed(touch.id); })) {
            logLine("EVENTS: touch " + std::to_string(touch.id) +
                    " began again before it ended; cancelling the old one");
            dispatchTouch(TouchPhase::Cancelled, touch, sceneRoot);
        }
        for (const auto& e : ordered(EventListener::Kind::Touch, sceneRoot)) {
            if (!enabled_) return;
            std::shared_ptr<Node> keep;
            if (!e->mayHear(keep)) continue;
            auto& l = static_cast<TouchListener&>(*e->listener);
            if (!l.onBegan) continue;
            auto began = l.onBegan;  // the handler may replace it while it runs
            if (!began(touch)) continue;
            if (!e->removed) e->claims.push_back(touch.id);
            if (l.swallow) return;
        }
        return;
    }

    std::vector<EntryPtr> claimers;
    for (auto& e : ordered(EventListener::Kind::Touch, sceneRoot))
        if (e->claimed(touch.id)) claimers.push_back(std::move(e));
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        // The touch is over for every claimer, heard or not (off stage, or this dispatch stops).
        for (auto& e : entries_) std::erase(e->claims, touch.id);
    }
    for (const auto& e : claimers) {
        if (!enabled_) return;
        std::shared_ptr<Node> keep;
        if (!e->mayHear(keep)) continue;
        auto& l = static_cast<TouchListener&>(*e->listener);
        auto handler = phase == TouchPhase::Moved   ? l.onMoved
                       : phase == TouchPhase::Ended ? l.onEnded
                                                    : l.onCancelled;
        if (handler) handler(touch);
    }
}

void EventDispatcher::dispatchKeyEvent(const int* sdlKeycode, bool back, Node* sceneRoot) {
    if (!enabled_) return;
    for (const auto& e : ordered(EventListener::Kind::Key, sceneRoot)) {
        if (!enabled_) return;
        std::shared_ptr<Node> keep;
        if (!e->mayHear(keep)) continue;
        auto& l = static_cast<KeyListener&>(*e->listener);
        bool heard = false;
        if (sdlKeycode && l.onKey) {
            auto onKey = l.onKey;
            onKey(*sdlKeycode);
            heard = true;
        }
        if (back && l.onBack) {
            // The key handler may have removed this listener or taken its node off stage.
            if (!enabled_) return;
            if (!e->mayHear(keep)) continue;
            auto onBack = l.onBack;
            onBack();
            heard = true;
        }
        if (heard && l.swallow) return;
    }
}

void EventDispatcher::dispatchBack(Node* sceneRoot) {
    dispatchKeyEvent(nullptr, true, sceneRoot);
}

void EventDispatcher::dispatchKey(int sdlKeycode, Node* sceneRoot) {
    dispatchKeyEvent(&sdlKeycode, isBackKey(sdlKeycode), sceneRoot);
}

void EventDispatcher::dispatchAcceleration(const Acceleration& reading, Node* sceneRoot) {
    if (!enabled_) return;
    for (const auto& e : ordered(EventListener::Kind::Acceleration, sceneRoot)) {
        if (!enabled_) return;
        std::shared_ptr<Node> keep;
        if (!e->mayHear(keep)) continue;
        auto& l = static_cast<AccelerationListener&>(*e->listener);
        if (!l.onAcceleration) continue;
        auto handler = l.onAcceleration;
        handler(reading);
    }
}

}  // namespace eng
