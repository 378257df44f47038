// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Event dispatcher: priority order, claiming and swallowing, liveness of listeners and nodes,
// changes made from inside handlers, keys and the accelerometer.
#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <string>
#include <vector>

#include "events.h"

using namespace eng;

namespace {

using Log = std::vector<std::string>;

NodePtr named(const char* name) {
    auto n = Node::create();
    n->setName(name);
    return n;
}

// All three locations get the same point, so the touch shows no movement whichever phase it is
// later sent with.
Touch touchAt(int id, Vec2 p = {10, 10}) {
    Touch t;
    t.id = id;
    t.location = t.previousLocation = t.startLocation = p;
    return t;
}

// A touch listener that writes "name:phase" for every call and claims if told to.
std::shared_ptr<TouchListener> recorder(Log& log, std::string name, bool claim = false,
                                        bool swallow = false) {
    auto l = std::make_shared<TouchListener>();
    l->swallow = swallow;
    // The handlers run long after recorder() has returned, so name and claim are copied into them.
    // The log is captured by reference and must outlive every call of the listener. Only this
    // handler returns a value: true claims the touch.
    l->onBegan = [&log, name, claim](const Touch&) {
        log.push_back(name + ":began");
        return claim;
    };
    l->onMoved = [&log, name](const Touch&) { log.push_back(name + ":moved"); };
    l->onEnded = [&log, name](const Touch&) { log.push_back(name + ":ended"); };
    l->onCancelled = [&log, name](const Touch&) { log.push_back(name + ":cancelled"); };
    return l;
}

// A scene root on stage without an engine: onEnter marks the whole tree running. Without an
// engine addChild does not start the child, so adopt() does it.
struct OnStage : ::testing::Test {
    EventDispatcher events;
    NodePtr root = named("root");
    Log log;

    // Returns a reference that stays valid only while something owns the node, normally the parent
    // it has just been added to. A null parent means the scene root.
    Node& adopt(NodePtr n, int localZ = 0, Node* parent = nullptr) {
        // Taken before the move below, because n may no longer hold the node afterwards.
        Node& ref = *n;
        Node& p = parent ? *parent : *root;
        p.addChild(std::move(n), localZ);
        // A child under a parent that is not running stays off stage, and the second check keeps a
        // child that is already running from being entered twice.
        if (p.isRunning() && !ref.isRunning()) ref.onEnter();
        return ref;
    }
    Node& child(const char* name, int localZ = 0, Node* parent = nullptr) {
        return adopt(named(name), localZ, parent);
    }
    void SetUp() override { root->onEnter(); }
    // Runs before the fixture's members are destroyed, so root still exists and its onEnter gets a
    // matching onExit.
    void TearDown() override { root->onExit(); }
    // Every touch lands on the same point with root as the scene, so the tests differ only in
    // phase and touch id.
    void touch(TouchPhase phase, int id = 0) {
        events.dispatchTouch(phase, touchAt(id), root.get());
    }
};

}  // namespace

TEST_F(OnStage, BeganOrderIsFixedNegativeThenTopmostNodeFirstThenFixedPositive) {
    // The negative local z puts this node behind its own parent, so root is expected to hear a
    // touch before it does.
    Node& back = child("back", -1);
    Node& a = child("a");
    Node& a1 = child("a1", 0, &a);
    Node& c = child("c", 1);
    // Draw order without global z: back, root, a, a1, c.
    struct Case {
        const char* what;
        Node* raised;
        float globalZ;
        Log expected;
    };
    // In each row the nodes are the draw order read backwards, between the fixed priorities below
    // and above zero. Lowering a to -1 makes the draw order a, a1, back, root, c, so the nodes
    // hear it as c, root, back, a1, a. Raising back to 1 moves it from last of the nodes to first,
    // yet the negative fixed listeners still come before it.
    const Case cases[] = {
        {"plain draw order",
         nullptr,
         0,
         {"f-2", "f-1", "f-1b", "c", "a1", "a", "root", "back", "f1", "f2"}},
        {"a low node raised above all",
         &back,
         1,
         {"f-2", "f-1", "f-1b", "back", "c", "a1", "a", "root", "f1", "f2"}},
        {"a lowered parent takes its child along",
         &a,
         -1,
         {"f-2", "f-1", "f-1b", "c", "root", "back", "a1", "a", "f1", "f2"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The dispatcher is shared by all cases, so listeners left from the previous one would be
        // heard a second time.
        events.removeAll();
        // The nodes outlive each case too, so a global z set by the previous one has to be undone
        // before the next is raised or lowered.
        for (Node* n : {&back, &a, &a1, &c}) n->setGlobalZOrder(0);
        if (k.raised) k.raised->setGlobalZOrder(k.globalZ);
        // Registered out of order on purpose: the order must come from priorities and the tree.
        events.addWithFixedPriority(recorder(log, "f2"), 2);
        events.addWithSceneGraphPriority(recorder(log, "a"), a);
        events.addWithFixedPriority(recorder(log, "f-1"), -1);
        events.addWithSceneGraphPriority(recorder(log, "root"), *root);
        events.addWithSceneGraphPriority(recorder(log, "c"), c);
        events.addWithFixedPriority(recorder(log, "f1"), 1);
        events.addWithSceneGraphPriority(recorder(log, "back"), back);
        events.addWithFixedPriority(recorder(log, "f-2"), -2);
        events.addWithSceneGraphPriority(recorder(log, "a1"), a1);
        // Shares priority -1 with "f-1" but is registered later, and the expected logs put it
        // second: equal priorities keep the order of registration.
        events.addWithFixedPriority(recorder(log, "f-1b"), -1);
        log.clear();
        // No recorder here claims, so nothing can cut the Began short and the log shows the
        // complete order.
        touch(TouchPhase::Began);
        Log expected;
        for (const auto& name : k.expected) expected.push_back(name + ":began");
        EXPECT_EQ(log, expected);
    }
}

TEST_F(OnStage, ASwallowingClaimStopsTheBeganThere) {
    struct Case {
        bool claim, swallow, lowerHears;
    };
    // Only claim and swallow together stop the event. A claim alone lets the others hear it, and
    // swallow without a claim has no effect.
    const Case cases[] = {{true, true, false}, {true, false, true}, {false, true, true}};
    Node& top = child("top", 1);
    Node& low = child("low");
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "claim " << k.claim << " swallow " << k.swallow);
        events.removeAll();
        events.addWithSceneGraphPriority(recorder(log, "top", k.claim, k.swallow), top);
        events.addWithSceneGraphPriority(recorder(log, "low"), low);
        // A fixed listener after the nodes shows that a swallowed Began skips the rest of the
        // order, not just the nodes beneath.
        events.addWithFixedPriority(recorder(log, "after"), 1);
        log.clear();
        // The first case claims touch 0 and never ends it. The next case expects no
        // "top:cancelled" when the same id begins again, because removeAll() has taken the
        // claiming listener away.
        touch(TouchPhase::Began);
        const Log heard =
            k.lowerHears ? Log{"top:began", "low:began", "after:began"} : Log{"top:began"};
        EXPECT_EQ(log, heard);
    }
}

TEST_F(OnStage, LaterPhasesReachOnlyTheClaimersOfThatTouch) {
    // Claims without swallowing, so "late" can claim the same touch and both hear its later
    // phases. "idle" sits between them and declines, so it hears the Began and nothing more.
    events.addWithSceneGraphPriority(recorder(log, "top", true), child("top", 1));
    events.addWithSceneGraphPriority(recorder(log, "idle"), child("idle"));
    events.addWithFixedPriority(recorder(log, "late", true), 5);

    touch(TouchPhase::Began, 1);
    touch(TouchPhase::Moved, 1);
    touch(TouchPhase::Moved, 2);  // another finger nobody claimed
    touch(TouchPhase::Ended, 1);
    touch(TouchPhase::Moved, 1);  // over: nobody hears it any more
    EXPECT_EQ(log, (Log{"top:began", "idle:began", "late:began", "top:moved", "late:moved",
                        "top:ended", "late:ended"}));

    log.clear();
    touch(TouchPhase::Began, 3);
    // Cancelled closes the claim just as Ended does, so the Ended that follows for touch 3 leaves
    // no entry in the log.
    touch(TouchPhase::Cancelled, 3);
    touch(TouchPhase::Ended, 3);
    EXPECT_EQ(log,
              (Log{"top:began", "idle:began", "late:began", "top:cancelled", "late:cancelled"}));
}

TEST_F(OnStage, ABeganForATouchStillClaimedCancelsTheOldOneFirst) {
    events.addWithFixedPriority(recorder(log, "l", true), 1);
    touch(TouchPhase::Began, 4);
    // The repeated Began is expected to write a message to stderr, which is captured for that one
    // call so that it can be checked.
    testing::internal::CaptureStderr();
    touch(TouchPhase::Began, 4);  // the Ended was lost
    const std::string err = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // message begins with the prefix.
    EXPECT_EQ(err.rfind("EVENTS:", 0), 0u) << err;
    // The second Began made a claim of its own, so this Ended is delivered once, for the new touch
    // and not for the cancelled one.
    touch(TouchPhase::Ended, 4);
    EXPECT_EQ(log, (Log{"l:began", "l:cancelled", "l:began", "l:ended"}));
}

TEST_F(OnStage, AListenerOfAReleasedNodeNeverFiresAndIsDropped) {
    // Watches the listener without owning it. The inner block ends the life of the local pointer,
    // so whether this expires depends on the dispatcher alone.
    std::weak_ptr<TouchListener> weakListener;
    {
        Node& ref = child("gone");
        auto l = recorder(log, "gone", true);
        weakListener = l;
        events.addWithSceneGraphPriority(l, ref);
        touch(TouchPhase::Began, 1);  // claims touch 1
        // The tree was the node's only owner, since child() hands out a plain reference. The node
        // is destroyed here and ref must not be used again.
        ref.removeFromParent();
    }
    EXPECT_EQ(events.size(), 0u);
    // Touch 1 was claimed while the node lived, so this checks the claim itself, while the Began
    // for touch 2 checks the ordinary path.
    touch(TouchPhase::Moved, 1);
    touch(TouchPhase::Began, 2);
    EXPECT_EQ(log, (Log{"gone:began"}));
    EXPECT_TRUE(weakListener.expired()) << "the dispatcher still holds the listener";
}

TEST_F(OnStage, OnlyNodesOnStageUnderTheDispatchedRootHear) {
    // Never entered and without a parent, so its listener is registered for a node that is not on
    // stage.
    NodePtr off = named("off");
    events.addWithSceneGraphPriority(recorder(log, "off"), *off);
    // Another scene on stage, as the outgoing one during a fade.
    NodePtr other = named("other");
    // This node is running, so only the root passed to dispatchTouch keeps its listener from
    // hearing the touch.
    other->onEnter();
    events.addWithSceneGraphPriority(recorder(log, "other"), *other);

    touch(TouchPhase::Began);
    EXPECT_TRUE(log.empty());

    adopt(off);  // enters the stage with its new parent
    touch(TouchPhase::Began, 1);
    EXPECT_EQ(log, (Log{"off:began"}));
    events.dispatchTouch(TouchPhase::Began, touchAt(2), nullptr);  // no scene: nobody
    EXPECT_EQ(log.size(), 1u);
    // TearDown exits only root, so this separate scene has to be taken off stage by hand.
    other->onExit();
}

// Changes from inside the first listener's Began; the later ones must be skipped when gone.
TEST_F(OnStage, HandlersMayChangeListenersAndNodesDuringDispatch) {
    enum class Change {
        RemoveAll,
        RemoveLower,
        RemoveSelfLastOwner,
        ReleaseLowerNode,
        LowerNodeOffStage,
        AddListener
    };
    struct Case {
        Change change;
        Log firstDispatch, secondDispatch;
    };
    // The change happens once, during the first dispatch, and the second shows what lasts. Removed
    // or off-stage listeners are skipped at once, even though they were registered when the event
    // began. An added one has to wait: "new" is missing from the first log although its priority 9
    // would put it after "fixed".
    const Case cases[] = {
        {Change::RemoveAll, {"top:began"}, {}},
        {Change::RemoveLower, {"top:began", "fixed:began"}, {"top:began", "fixed:began"}},
        {Change::RemoveSelfLastOwner,
         {"top:began", "low:began", "fixed:began"},
         {"low:began", "fixed:began"}},
        {Change::ReleaseLowerNode, {"top:began", "fixed:began"}, {"top:began", "fixed:began"}},
        {Change::LowerNodeOffStage, {"top:began", "fixed:began"}, {"top:began", "fixed:began"}},
        {Change::AddListener,
         {"top:began", "low:began", "fixed:began"},
         {"top:began", "low:began", "fixed:began", "new:began"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.change));
        events.removeAll();
        root->removeAllChildren();
        Node& top = child("top", 1);
        // A weak pointer leaves the tree as the only owner, so that removing the child can really
        // destroy the node.
        std::weak_ptr<Node> low = child("low").weak_from_this();
        std::shared_ptr<TouchListener> lowListener = recorder(log, "low");
        // Lets the handler make its change in the first dispatch only. In the second it just logs.
        bool changed = false;
        NodePtr parked;  // keeps the node alive off stage
        {
            // Only the dispatcher owns the top listener.
            auto topListener = std::make_shared<TouchListener>();
            // The handler needs its own listener's address. Capturing the shared pointer would
            // make the listener own itself, and a reference to topListener would dangle, since
            // that variable is gone before the first touch.
            topListener->onBegan = [&, raw = topListener.get()](const Touch&) {
                log.push_back("top:began");
                if (changed) return false;
                changed = true;
                switch (k.change) {
                    case Change::RemoveAll:
                        events.removeAll();
                        break;
                    case Change::RemoveLower:
                        events.remove(lowListener.get());
                        break;
                    case Change::RemoveSelfLastOwner:
                        // The dispatcher gives up the listener whose handler is still running, and
                        // must then carry on to "low" and "fixed".
                        events.remove(raw);
                        break;
                    case Change::ReleaseLowerNode:
                        // Drops the test's own hold on the listener, so that node and listener
                        // both lose their owner here.
                        lowListener.reset();
                        // The temporary from lock() keeps the node alive until this statement
                        // ends, which is why it can be expired on the next line.
                        root->removeChild(low.lock().get());
                        EXPECT_TRUE(low.expired());
                        break;
                    case Change::LowerNodeOffStage:
                        // Holding the node means it leaves the stage without being destroyed, so
                        // its listener must be skipped for being off stage and not for a dead
                        // node.
                        parked = low.lock();
                        root->removeChild(parked.get());
                        break;
                    case Change::AddListener:
                        events.addWithFixedPriority(recorder(log, "new"), 9);
                        break;
                }
                return false;
            };
            events.addWithSceneGraphPriority(topListener, top);
        }
        events.addWithSceneGraphPriority(lowListener, *low.lock());
        events.addWithFixedPriority(recorder(log, "fixed"), 1);
        log.clear();
        touch(TouchPhase::Began, 1);
        EXPECT_EQ(log, k.firstDispatch);
        log.clear();
        touch(TouchPhase::Began, 2);
        EXPECT_EQ(log, k.secondDispatch);
    }
}

TEST_F(OnStage, ADisabledDispatcherDeliversNothing) {
    int heard = 0;
    auto t = std::make_shared<TouchListener>();
    // The comma expression counts the call and then claims the touch. Without the claim the Ended
    // would not arrive.
    t->onBegan = [&](const Touch&) { return ++heard, true; };
    t->onEnded = [&](const Touch&) { ++heard; };
    auto k = std::make_shared<KeyListener>();
    k->onBack = [&] { ++heard; };
    k->onKey = [&](int) { ++heard; };
    auto a = std::make_shared<AccelerationListener>();
    a->onAcceleration = [&](const Acceleration&) { ++heard; };
    events.addWithFixedPriority(t, -1);
    events.addWithSceneGraphPriority(k, *root);
    events.addWithFixedPriority(a, 1);

    // Gives exactly five calls when enabled: Began, Ended, back, key and acceleration. SDLK_a is
    // not a back key, so it reaches onKey alone, whereas Escape would call onBack as well and make
    // six.
    auto everything = [&] {
        touch(TouchPhase::Began);
        touch(TouchPhase::Ended);
        events.dispatchBack(root.get());
        events.dispatchKey(SDLK_a, root.get());
        events.dispatchAcceleration({0, -1, 0, 0.5}, root.get());
    };
    events.setEnabled(false);
    everything();
    EXPECT_EQ(heard, 0);
    events.setEnabled(true);
    everything();
    EXPECT_EQ(heard, 5);

    // Disabling from inside a handler stops the event there.
    auto stopper = std::make_shared<AccelerationListener>();
    // Priority -1 runs this before the counting listener at 1, which must then hear nothing.
    stopper->onAcceleration = [&](const Acceleration&) { events.setEnabled(false); };
    events.addWithFixedPriority(stopper, -1);
    heard = 0;
    events.dispatchAcceleration({}, root.get());
    EXPECT_EQ(heard, 0);
}

TEST(Events, BackKeyMapping) {
    struct Case {
        int key;
        bool back;
    };
    const Case cases[] = {{SDLK_ESCAPE, true},  {SDLK_BACKSPACE, true}, {SDLK_AC_BACK, true},
                          {SDLK_RETURN, false}, {SDLK_a, false},        {SDLK_AC_HOME, false},
                          {SDLK_DELETE, false}};
    for (const Case& c : cases) EXPECT_EQ(isBackKey(c.key), c.back) << c.key;
}

TEST_F(OnStage, KeysFollowTheOrderAndStopAtASwallowingListener) {
    auto keys = [&](const char* name, bool swallow) {
        auto k = std::make_shared<KeyListener>();
        k->swallow = swallow;
        // Copies only the pointer, which is enough because the callers pass string literals.
        k->onKey = [&, name](int code) {
            log.push_back(std::string(name) + ":" + std::to_string(code));
        };
        k->onBack = [&, name] { log.push_back(std::string(name) + ":back"); };
        return k;
    };
    Node& popup = child("popup", 1);
    events.addWithFixedPriority(keys("late", false), 1);
    events.addWithSceneGraphPriority(keys("scene", false), *root);
    events.addWithSceneGraphPriority(keys("popup", false), popup);

    // Each listener gets onKey and then onBack before the next one is asked. A plain key gives
    // only onKey, and dispatchBack only onBack.
    events.dispatchKey(SDLK_ESCAPE, root.get());
    events.dispatchKey(SDLK_a, root.get());
    events.dispatchBack(root.get());
    const std::string esc = std::to_string(SDLK_ESCAPE), a = std::to_string(SDLK_a);
    EXPECT_EQ(log, (Log{"popup:" + esc, "popup:back", "scene:" + esc, "scene:back", "late:" + esc,
                        "late:back", "popup:" + a, "scene:" + a, "late:" + a, "popup:back",
                        "scene:back", "late:back"}));

    // A popup that swallows keeps the back key from the scene beneath it.
    events.removeAll();
    events.addWithSceneGraphPriority(keys("scene", false), *root);
    events.addWithSceneGraphPriority(keys("popup", true), popup);
    log.clear();
    events.dispatchBack(root.get());
    EXPECT_EQ(log, (Log{"popup:back"}));
}

TEST_F(OnStage, AccelerationReachesLiveListenersInOrder) {
    std::vector<std::pair<std::string, Acceleration>> got;
    auto acc = [&](const char* name) {
        auto l = std::make_shared<AccelerationListener>();
        l->onAcceleration = [&, name](const Acceleration& r) { got.emplace_back(name, r); };
        return l;
    };
    events.addWithFixedPriority(acc("after"), 3);
    events.addWithSceneGraphPriority(acc("node"), child("tilt"));
    events.addWithFixedPriority(acc("before"), -3);
    NodePtr offStage = named("away");
    // Registered but never on stage, so three results are expected from four listeners.
    events.addWithSceneGraphPriority(acc("away"), *offStage);

    events.dispatchAcceleration({0.25f, -1, 0.5f, 2.5}, root.get());
    // Stops the test on a wrong count, because the lines below index into the vector.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].first, "before");
    EXPECT_EQ(got[1].first, "node");
    EXPECT_EQ(got[2].first, "after");
    // The values sent are exact in binary, so they can be compared without a tolerance.
    EXPECT_EQ(got[1].second.x, 0.25f);
    EXPECT_EQ(got[1].second.y, -1.0f);
    EXPECT_EQ(got[1].second.z, 0.5f);
    EXPECT_EQ(got[1].second.timestamp, 2.5);
}
