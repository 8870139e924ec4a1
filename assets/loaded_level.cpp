// The CPU half of the level loader: reading the file and everything the game
// keeps of it. It prints only the parse's log.

#include "assets/loaded_level.h"

#include <cctype>
#include <map>
#include <string>

#include "assets/brush_entities.h"
#include "gfx/paths.h"

namespace {

// The stages of the look matched to the level's textures by name (the case aside).
std::vector<int32_t> stagesOfTextures(const LoadedLevel& loaded) {
    auto lower = [](std::string text) {
        for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    std::map<std::string, int32_t> stageOf;
    for (size_t k = 0; k < loaded.look.stages.size(); ++k)
        stageOf.emplace(lower(loaded.look.stages[k].texture), int32_t(k));
    const std::vector<BspTexture>& textures = loaded.level.textures;
    std::vector<int32_t> textureStage(textures.size(), -1);
    for (size_t t = 0; t < textures.size(); ++t) {
        const auto found = stageOf.find(lower(textures[t].name));
        if (found != stageOf.end()) textureStage[t] = found->second;
    }
    return textureStage;
}

}  // namespace

LoadedLevel loadLevel(const std::string& name) {
    const std::string path = "maps\\" + name + ".bsp";
    std::string bytes;
    const bool opened = readGameFile(path, bytes);
    LoadedLevel loaded;
    Level& level = loaded.level;
    parseLevel(opened ? reinterpret_cast<const uint8_t*>(bytes.data()) : nullptr, bytes.size(), path, level);
    if (level.failed) return loaded;
    // The visibility data in a step of its own that prints nothing, so the
    // loader's log stays as it is; from the bytes already read.
    readLevelVisibility(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), loaded.visibility);
    // Doors, buttons and lifts at rest join the world's faces, also silently.
    placeBrushEntities(level);
    // How far and under which sky an installed map is seen, also silently.
    loaded.look = readLevelLook(level.entities);
    loaded.textureStage = stagesOfTextures(loaded);
    return loaded;
}

void unloadLevel(LoadedLevel& loaded) { loaded = LoadedLevel{}; }
