// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Scene-file costs on generated files: a 300-node scene with a 40-animation timeline loaded cold
// (read and parsed by a fresh reader) and cached (built from the parsed copy), and one engine
// frame of a timeline driving 500 tracks that all change every frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../tests/engine/png_header.h"
#include "files.h"
#include "node.h"
#include "scene_file.h"
#include "texture.h"
#include "timeline.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPictures = 12;

using enginetest::writePngHeader;

std::string picture(int i) {
    return "pics/p" + std::to_string(i % kPictures) + ".png";
}

// A scene of `groups` skeletons, each a chain of four bones ending in a sprite plus two more
// sprites and a bar beside it (8 nodes a group), and a timeline of `animations` ranges and
// `tracks` tracks of four keys spread over the nodes.
std::string sceneJson(int groups, int animations, int tracks) {
    std::string s = R"({"format": 1, "root": {"type": "node", "name": "Big", "children": [)";
    for (int g = 0; g < groups; ++g) {
        const std::string n = std::to_string(g);
        if (g) s += ",";
        s += R"({"type": "skeleton", "name": "S)" + n + R"(", "position": [)" + n + R"(, 10],
          "children": [{"type": "bone", "name": "A", "rotation": 5, "children": [
            {"type": "bone", "name": "B", "children": [{"type": "bone", "name": "C", "children": [
              {"type": "sprite", "name": "cap)" +
             n + R"(", "picture": ")" + picture(g) +
             R"(", "anchor": [0.5, 0], "scale": 1.1}]}]}]},
            {"type": "sprite", "name": "eye)" +
             n + R"(", "picture": ")" + picture(g + 1) +
             R"(", "flipX": true, "opacity": 200, "color": "#ffcc88"},
            {"type": "sprite", "name": "arm)" +
             n + R"(", "picture": ")" + picture(g + 2) +
             R"(", "z": 2},
            {"type": "bar", "name": "bar)" +
             n + R"(", "picture": ")" + picture(g + 3) + R"(", "percent": 50}]})";
    }
    s += R"(]}, "timeline": {"fps": 60, "animations": [)";
    for (int a = 0; a < animations; ++a) {
        if (a) s += ",";
        s += R"({"name": "anim)" + std::to_string(a) + R"(", "from": )" + std::to_string(a * 10) +
             R"(, "to": )" + std::to_string(a * 10 + 60) + "}";
    }
    s += R"(], "tracks": [)";
    static const char* kNodes[] = {"cap", "eye", "arm", "bar"};
    static const char* kProperties[] = {"position", "scale", "rotation", "opacity", "color"};
    for (int t = 0; t < tracks; ++t) {
        const std::string node = kNodes[(t / groups) % 4] + std::to_string(t % groups);
        const std::string property = kProperties[t % 5];
        auto value = [&](int k) -> std::string {
            const std::string v = std::to_string(10 + k * 7 + t % 13);
            if (property == "position") return "[" + v + ", " + v + "]";
            if (property == "scale") return "[1." + std::to_string(k) + ", 0.9]";
            if (property == "color") return k % 2 ? "\"#ff8040\"" : "\"#204080\"";
            return v;
        };
        if (t) s += ",";
        s += R"({"node": ")" + node + R"(", "property": ")" + property + R"(", "keys": [)";
        for (int k = 0; k < 4; ++k) {
            if (k) s += ",";
            s += R"({"frame": )" + std::to_string(k * 150) + R"(, "value": )" + value(k) +
                 R"(, "ease": ")" + (k % 2 ? "sineInOut" : "quadOut") + "\"}";
        }
        s += "]}";
    }
    s += "]}}";
    return s;
}

// A temporary content folder with the generated file and its pictures.
class Content {
public:
    Content(int groups, int animations, int tracks) {
        std::string pattern = (fs::temp_directory_path() / "bm_scenebench_XXXXXX").string();
        // `mkdtemp` writes the unique name over the X's in place, so it needs the string's own
        // mutable buffer, which then holds the folder's path.
        if (!mkdtemp(pattern.data())) std::abort();
        root_ = pattern;
        for (int i = 0; i < kPictures; ++i) writePngHeader(root_ / picture(i), 64, 48);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything can read it.
        std::ofstream(root_ / "Big.json") << sceneJson(groups, animations, tracks);
        files_ = std::make_unique<eng::Files>(root_.string(), (root_ / "data").string());
        textures_ = std::make_unique<eng::TextureCache>(*files_);
    }
    ~Content() {
        // The texture cache was built on `*files_`, so it goes first, and the folder is removed
        // after both.
        textures_.reset();
        files_.reset();
        fs::remove_all(root_);
    }
    eng::Files& files() { return *files_; }
    eng::TextureCache& textures() { return *textures_; }
    size_t bytes() const { return fs::file_size(root_ / "Big.json"); }

private:
    fs::path root_;
    std::unique_ptr<eng::Files> files_;
    std::unique_ptr<eng::TextureCache> textures_;
};

size_t countNodes(const eng::Node& n) {
    // Starts at 1 for the node itself, so a leaf counts 1 and the root is part of the total.
    size_t count = 1;
    for (const auto& c : n.children()) count += countNodes(*c);
    return count;
}

// 37 groups of 8 plus the root: 297 nodes; 200 tracks.
void BM_LoadScene300NodesCold(benchmark::State& state) {
    Content content(37, 40, 200);
    size_t nodes = 0;
    for (auto _ : state) {
        // Only the reader is new in each pass; the files object and the texture cache in `content`
        // are shared by all passes.
        eng::SceneReader reader(content.files(), content.textures());  // nothing parsed yet
        eng::NodePtr root = reader.load("Big");
        auto timeline = reader.loadTimeline("Big");
        // The walk over the tree is inside the timed loop, here and in the cached case, and so is
        // freeing the tree at the end of each pass.
        nodes = countNodes(*root);
        benchmark::DoNotOptimize(timeline.get());
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["file_kB"] = static_cast<double>(content.bytes()) / 1024;
}

void BM_LoadScene300NodesCached(benchmark::State& state) {
    Content content(37, 40, 200);
    eng::SceneReader reader(content.files(), content.textures());
    // Gets the parsing done before timing starts; the tree it returns is dropped at once.
    reader.load("Big");
    size_t nodes = 0;
    for (auto _ : state) {
        eng::NodePtr root = reader.load("Big");
        auto timeline = reader.loadTimeline("Big");
        nodes = countNodes(*root);
        benchmark::DoNotOptimize(timeline.get());
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}

// 125 groups (1,000 nodes) so that 500 tracks fall on 500 different properties.
void BM_TimelineFrame500Tracks(benchmark::State& state) {
    Content content(125, 40, 500);
    eng::SceneReader reader(content.files(), content.textures());
    eng::NodePtr root = reader.load("Big");
    auto timeline = reader.loadTimeline("Big");
    eng::runTimeline(*root, timeline);
    // A track that found no node would make the frame cheaper than the name promises, so the run
    // stops rather than report a wrong figure.
    if (timeline->boundTracks() != 500) std::abort();
    timeline->gotoFrameAndPlay(0, true);
    for (auto _ : state) {
        // At the file's 60 fps, 1/30 s is two timeline frames, so the 450 frames between the first
        // and last key take 225 steps.
        root->stepFrame(1.0 / 30);
        benchmark::ClobberMemory();
    }
    state.counters["tracks"] = static_cast<double>(timeline->boundTracks());
}

}  // namespace

BENCHMARK(BM_LoadScene300NodesCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadScene300NodesCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimelineFrame500Tracks)->Unit(benchmark::kMicrosecond);
