// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Every node path, animation and code-driven property the game's code relies on holds in the
// built scene files (the generated files' contracts come from content/names/). The check itself
// is tried on small files with the faults it exists for: a missing node or animation, a node of
// the wrong kind, and a driven property keyed by a timeline (the next play would undo the code).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../engine/headless_engine.h"
#include "content_contracts.h"
#include "engine.h"
#include "game_app.h"
#include "harness.h"
#include "scene_file.h"
#include "sprite.h"
#include "timeline.h"

namespace fs = std::filesystem;

namespace {

std::optional<eng::TrackProperty> propertyNamed(std::string_view name) {
    using P = eng::TrackProperty;
    static const std::pair<std::string_view, P> names[] = {
        {"position", P::Position}, {"scale", P::Scale},
        {"rotation", P::Rotation}, {"opacity", P::Opacity},
        {"visible", P::Visible},   {"color", P::Color},
        {"picture", P::Picture},   {"z", P::Z}};
    for (const auto& [n, p] : names)
        if (n == name) return p;
    return std::nullopt;
}

// The base name a file is loaded by, from its identity (".../scenes/promotion/X.json").
std::string baseNameOf(const std::string& fileKey) {
    const size_t at = fileKey.rfind("/scenes/");
    std::string name =
        at == std::string::npos ? fs::path(fileKey).filename().string() : fileKey.substr(at + 8);
    if (name.size() > 5 && name.ends_with(".json")) name.resize(name.size() - 5);
    return name;
}

// Where a driven property is keyed: "animation 'X', frames a-b" for the first animation whose
// range holds a key of the track, else any play (every play writes every track).
std::string keyedWhere(const eng::TimelineData& data, const eng::TimelineTrack& track) {
    for (const eng::TimelineAnimation& a : data.animations)
        for (const eng::TimelineKey& k : track.keys)
            if (k.frame >= a.from && k.frame <= a.to)
                return "animation '" + a.name + "', frames " + std::to_string(int(a.from)) + "-" +
                       std::to_string(int(a.to));
    return "every play writes it";
}

// One line per way the content breaks a contract; empty when every contract holds.
std::vector<std::string> contractFaults(eng::SceneReader& scenes,
                                        const std::vector<bm::SceneContract>& contracts) {
    std::vector<std::string> faults;
    for (const bm::SceneContract& c : contracts) {
        const std::string file(c.sceneFile);
        const std::string where = "scene '" + file + "': ";
        const eng::NodePtr root = scenes.load(file);
        if (root->children().empty()) {
            faults.push_back(where + "the file is missing or empty");
            continue;
        }
        auto find = [&](std::string_view path) {
            return path.empty() ? root.get() : root->findByPath(path);
        };
        for (const bm::NodeNeed& need : c.nodes) {
            const eng::Node* n = find(need.path);
            if (!n)
                faults.push_back(where + "missing node '" + std::string(need.path) +
                                 "' (a path of child names)");
            else if (need.kind == bm::NodeKind::Sprite && !dynamic_cast<const eng::Sprite*>(n))
                faults.push_back(where + "node '" + std::string(need.path) + "' is not a sprite");
        }
        const std::shared_ptr<eng::Timeline> own = scenes.loadTimeline(file);
        for (std::string_view name : c.animations)
            if (!own->data().animation(name))
                faults.push_back(where + "missing animation '" + std::string(name) + "'");
        for (const bm::DrivenProperty& d : c.driven) {
            const std::string node(d.node);
            const auto property = propertyNamed(d.property);
            const eng::Node* n = find(d.node);
            if (!property || !n) {
                faults.push_back(where + (n ? "unknown property '" + std::string(d.property) + "'"
                                            : "missing node '" + node + "'"));
                continue;
            }
            // The node is its own file's, and the root of every file it embeds: each of those
            // timelines plays on it.
            for (const eng::SceneOrigin* o = n->sceneOrigin().get(); o; o = o->alsoRootOf.get()) {
                const std::shared_ptr<eng::Timeline> timeline =
                    o->copy->fileKey == own->data().fileKey
                        ? own
                        : scenes.loadTimeline(baseNameOf(o->copy->fileKey));
                const eng::TimelineData& data = timeline->data();
                for (const eng::TimelineTrack& track : data.tracks)
                    if (track.target == o->index && track.property == *property)
                        faults.push_back(where + "node '" + node + "' " + std::string(d.property) +
                                         " is set by the code, but " + data.fileName +
                                         " keys it (" + keyedWhere(data, track) +
                                         "): a play undoes the code");
            }
        }
    }
    return faults;
}

}  // namespace

TEST(ContentContracts, EveryContractHoldsInTheBuiltSceneFiles) {
    bmtest::Harness h;
    bm::addContentSearchPaths(h.engine());  // as the game looks names up
    const std::vector<bm::SceneContract> contracts = bm::sceneContracts();
    // The generated files declare theirs through content/names.
    bool kid1Spa = false;
    for (const bm::SceneContract& c : contracts) kid1Spa |= c.sceneFile == "Kid1Spa";
    EXPECT_TRUE(kid1Spa) << "the names files' contracts are not compiled in";
    for (const std::string& fault : contractFaults(h.engine().scenes(), contracts))
        ADD_FAILURE() << fault;
}

// Small files written per test into a folder a headless engine reads its content from.
class ContractCheckTest : public testing::Test {
protected:
    void write(const std::string& name, const std::string& text) {
        std::ofstream(fs::path(dir_.path) / (name + ".json")) << text;
    }
    std::vector<std::string> faults(const std::vector<bm::SceneContract>& contracts) {
        testing::internal::CaptureStderr();  // a missing file's log line
        std::vector<std::string> out = contractFaults(engine_->scenes(), contracts);
        testing::internal::GetCapturedStderr();
        return out;
    }

    enginetest::TempDir dir_;
    std::unique_ptr<eng::Engine> engine_ = enginetest::makeHeadlessEngine(dir_.path);
};

TEST_F(ContractCheckTest, NamesEachMissingPieceAndEachDrivenPropertyATimelineKeys) {
    // A rubbing step: the code fades "layer" and drags "tool"; "Blink" keys the layer's opacity
    // and "Move" the tool's position, which a play would reset under the child's finger.
    write("Rub", R"({"root": {"type": "node", "name": "Rub", "children": [
          {"type": "sprite", "name": "layer"}, {"type": "node", "name": "tool"}]},
        "timeline": {"animations": [{"name": "Blink", "from": 0, "to": 30},
                                    {"name": "Move", "from": 40, "to": 60}],
          "tracks": [
            {"node": "layer", "property": "opacity", "keys": [{"frame": 0, "value": 255},
                                                              {"frame": 30, "value": 90}]},
            {"node": "tool", "property": "position", "keys": [{"frame": 40, "value": [0, 0]},
                                                              {"frame": 60, "value": [9, 9]}]},
            {"node": "tool", "property": "rotation", "keys": [{"frame": 100, "value": 5}]}]}})");
    // A girl embedded in a scene: her own file keys her hair's visibility and her root's
    // position; the scene's file keys the embedding node's scale.
    write("Girl", R"({"root": {"type": "skeleton", "name": "Girl", "children": [
          {"type": "sprite", "name": "hair"}]},
        "timeline": {"animations": [{"name": "Breathing", "from": 0, "to": 10}], "tracks": [
          {"node": "hair", "property": "visible", "keys": [{"frame": 5, "value": false}]},
          {"node": "", "property": "position", "keys": [{"frame": 0, "value": [1, 2]}]}]}})");
    write("Spa", R"({"root": {"type": "node", "name": "Spa", "children": [
          {"type": "file", "name": "Kid", "file": "Girl"}]},
        "timeline": {"animations": [{"name": "In", "from": 0, "to": 20}], "tracks": [
          {"node": "Kid", "property": "scale", "keys": [{"frame": 10, "value": 2}]}]}})");

    const std::vector<bm::SceneContract> contracts = {
        {"Rub",
         {{"layer", bm::NodeKind::Sprite}, {"tool", bm::NodeKind::Sprite}, "gone"},
         {"Blink", "Nope"},
         {{"layer", "opacity"},
          {"tool", "scale"},
          {"tool", "position"},
          {"tool", "rotation"},
          {"layer", "glow"},
          {"gone", "visible"}}},
        {"Spa",
         {"Kid/hair"},
         {"In"},
         {{"Kid/hair", "visible"}, {"Kid", "position"}, {"Kid", "scale"}, {"Kid", "rotation"}}},
        {"Missing", {}, {}},
    };
    const std::vector<std::string> expected = {
        "scene 'Rub': node 'tool' is not a sprite",
        "scene 'Rub': missing node 'gone' (a path of child names)",
        "scene 'Rub': missing animation 'Nope'",
        "scene 'Rub': node 'layer' opacity is set by the code, but Rub.json keys it (animation "
        "'Blink', frames 0-30): a play undoes the code",
        "scene 'Rub': node 'tool' position is set by the code, but Rub.json keys it (animation "
        "'Move', frames 40-60): a play undoes the code",
        "scene 'Rub': node 'tool' rotation is set by the code, but Rub.json keys it (every play "
        "writes it): a play undoes the code",
        "scene 'Rub': unknown property 'glow'",
        "scene 'Rub': missing node 'gone'",
        "scene 'Spa': node 'Kid/hair' visible is set by the code, but Girl.json keys it "
        "(animation 'Breathing', frames 0-10): a play undoes the code",
        "scene 'Spa': node 'Kid' position is set by the code, but Girl.json keys it (animation "
        "'Breathing', frames 0-10): a play undoes the code",
        "scene 'Spa': node 'Kid' scale is set by the code, but Spa.json keys it (animation 'In', "
        "frames 0-20): a play undoes the code",
        "scene 'Missing': the file is missing or empty",
    };
    EXPECT_EQ(faults(contracts), expected);
}
