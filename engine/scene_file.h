// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Scene files: our JSON format of a node tree and its timeline, loaded by base name through the
// search paths and parsed once per reader. Depends on jansson, files.h, texture.h, the node
// kinds it builds (sprite, loading bar) and timeline.h. It does not watch files or hot-reload.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "node.h"
#include "timeline.h"

namespace eng {

class Engine;
class Files;
class TextureCache;
struct SceneCopy;
struct SceneFileData;  // the parsed file (scene_file.cpp)

// Where a loaded node came from: its copy of a file and its index in that file (depth first,
// file order, root 0). A `file` node belongs to the outer file and is also the root of the copy
// it embeds (alsoRootOf), and so on down if that root embeds another file.
struct SceneOrigin {
    const SceneCopy* copy = nullptr;  // the copy owns this entry
    uint32_t index = 0;
    std::shared_ptr<const SceneOrigin> alsoRootOf;
};

// One loaded copy of a file's tree: every node of the copy holds a share of it.
struct SceneCopy {
    std::string fileKey;             // the file's identity: its resolved path
    std::vector<SceneOrigin> nodes;  // by index in the file
};

struct SceneReaderOptions {
    // Makes the node of a "particle" entry from its plist name. Without one, or when it gives
    // nullptr, the entry loads as a plain node with its properties.
    std::function<NodePtr(const std::string& plist)> particleFactory;
};

// Loads scene files and keeps each parsed file for the reader's life. Main thread only.
class SceneReader {
public:
    // Files and textures must outlive the reader and the nodes and timelines it makes.
    SceneReader(const Files& files, TextureCache& textures, SceneReaderOptions options = {});
    // Reads through the engine's files and texture cache; the engine must outlive the reader.
    explicit SceneReader(Engine& engine, SceneReaderOptions options = {});
    ~SceneReader();
    SceneReader(const SceneReader&) = delete;
    SceneReader& operator=(const SceneReader&) = delete;

    // A new copy of the tree of "<baseName>.json" ("Level1"; ".json" may be given), owned by the
    // caller. Never null: a missing or malformed file logs one line and gives an empty node
    // named after the file, so later look-ups find nothing.
    NodePtr load(std::string_view baseName);
    // A new player of that file's timeline, not yet run on a node. Never null: a file with no
    // timeline, or one that cannot be read (logged), gives a timeline that plays nothing.
    std::shared_ptr<Timeline> loadTimeline(std::string_view baseName);
    // Reads the file ahead and asks the texture cache for every picture it and the files it embeds
    // name, so that a scene built from it later finds them parsed and decoding (on the loader
    // threads in a window, in frames' spare time without them). Logs as load() does.
    void prefetch(std::string_view baseName);
    // Number of file names parsed and kept (malformed ones included).
    size_t cachedFiles() const { return cache_.size(); }
    // Parses these files ("Level1.json"; names not yet parsed) on a thread of the reader's own,
    // so that the first load of each finds it parsed, or waits for the rest of its parse; what a
    // file warns of is logged at that load, as without. Files that are no scene file or cannot
    // be read are read again there. Once per reader; only where threads may run.
    void parseAhead(const std::vector<std::string>& fileNames);

private:
    // The parsed file, or null (logged; `context` is added to the line).
    std::shared_ptr<const SceneFileData> parsed(std::string_view baseName,
                                                std::string_view context);
    // The file parsed ahead (kept from now on, its warnings logged), or null if it was not.
    std::shared_ptr<const SceneFileData> parsedAhead(const std::string& fileName);
    NodePtr instantiate(const SceneFileData& file, std::vector<const std::string*>& embedding);
    void prefetch(const SceneFileData& file, std::vector<const std::string*>& embedding);
    NodePtr build(const SceneFileData& file, const std::shared_ptr<SceneCopy>& copy, uint32_t index,
                  std::vector<const std::string*>& embedding);

    const Files& files_;
    TextureCache& textures_;
    SceneReaderOptions options_;
    // Parsed by file name; a malformed file is kept as null so it is reported once.
    std::unordered_map<std::string, std::shared_ptr<const SceneFileData>> cache_;
    struct Ahead;
    std::unique_ptr<Ahead> ahead_;  // last: its thread ends before the rest goes
};

}  // namespace eng
