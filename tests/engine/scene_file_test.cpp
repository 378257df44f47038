// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Scene files: trees with nested files and skeletons, the `file` node standing for the embedded
// root, the origin every loaded node keeps, bone paths, the parse cache, and bad input (one
// log line each, a safe result). No window: files and a texture cache without a renderer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "files.h"
#include "loading_bar.h"
#include "png_header.h"
#include "scene_file.h"
#include "sprite.h"
#include "texture.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

using enginetest::writePngHeader;

// Splits text at newlines. A last piece without a newline is kept, and a closing newline adds no
// empty entry: "a\n\nb\n" gives "a", "", "b". Empty text gives an empty list, which is what the
// tests for silent loads compare with.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
        // Steps over the newline. For a last piece without one, this puts at one past the end of
        // the text, which also ends the loop.
        at = end + 1;
    }
    return out;
}

// The log lines written while fn runs.
std::vector<std::string> logsOf(const std::function<void()>& fn) {
    // gtest allows one stderr capture at a time, so calls of logsOf must not be nested. Whatever
    // fn writes to stderr counts, not just the engine's own lines.
    testing::internal::CaptureStderr();
    fn();
    return lines(testing::internal::GetCapturedStderr());
}

// The direct children's names in the order the node holds them. Comparing the list therefore
// checks the sorting as well as which children are there.
std::vector<std::string> childNames(const Node& n) {
    std::vector<std::string> names;
    for (const auto& c : n.children()) names.push_back(c->name());
    return names;
}

// The names of the test scene files ("Level1.json").
std::vector<std::string> testSceneFiles() {
    std::vector<std::string> names;
    // The order of a directory_iterator is unspecified, so a caller that needs one file in a
    // certain place has to put it there itself.
    for (const auto& e : fs::directory_iterator(fs::path(BM_TEST_DATA) / "scenes"))
        names.push_back(e.path().filename().string());
    return names;
}

// What the particle factory makes: a node that remembers its definition.
struct FakeParticles : Node {
    std::string plist;
};

// gtest makes a new fixture for each test, so a test starts with its own folder, an empty texture
// cache and a reader that has parsed nothing. The counts of cached files and textures in the tests
// below rely on that.
class SceneFileTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, hence a string that can be changed and the
        // pointer to its own characters.
        std::string pattern = (fs::temp_directory_path() / "bm_scene_XXXXXX").string();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // folder.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        // A link, not a copy: tests that need a file of their own write it into root_ and never
        // under scenes, where it would land in the shared test data.
        fs::create_directory_symlink(fs::path(BM_TEST_DATA) / "scenes", root_ / "scenes");
        writePngHeader(root_ / "pics/star.png", 48, 32);  // 24 x 16 design units
        writePngHeader(root_ / "pics/moon.png", 20, 40);
        files_ = std::make_unique<Files>(root_.string(), (root_ / "data").string());
        // With this a scene in the linked folder loads by its bare name, such as "Level1", while
        // pictures and the files that tests write are still found from root_.
        files_->addSearchPath("scenes");
        textures_ = std::make_unique<TextureCache>(*files_);
        SceneReaderOptions options;
        // Notes each definition it is asked for and then makes the node, so a test can check both
        // the calls and the node. It captures the fixture, which outlives the reader.
        options.particleFactory = [this](const std::string& plist) {
            plists_.push_back(plist);
            auto p = std::make_shared<FakeParticles>();
            p->plist = plist;
            return p;
        };
        reader_ = std::make_unique<SceneReader>(*files_, *textures_, std::move(options));
    }
    void TearDown() override {
        // Taken down in the reverse of the order they were made: the reader was built on the
        // texture cache and the files, and the cache on the files. The folder goes last.
        reader_.reset();
        textures_.reset();
        files_.reset();
        // Removes the link to the scenes without following it, so the shared test data stays.
        fs::remove_all(root_);
    }

    fs::path root_;
    std::unique_ptr<Files> files_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<SceneReader> reader_;
    // One entry for each call of the particle factory, in call order.
    std::vector<std::string> plists_;
};

// Gives the address of the copy, so comparing two results asks whether the nodes came from the
// same load, not just the same file. A null node or one without an origin gives nullptr, and two
// of those would compare equal.
const SceneCopy* copyOf(const Node* n) {
    return n && n->sceneOrigin() ? n->sceneOrigin()->copy : nullptr;
}

}  // namespace

// One load of Level1 is checked node by node. The expected numbers come from Level1.json and the
// Item.json it embeds, so a change to either file has to be matched here.
TEST_F(SceneFileTest, LoadsNestedFilesAndSkeletonsWithTheirProperties) {
    NodePtr level;
    // The empty list means that the load wrote nothing at all to stderr.
    EXPECT_EQ(logsOf([&] { level = reader_->load("Level1"); }), std::vector<std::string>{});
    ASSERT_TRUE(level);
    EXPECT_EQ(level->name(), "Level1");
    // Local z first (Holder -1, Item1 1), then file order.
    EXPECT_EQ(childNames(*level),
              (std::vector<std::string>{"Holder", "Skeleton", "Bar", "Sparks", "Box", "Item1"}));

    auto* item1 = level->getChildAs<Sprite>("Item1");
    ASSERT_TRUE(item1);
    EXPECT_EQ(item1->position(), (Vec2{10, 20}));
    EXPECT_TRUE(item1->isFlippedX());
    EXPECT_FALSE(item1->isFlippedY());
    EXPECT_EQ(item1->anchorPoint(), (Vec2{0.5f, 0.5f}));
    // The size in design units of a picture of 48 x 32 pixels, half of it each way.
    EXPECT_EQ(item1->contentSize(), (Size{24, 16}));
    EXPECT_EQ(item1->localZOrder(), 1);
    EXPECT_FALSE(item1->texture()->isPlaceholder());

    // The file node is the embedded root: its own properties over the embedded root's, the
    // embedded children first, then the file node's own.
    Node* holder = level->getChildByName("Holder");
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->position(), (Vec2{100, 200}));
    EXPECT_EQ(holder->opacity(), 128);
    EXPECT_EQ(holder->scaleX(), 2);
    EXPECT_EQ(holder->scaleY(), 2);
    EXPECT_EQ(holder->localZOrder(), -1);
    // Item1 comes from Item.json and Label from Level1.json, as their origins in the next test
    // show, so this order has the embedded child ahead of the file node's own.
    EXPECT_EQ(childNames(*holder), (std::vector<std::string>{"Item1", "Glow", "Label"}));
    // Two nodes are called Item1: the one directly under the level at (10, 20) and this one at (1,
    // 2). The position proves that each lookup stayed with its own parent.
    auto* inner = holder->getChildAs<Sprite>("Item1");
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->position(), (Vec2{1, 2}));
    EXPECT_FALSE(holder->getChildByName("Glow")->isVisible());

    // The path starts with a child of the level, not with the level's own name.
    Node* cap = level->findByPath("Skeleton/CentrBone/FaceBone/HairsBone/cap");
    // dynamic_cast of a null pointer gives null, so this one check covers a path that leads
    // nowhere and a node of another type.
    ASSERT_TRUE(dynamic_cast<Sprite*>(cap));
    EXPECT_EQ(cap->contentSize(), (Size{30, 10}));  // the size given wins over the picture's
    EXPECT_EQ(cap->anchorPoint(), (Vec2{0, 1}));
    EXPECT_EQ(level->findByPath("Skeleton/CentrBone")->rotation(), 15);

    auto* bar = level->getChildAs<LoadingBar>("Bar");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->percent(), 40);
    EXPECT_EQ(bar->color(), (Color3B{255, 128, 0}));
    // The full size of the picture: a bar at 40 percent does not report a narrower one.
    EXPECT_EQ(bar->contentSize(), (Size{24, 16}));

    auto* sparks = level->getChildAs<FakeParticles>("Sparks");
    ASSERT_TRUE(sparks);
    EXPECT_EQ(sparks->plist, "particles/stars.plist");
    EXPECT_EQ(sparks->position(), (Vec2{3, 4}));
    // The factory ran exactly once, so no other node of the level or its embedded file went
    // through it.
    EXPECT_EQ(plists_, std::vector<std::string>{"particles/stars.plist"});

    Node* box = level->getChildByName("Box");
    EXPECT_FALSE(dynamic_cast<Sprite*>(box));
    EXPECT_EQ(box->tag(), 7);
    // 2.5 has an exact float value, so plain equality is enough.
    EXPECT_EQ(box->globalZOrder(), 2.5f);
    EXPECT_EQ(box->scaleX(), 2);
    EXPECT_EQ(box->scaleY(), 3);
    EXPECT_FALSE(box->isVisible());
}

// Origins are compared by address. Level1.json and the Item.json inside it give two copies, and a
// second load of Level1 gives new ones.
TEST_F(SceneFileTest, EveryNodeKeepsTheFileCopyItCameFrom) {
    NodePtr level = reader_->load("Level1");
    Node* holder = level->getChildByName("Holder");
    const SceneCopy* outer = copyOf(level.get());
    const SceneCopy* embedded = copyOf(holder->getChildByName("Item1"));
    // Without this, two missing origins would compare equal below and the checks would pass for
    // nothing.
    ASSERT_TRUE(outer && embedded);
    // Only the end of the key is compared, so the test does not depend on the folder in front of
    // it.
    EXPECT_TRUE(outer->fileKey.ends_with("scenes/Level1.json"));
    EXPECT_TRUE(embedded->fileKey.ends_with("scenes/Item.json"));
    // The level's own Item1 shares its name with the embedded one but belongs to the outer copy.
    EXPECT_EQ(copyOf(level->getChildByName("Item1")), outer);
    EXPECT_EQ(copyOf(holder->getChildByName("Label")), outer);  // the file node's own child

    // The file node is a node of the outer file and the root of the embedded copy.
    const SceneOrigin* o = holder->sceneOrigin().get();
    EXPECT_EQ(o->copy, outer);
    ASSERT_TRUE(o->alsoRootOf);
    EXPECT_EQ(o->alsoRootOf->copy, embedded);
    // Index 0 is the root of the embedded copy. The holder thus has two places: a node inside the
    // outer copy and the first node of the inner one.
    EXPECT_EQ(o->alsoRootOf->index, 0u);

    // Another load is another copy of the same file.
    NodePtr again = reader_->load("Level1");
    // The first level is still held here, so its addresses cannot have been reused and a
    // difference really means new objects.
    EXPECT_NE(again.get(), level.get());
    EXPECT_NE(copyOf(again.get()), outer);
    EXPECT_EQ(copyOf(again.get())->fileKey, outer->fileKey);
}

TEST_F(SceneFileTest, BonePathsAreChainsOfFirstChildByName) {
    NodePtr level = reader_->load("Level1");
    Node* hairs = level->findByPath("Skeleton/CentrBone/FaceBone/HairsBone");
    ASSERT_TRUE(hairs);
    // A path may start at any node: the short way from the hairs bone and the full way from the
    // level must end at the very same object.
    EXPECT_EQ(hairs->findByPath("cap"),
              level->findByPath("Skeleton/CentrBone/FaceBone/HairsBone/cap"));
    // A missing link in the middle gives null, not the last node that was found.
    EXPECT_EQ(level->findByPath("Skeleton/CentrBone/NoBone/cap"), nullptr);
    EXPECT_EQ(level->findByPath("Skeleton/FaceBone"), nullptr);  // links are direct children
    // Through a file node into the embedded tree.
    EXPECT_EQ(level->findByPath("Holder/Item1")->position(), (Vec2{1, 2}));
}

TEST_F(SceneFileTest, ParsesEachFileOncePerReader) {
    // The stream is a temporary that closes at the end of the statement, so the whole file is on
    // disk before the load.
    std::ofstream(root_ / "Temp.json")
        << R"({"root": {"type": "node", "name": "T", "children": [{"type": "node", "name": "K"}]},
              "timeline": {"animations": [{"name": "A", "from": 0, "to": 4}]}})";
    NodePtr first = reader_->load("Temp");
    ASSERT_EQ(childNames(*first), std::vector<std::string>{"K"});
    fs::remove(root_ / "Temp.json");

    // Gone from disk: later loads and the timeline come from the parsed copy, silently.
    NodePtr second;
    std::shared_ptr<Timeline> timeline;
    EXPECT_EQ(logsOf([&] {
                  second = reader_->load("Temp.json");
                  timeline = reader_->loadTimeline("Temp");
              }),
              std::vector<std::string>{});
    // What is kept is the parsed file, not the nodes: each load builds a new tree, which the
    // caller may change without touching the next one.
    EXPECT_NE(second.get(), first.get());
    EXPECT_EQ(childNames(*second), std::vector<std::string>{"K"});
    // The timeline sits in the same JSON file as the tree, so it too can be served after the file
    // is gone.
    ASSERT_TRUE(timeline->data().animation("A"));
    // "Temp" and "Temp.json" name the same file, and its tree and timeline share one entry.
    EXPECT_EQ(reader_->cachedFiles(), 1u);
}

TEST_F(SceneFileTest, MissingPictureGivesThePlaceholder) {
    NodePtr ghost;
    const auto logs = logsOf([&] { ghost = reader_->load("NoPicture"); });
    auto* sprite = dynamic_cast<Sprite*>(ghost.get());
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->name(), "Ghost");
    EXPECT_TRUE(sprite->texture()->isPlaceholder());
    // Fatal, because the next lines read logs[0].
    ASSERT_EQ(logs.size(), 1u);
    // The one line carries the TEXTURE tag, so the scene reader adds no SCENE line of its own
    // about the same picture.
    EXPECT_TRUE(logs[0].starts_with("TEXTURE:")) << logs[0];
    EXPECT_NE(logs[0].find("pics/missing.png"), std::string::npos) << logs[0];
}

TEST_F(SceneFileTest, WithoutAFactoryAParticleIsAPlainNamedNode) {
    // Made without options, so it has no factory, and separate from reader_, which has one.
    SceneReader plain(*files_, *textures_);
    NodePtr level;
    EXPECT_EQ(logsOf([&] { level = plain.load("Level1"); }), std::vector<std::string>{});
    Node* sparks = level->getChildByName("Sparks");
    ASSERT_TRUE(sparks);
    EXPECT_FALSE(dynamic_cast<FakeParticles*>(sparks));
    // The position is applied whether or not a factory made the node.
    EXPECT_EQ(sparks->position(), (Vec2{3, 4}));
}

// Each case gets a reader, loads a bad file, checks what it got, and must cause exactly one log
// line. To cover another kind of bad input, add a scene file and an entry to a table.
TEST_F(SceneFileTest, BadInputLogsOneLineAndLoadsSafely) {
    struct Case {
        const char* what;
        std::function<void(SceneReader&)> run;  // loads and checks the safe result
        const char* expected;                   // part of the one log line
    };
    const Case cases[] = {
        {"malformed JSON",
         [](SceneReader& r) {
             NodePtr n = r.load("Broken");
             // A file that cannot be parsed still gives a node, named after the file and without
             // children, so callers need no null check.
             EXPECT_EQ(n->name(), "Broken");
             EXPECT_TRUE(n->children().empty());
         },
         "SCENE: Broken.json:3:46: string or '}' expected"},
        {"missing file",
         [](SceneReader& r) {
             NodePtr n = r.load("ui/Nowhere");
             // The name drops the folder: "ui/Nowhere" gives "Nowhere".
             EXPECT_EQ(n->name(), "Nowhere");
             EXPECT_EQ(n->getChildByName("Item1"), nullptr);
         },
         "SCENE: ui/Nowhere.json: not found"},
        {"unknown node type",
         [](SceneReader& r) {
             NodePtr root = r.load("UnknownType");
             Node* blob = root->getChildByName("Blob");
             // A failed ASSERT leaves just this lambda, so the log check in the loop below still
             // runs.
             ASSERT_TRUE(blob);
             EXPECT_FALSE(dynamic_cast<Sprite*>(blob));
             EXPECT_EQ(blob->position(), (Vec2{7, 8}));
         },
         "SCENE: UnknownType.json: node 'Odd/Blob': unknown type 'blob'; loaded as a plain node"},
        {"value of the wrong shape",
         [](SceneReader& r) {
             NodePtr root = r.load("BadValue");
             Node* box = root->getChildByName("Box");
             ASSERT_TRUE(box);
             // The bad value is dropped and the position stays at its default.
             EXPECT_EQ(box->position(), (Vec2{0, 0}));
             EXPECT_EQ(box->rotation(), 30);  // the rest of the node still loads
         },
         "SCENE: BadValue.json: node 'Odd/Box': 'position' should be [x, y]; ignored"},
        {"missing embedded file",
         [](SceneReader& r) {
             NodePtr root = r.load("EmbedsMissing");
             Node* hole = root->getChildByName("Hole");
             ASSERT_TRUE(hole);
             // The file node keeps the properties that the outer file gave it, though there is
             // nothing to embed.
             EXPECT_EQ(hole->position(), (Vec2{1, 2}));
             EXPECT_TRUE(hole->children().empty());
         },
         "SCENE: NoSuchFile.json: not found (embedded by EmbedsMissing.json node 'Outer/Hole')"},
        {"file that embeds itself",
         [](SceneReader& r) {
             NodePtr root = r.load("LoopA");
             // LoopA embeds LoopB at ToB, and LoopB embeds LoopA again at BackToA. The loop is cut
             // there: the node exists but gets no children.
             Node* back = root->findByPath("ToB/BackToA");
             ASSERT_TRUE(back);
             EXPECT_TRUE(back->children().empty());
         },
         "SCENE: LoopB.json: node 'B/BackToA' embeds 'LoopA', which contains this node"},
        {"track bound to no node",
         [](SceneReader& r) {
             auto t = r.loadTimeline("BadTrack");
             // The track for 'Nobody' is left out and 'Real' moves up to index 0. The number in
             // the log line is the place in the file, not in this list.
             ASSERT_EQ(t->data().tracks.size(), 1u);
             EXPECT_EQ(t->data().tracks[0].node, "Real");
         },
         "SCENE: BadTrack.json: track 0 ('Nobody' scale): names no node of this file"},
    };
    // Frames past any real timeline: the player counts them in whole numbers it can hold.
    const auto farTimeline = [](const char* file) {
        // Captures the pointer, not the text. That holds because the names passed in are string
        // literals, which live as long as the program.
        return [file](SceneReader& r) {
            auto t = r.loadTimeline(file);
            // The far value must not have stretched the timeline: the frames that remain end by
            // 10.
            EXPECT_LE(t->data().duration, 10);
            ASSERT_TRUE(t->data().animation("Go"));
            NodePtr root = r.load(file);
            t->bind(*root);
            // 1e300 fits no integer type, and converting such a number is undefined in C++, so it
            // has to be limited while still a floating-point value. Here it ends at frame 10.
            t->gotoFrameAndPause(1e300);
            EXPECT_EQ(t->currentFrame(), 10);
        };
    };
    const Case far[] = {
        {"a key frame of 1e300", farTimeline("FarFrames"),
         "SCENE: FarFrames.json: track 0 ('' rotation) key 1: 'frame' should be a number from 0 "
         "to 1000000; key skipped"},
        {"an animation to 1e300", farTimeline("FarAnimation"),
         "SCENE: FarAnimation.json: animation 1: needs a name and frames 0 <= from <= to <= "
         "1000000; skipped"},
        {"a duration of 2e6", farTimeline("FarDuration"),
         "SCENE: FarDuration.json: timeline: 'duration' should be a number from 0 to 1000000; "
         "ignored"},
    };
    // Points into the two tables above, which outlive the loops, so both can be run by the same
    // code.
    std::vector<const Case*> all;
    for (const Case& c : cases) all.push_back(&c);
    for (const Case& c : far) all.push_back(&c);
    // Parsed ahead or not, the same line at the same load.
    for (const bool ahead : {false, true}) {
        for (const Case* each : all) {
            const Case& c = *each;
            SCOPED_TRACE(std::string(c.what) + (ahead ? ", parsed ahead" : ""));
            // A new reader for each run: one that had already parsed a broken file would stay
            // silent about it, and the count of one line would fail.
            SceneReader reader(*files_, *textures_);
            // Outside logsOf on purpose: a line written here, before the load, would be missing
            // from the count below.
            if (ahead) reader.parseAhead(testSceneFiles());
            const auto logs = logsOf([&] { c.run(reader); });
            ASSERT_EQ(logs.size(), 1u) << testing::PrintToString(logs);
            EXPECT_NE(logs[0].find(c.expected), std::string::npos) << logs[0];
        }
    }
}

TEST_F(SceneFileTest, FilesParsedAheadLoadAsParsedAtTheirLoadAndLogNothingUntilThen) {
    std::ofstream(root_ / "Settings.json") << R"({"volume": 3})";  // JSON, but no scene file
    // Parsed in this order: the clean Level1 last, its load waiting for all the others.
    std::vector<std::string> names = testSceneFiles();
    // Taken out and added again at the end, as the order in which the folder was listed is not
    // known.
    std::erase(names, "Level1.json");
    for (const char* more : {"Settings.json", "Gone.json", "Level1.json"}) names.push_back(more);
    // Not loaded: nothing logged, even of the broken ones.
    EXPECT_EQ(logsOf([&] {
                  // Made inside the capture, so that its destructor runs there too and anything
                  // logged while it shuts down would be seen.
                  SceneReader reader(*files_, *textures_);
                  reader.parseAhead(names);
                  reader.load("Level1");
              }),
              std::vector<std::string>{});
    // Loaded: the same trees as parsed at their load, each file parsed once.
    const auto shape = [](const Node& root) {
        std::string out;
        // A lambda cannot call itself by name, so the recursion goes through a std::function
        // captured by reference.
        const std::function<void(const Node&)> walk = [&](const Node& n) {
            out += n.name() + "@" + std::to_string(n.position().x) + "," +
                   std::to_string(n.position().y) + "(";
            for (const auto& c : n.children()) walk(*c);
            out += ")";
        };
        walk(root);
        return out;
    };
    SceneReader ahead(*files_, *textures_), plain(*files_, *textures_);
    ahead.parseAhead(names);
    for (const char* file : {"Level1", "Anim", "Item", "Twice"}) {
        SCOPED_TRACE(file);
        // The pointer returned by load is a temporary that lives to the end of the statement, long
        // enough for shape to read the tree.
        const std::string expected = shape(*plain.load(file));
        EXPECT_GT(expected.size(), std::string(file).size() + 8);  // a tree, not a stand-in
        EXPECT_EQ(shape(*ahead.load(file)), expected);
    }
    // Files parsed ahead but not loaded do not count. One reader was handed all the scene files,
    // the other just loaded four and what they embed, and the numbers agree.
    EXPECT_EQ(ahead.cachedFiles(), plain.cachedFiles());
}

TEST_F(SceneFileTest, MalformedFileIsReportedOncePerReader) {
    EXPECT_EQ(logsOf([&] { reader_->load("Broken"); }).size(), 1u);
    std::shared_ptr<Timeline> timeline;
    EXPECT_EQ(logsOf([&] {
                  // The failure is remembered like a parsed file: neither a second load nor the
                  // timeline of the same file brings the line back.
                  reader_->load("Broken");
                  timeline = reader_->loadTimeline("Broken");
              }).size(),
              0u);
    // A broken file gives an empty timeline, not null.
    ASSERT_TRUE(timeline);
    EXPECT_TRUE(timeline->data().tracks.empty());
}

TEST_F(SceneFileTest, ANodeRestsAtItsFilesScaleOrAtOneWhenItGrowsInFromNothing) {
    NodePtr root = reader_->load("Resting");
    const struct {
        const char* name;
        Vec2 resting;
    } cases[] = {
        {"Plain", {1, 1}}, {"Small", {0.45f, 0.45f}}, {"GrowsIn", {1, 1}}, {"Squashed", {1, 0.2f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Node* n = root->getChildByName(c.name);
        ASSERT_NE(n, nullptr);
        // The axes are checked apart, as Squashed rests at 1 across and 0.2 down. 0.45 and 0.2
        // have no exact binary form, hence the comparison with a tolerance.
        EXPECT_FLOAT_EQ(n->restingScale().x, c.resting.x);
        EXPECT_FLOAT_EQ(n->restingScale().y, c.resting.y);
    }
    // A small resting scale does not make a node unreachable. GrowsIn below rests at 1 and is
    // still out of reach.
    EXPECT_TRUE(root->getChildByName("Small")->reachable());
    EXPECT_FALSE(root->getChildByName("GrowsIn")->reachable());  // until it has grown
}

TEST_F(SceneFileTest, PrefetchReadsTheFilesAndAsksForEveryPictureAhead) {
    writePngHeader(root_ / "pics/sun.png", 8, 8);
    std::ofstream(root_ / "Outer.json") << R"({"root": {"type": "node", "name": "O", "children": [
        {"type": "sprite", "name": "S", "picture": "pics/sun.png"},
        {"type": "file", "name": "In", "file": "Anim"}]}})";
    EXPECT_EQ(logsOf([&] { reader_->prefetch("Outer"); }), std::vector<std::string>{});
    // Both files parsed; the sprites' pictures and the timeline's picture keys asked for.
    EXPECT_EQ(reader_->cachedFiles(), 2u);
    // Counted before the get below, so that the get cannot be what brought the star in.
    EXPECT_EQ(textures_->size(), 3u);  // sun, star (a sprite and a key), moon (a key)
    const TexturePtr star = textures_->get("pics/star.png");
    NodePtr outer;
    EXPECT_EQ(logsOf([&] { outer = reader_->load("Outer"); }), std::vector<std::string>{});
    auto* hero = outer->getChildByName("In")->getChildAs<Sprite>("Hero");
    ASSERT_TRUE(hero);
    // Compares the texture objects, not their names: the load must use the one already in the
    // cache.
    EXPECT_EQ(hero->texture(), star);  // the picture asked for ahead

    // Files that embed each other end the walk; a missing file is reported as a load reports it.
    EXPECT_EQ(logsOf([&] { reader_->prefetch("LoopA"); }), std::vector<std::string>{});
    const auto missing = logsOf([&] { reader_->prefetch("Nowhere"); });
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0], "SCENE: Nowhere.json: not found");
}
