#include "assets/brush_entities.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/entities.h"

// A lift rests lowered by its "height", or by its own height less its "lip" (8 by default).
float liftDrop(const LevelEntity& entity, const BspModel& model) {
    float drop = 0.0f;
    if (const std::string* height = entityField(entity, "height")) {
        drop = float(std::atof(height->c_str()));
    } else {
        const std::string* lip = entityField(entity, "lip");
        drop = (model.maxs[2] - model.mins[2]) - (lip ? float(std::atof(lip->c_str())) : 8.0f);
    }
    return std::isfinite(drop) && drop > 0.0f && drop < 65536.0f ? drop : 0.0f;
}

namespace {

// The classes whose brush models stand in the level as solid pieces.
bool standsInLevel(const std::string& name) {
    for (const char* kind : {"func_door", "func_button", "func_plat", "func_static", "func_bobbing", "func_rotating",
                             "func_pendulum", "func_train"})
        if (name == kind) return true;
    return false;
}

// The classes whose brush models move (all but func_static).
bool moves(const std::string& name) { return standsInLevel(name) && name != "func_static"; }


// What the loader checks of every world face, asked here of a brush
// model's: its vertices, mesh vertices and texture lie inside their tables.
bool faceIsWhole(const Level& level, const BspFace& face) {
    auto inside = [](int64_t first, int64_t count, size_t size) {
        return first >= 0 && count >= 0 && first + count <= int64_t(size);
    };
    if (!inside(face.firstVertex, face.numVertices, level.vertices.size()) ||
        !inside(face.firstMeshVert, face.numMeshVerts, level.meshVerts.size()) || face.texture < 0 ||
        size_t(face.texture) >= level.textures.size())
        return false;
    for (int32_t k = 0; k < face.numMeshVerts; ++k) {
        const int32_t offset = level.meshVerts[size_t(face.firstMeshVert) + size_t(k)];
        if (offset < 0 || offset >= face.numVertices) return false;
    }
    return true;
}

// Which brush models stand in the level and how far each lift drops, read
// from the entities; `lastFace` is the brush models' last face, or -1 when
// the step does nothing to this level.
struct BrushModelRest {
    std::vector<bool> stands;
    std::vector<uint8_t> moving;
    std::vector<float> drop;
    int64_t lastFace = -1;
    BrushEntityCount count;
};

BrushModelRest planBrushModels(const Level& level) {
    BrushModelRest rest;
    if (level.failed || level.models.size() < 2) return rest;
    // The brush models' faces must run on from the world's, one after the other, inside the faces lump.
    int64_t next = int64_t(level.lastFace) + 1;
    for (size_t m = 1; m < level.models.size(); ++m) {
        const BspModel& model = level.models[m];
        if (model.numFaces < 0 || model.firstFace != next) return rest;
        next += model.numFaces;
    }
    if (next > int64_t(level.faces.size())) return rest;

    rest.drop.assign(level.models.size(), 0.0f);
    rest.stands.assign(level.models.size(), false);
    rest.moving.assign(level.models.size(), 0);
    for (const LevelEntity& entity : parseEntities(level.entities)) {
        const std::string* name = entityField(entity, "classname");
        const int64_t index = entityModelIndex(entity, level.models.size());
        if (!name || index < 0 || !standsInLevel(*name)) continue;
        rest.stands[size_t(index)] = true;
        if (moves(*name)) rest.moving[size_t(index)] = 1;
        if (*name == "func_plat") rest.drop[size_t(index)] = liftDrop(entity, level.models[size_t(index)]);
    }
    for (size_t m = 1; m < level.models.size(); ++m) {
        const int32_t faces = level.models[m].numFaces;
        (rest.stands[m] ? rest.count.drawn : rest.count.left) += faces > 0 ? 1 : 0;
        if (rest.stands[m] && rest.drop[m] > 0.0f && faces > 0) ++rest.count.lowered;
    }
    rest.lastFace = next - 1;
    return rest;
}

}  // namespace

BrushEntityCount countBrushEntities(const Level& level) { return planBrushModels(level).count; }

BrushEntityCount placeBrushEntities(Level& level) {
    const BrushModelRest rest = planBrushModels(level);
    if (rest.lastFace < 0) return rest.count;
    const std::vector<bool>& stands = rest.stands;
    const std::vector<float>& drop = rest.drop;
    std::vector<bool> moved(level.vertices.size(), false);
    for (size_t m = 1; m < level.models.size(); ++m) {
        const BspModel& model = level.models[m];
        for (int32_t f = model.firstFace; f < model.firstFace + model.numFaces; ++f) {
            BspFace& face = level.faces[size_t(f)];
            // A face the loader would refuse in the world is left out here.
            if (!stands[m] || (isDrawnFace(face) && !faceIsWhole(level, face))) {
                face.type = 0;  // neither drawn nor collided with
                continue;
            }
            if (drop[m] <= 0.0f) continue;
            // Each vertex once, also when two faces share it.
            for (int64_t v = face.firstVertex; v < int64_t(face.firstVertex) + face.numVertices; ++v) {
                if (v < 0 || v >= int64_t(level.vertices.size()) || moved[size_t(v)]) continue;
                moved[size_t(v)] = true;
                level.vertices[size_t(v)].position[2] -= drop[m];
            }
            face.lightmapOrigin[2] -= drop[m];
        }
    }
    level.lastFace = int32_t(rest.lastFace);
    level.movingModels = rest.moving;
    return rest.count;
}

int32_t movingModelOfFace(const Level& level, int32_t face) {
    for (size_t m = 1; m < level.movingModels.size() && m < level.models.size(); ++m) {
        const BspModel& model = level.models[m];
        if (level.movingModels[m] && face >= model.firstFace && int64_t(face) < int64_t(model.firstFace) + model.numFaces)
            return int32_t(m);
    }
    return 0;
}
