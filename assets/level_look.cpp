/*
 * Turns the level's entity text into a LevelLook once, then answers per-moment questions from it
 * without changing it. readLevelLook parses the text into entities and hands each stage or fog
 * entity to a reader that fills a struct whose defaults survive missing or malformed fields. The
 * results hold plain numbers and names, so the projection, haze scale, texture transforms and
 * frame indices are computed from them and, where they move, a time in seconds. Nothing is kept
 * between calls, so the same time gives the same picture.
 */
#include "assets/level_look.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "assets/entities.h"
#include "gfx/matrices.h"

bool skyBoxNameAllowed(const std::string& name) {
    if (name.empty() || name.size() > 200 || name[0] == '/') return false;
    size_t partStart = 0;
    // The loop runs one step past the last character so that the final part is checked like the
    // others: "env/" ends in an empty part and is refused.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/') {
            const std::string part = name.substr(partStart, i - partStart);
            if (part.empty() || part == "." || part == "..") return false;
            partStart = i + 1;
            continue;
        }
        const char c = name[i];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-';
        if (!plain) return false;
    }
    return true;
}

namespace {

// Up to `count` numbers of a value, each cut to +-limit; how many were read
// before the first that is none (or not finite).
int readNumbers(const std::string& value, double* out, int count, double limit) {
    // strtod skips leading blanks and reports where it stopped, so each number starts where the
    // last one ended. For "1 2 x" with a count of 3, two slots are written and 2 is returned;
    // callers compare that with the count they need.
    const char* at = value.c_str();
    int read = 0;
    for (; read < count; ++read) {
        char* end = nullptr;
        const double number = std::strtod(at, &end);
        if (end == at || !std::isfinite(number)) break;
        out[read] = std::clamp(number, -limit, limit);
        at = end;
    }
    return read;
}

// A field of exactly `count` numbers into `into`; left as it is otherwise.
void readMoveField(const LevelEntity& entity, const char* key, float* into, int count) {
    const std::string* value = entityField(entity, key);
    // The numbers go to a scratch array first, so a value with too few of them cannot leave a
    // field half overwritten. Its size limits `count` to 4.
    double numbers[4];
    if (value == nullptr || readNumbers(*value, numbers, count, 1000.0) != count) return;
    for (int k = 0; k < count; ++k) into[k] = float(numbers[k]);
}

void readMoves(const LevelEntity& entity, const std::string& prefix, StageMoves& moves) {
    readMoveField(entity, (prefix + "scroll").c_str(), moves.scroll, 2);
    readMoveField(entity, (prefix + "scale").c_str(), moves.scale, 2);
    readMoveField(entity, (prefix + "rotate").c_str(), &moves.rotate, 1);
    readMoveField(entity, (prefix + "turb").c_str(), moves.turb, 3);
    readMoveField(entity, (prefix + "stretch").c_str(), moves.stretch, 4);
}

SurfaceStage readStage(const LevelEntity& entity) {
    SurfaceStage stage;
    if (const std::string* texture = entityField(entity, "texture")) stage.texture = *texture;
    readMoves(entity, "", stage.moves);
    if (const std::string* frames = entityField(entity, "frames")) {
        const char* at = frames->c_str();
        char* end = nullptr;
        const double rate = std::strtod(at, &end);
        // The value is a rate followed by names, as in "10 a b". Without a positive rate the names
        // are not read either.
        if (end != at && std::isfinite(rate) && rate > 0.0) {
            stage.frameRate = float(std::min(rate, 1000.0));
            std::string name;
            for (const char* c = end;; ++c) {
                // The terminating NUL closes a name just as a blank does, so the last name is
                // stored before the loop ends. Runs of blanks yield no empty names, and names past
                // mostStageFrames are dropped.
                if (*c == '\0' || *c == ' ' || *c == '\t') {
                    if (!name.empty() && stage.frames.size() < mostStageFrames) stage.frames.push_back(name);
                    name.clear();
                    if (*c == '\0') break;
                } else {
                    name += *c;
                }
            }
        }
        if (stage.frames.empty()) stage.frameRate = 0.0f;
    }
    if (const std::string* glow = entityField(entity, "glow")) stage.glow = *glow;
    readMoves(entity, "glow_", stage.glowMoves);
    if (const std::string* kind = entityField(entity, "glow_kind"))
        stage.glowKind = *kind == "lit" ? GlowKind::lit : *kind == "under" ? GlowKind::under : GlowKind::own;
    if (const std::string* reflects = entityField(entity, "glow_reflects")) stage.glowReflects = *reflects == "1";
    double brightness = 1.0;
    if (const std::string* value = entityField(entity, "glow_brightness"))
        if (readNumbers(*value, &brightness, 1, 4.0) == 1) stage.glowBrightness = float(std::max(brightness, 0.0));
    return stage;
}

// A fog entity; false when its effect, colour or distance is missing or
// out of range (a colour within 0..1, a distance within 1..65536).
bool readFog(const LevelEntity& entity, LevelFog& fog) {
    double numbers[4];
    const std::string* effect = entityField(entity, "effect");
    const std::string* colour = entityField(entity, "color");
    const std::string* distance = entityField(entity, "distance");
    if (effect == nullptr || colour == nullptr || distance == nullptr) return false;
    // The effect must be a whole number from 0 up. The cut at 1.0e9 keeps the cast to int32_t in
    // range.
    if (readNumbers(*effect, numbers, 1, 1.0e9) != 1 || numbers[0] < 0.0 || numbers[0] != std::floor(numbers[0]))
        return false;
    fog.effect = int32_t(numbers[0]);
    // An out-of-range colour or distance is pulled into range, not refused: a component of 255
    // becomes 1, a distance of 0 becomes 1.
    if (readNumbers(*colour, numbers, 3, 1.0) != 3) return false;
    fog.colour = glm::clamp(glm::vec3{float(numbers[0]), float(numbers[1]), float(numbers[2])}, 0.0f, 1.0f);
    if (readNumbers(*distance, numbers, 1, double(longestViewDistance)) != 1) return false;
    fog.distance = float(std::max(numbers[0], 1.0));
    const std::string* surface = entityField(entity, "surface");
    if (surface != nullptr && readNumbers(*surface, numbers, 4, 1.0e6) == 4) {
        const glm::vec3 normal{float(numbers[0]), float(numbers[1]), float(numbers[2])};
        const float length = glm::length(normal);
        // A normal of almost no length gives no direction and would make the division blow up; the
        // fog is then kept without a surface.
        if (length > 1.0e-3f) {
            fog.hasSurface = true;
            // Normal and offset are divided by the same length, which leaves the plane in place
            // and makes the dot product a true distance: 0 0 2 64 becomes 0 0 1 32.
            fog.surface = glm::vec4(normal / length, float(numbers[3]) / length);
        }
    }
    return true;
}

}  // namespace

LevelLook readLevelLook(const std::string& entityText) {
    LevelLook look;
    const std::vector<LevelEntity> entities = parseEntities(entityText);
    for (const LevelEntity& entity : entities) {
        const std::string* name = entityField(entity, "classname");
        if (name != nullptr && *name == "quendorax_stage" && look.stages.size() < mostSurfaceStages) {
            SurfaceStage stage = readStage(entity);
            if (!stage.texture.empty()) look.stages.push_back(std::move(stage));
        }
        LevelFog fog;
        // readFog may fill part of `fog` before it fails, so the struct is new for each entity and
        // stored only on success. The first fog of an effect wins.
        if (name != nullptr && *name == "quendorax_fog" && look.fogs.size() < mostLevelFogs && readFog(entity, fog) &&
            std::none_of(look.fogs.begin(), look.fogs.end(), [&](const LevelFog& f) { return f.effect == fog.effect; }))
            look.fogs.push_back(fog);
    }
    const LevelEntity* view = firstEntityOfClass(entities, "quendorax_view");
    // Stages and fogs are already collected here, so they count even on a level without a view
    // entity. Only the first view entity is used.
    if (view == nullptr) return look;
    if (const std::string* distance = entityField(*view, "distance")) {
        const double value = std::strtod(distance->c_str(), nullptr);
        if (std::isfinite(value) && value > double(viewFarPlane))
            look.viewDistance = float(std::min(value, double(longestViewDistance)));
    }
    if (const std::string* sky = entityField(*view, "sky"))
        if (skyBoxNameAllowed(*sky)) look.skyBox = *sky;
    if (const std::string* layer = entityField(*view, "sky_layer")) {
        double numbers[4];
        // Scroll comes first, then scale: "0 0 3 3" stands still at a scale of 3 both ways.
        if (readNumbers(*layer, numbers, 4, 100.0) == 4) {
            look.skyLayer = true;
            for (int k = 0; k < 2; ++k) look.skyScroll[k] = float(numbers[k]), look.skyScale[k] = float(numbers[2 + k]);
        }
    }
    const std::string* glow = entityField(*view, "sky_glow");
    const std::string* glowLayer = entityField(*view, "sky_glow_layer");
    double numbers[4];
    if (look.skyLayer && glow != nullptr && !glow->empty() && glowLayer != nullptr &&
        readNumbers(*glowLayer, numbers, 4, 100.0) == 4) {
        look.skyGlow = *glow;
        for (int k = 0; k < 2; ++k) look.skyGlowScroll[k] = float(numbers[k]), look.skyGlowScale[k] = float(numbers[2 + k]);
    }
    return look;
}

glm::mat4 projectionOf(const LevelLook& look) {
    // An untouched distance is a copy of viewFarPlane, so the exact comparison holds and the
    // game's own matrix is returned bit for bit.
    if (look.viewDistance == viewFarPlane) return projectionMatrix;
    return projectionTo(look.viewDistance);
}

float hazeScaleOf(const LevelLook& look) { return viewFarPlane / look.viewDistance; }

SurfaceMove stageMoveAt(const StageMoves& moves, double seconds) {
    constexpr double pi = 3.14159265358979323846;
    // A 2x3 matrix as rows (a b c / d e f), built by multiplying on the left.
    double a = moves.scale[0], b = 0.0, c = 0.0, d = 0.0, e = moves.scale[1], f = 0.0;
    auto about = [&](double p, double q, double r, double t) {  // (p q / r t) about the middle
        // All six new values are worked out before any is stored, because each needs the old ones.
        // Taking 0.5 off the offsets and adding it back keeps the point (0.5, 0.5) fixed.
        const double na = p * a + q * d, nb = p * b + q * e, nc = p * (c - 0.5) + q * (f - 0.5) + 0.5;
        const double nd = r * a + t * d, ne = r * b + t * e, nf = r * (c - 0.5) + t * (f - 0.5) + 0.5;
        a = na, b = nb, c = nc, d = nd, e = ne, f = nf;
    };
    if (moves.rotate != 0.0f) {
        const double turns = double(moves.rotate) * seconds / 360.0;
        // Only the fraction of a turn is used: 90 degrees a second at 5 seconds is 1.25 turns, so
        // a quarter turn.
        const double angle = -2.0 * pi * (turns - std::floor(turns));
        about(std::cos(angle), -std::sin(angle), std::sin(angle), std::cos(angle));
    }
    if (moves.stretch[1] != 0.0f || moves.stretch[0] != 1.0f) {
        const double cycles = double(moves.stretch[2]) + double(moves.stretch[3]) * seconds;
        const double amount = double(moves.stretch[0]) + double(moves.stretch[1]) * std::sin(2.0 * pi * (cycles - std::floor(cycles)));
        // Coordinates are divided by the amount, so 1.2 makes the picture look 1.2 times larger.
        // Near zero the factor is held at 1000 to stay finite.
        const double inverse = std::abs(amount) < 1e-3 ? 1000.0 : 1.0 / amount;
        about(inverse, 0.0, 0.0, inverse);
    }
    const double s = double(moves.scroll[0]) * seconds, t = double(moves.scroll[1]) * seconds;
    // floor also wraps backward scrolling into 0..1: -0.25 becomes 0.75, the same place on a
    // repeating picture.
    c += s - std::floor(s);
    f += t - std::floor(t);
    SurfaceMove move;
    const double m[6] = {a, b, c, d, e, f};
    for (int k = 0; k < 6; ++k) move.m[k] = float(m[k]);
    if (moves.turb[0] != 0.0f) {
        const double cycles = double(moves.turb[1]) + double(moves.turb[2]) * seconds;
        move.turb[0] = moves.turb[0];
        move.turb[1] = float(2.0 * pi * (cycles - std::floor(cycles)));
        // One wave over 1024 units of the level.
        move.turb[2] = float(2.0 * pi / 1024.0);
    }
    return move;
}

size_t stageFrameAt(const SurfaceStage& stage, double seconds) {
    // The negated comparisons also catch NaN, which would otherwise reach the cast below.
    if (stage.frames.empty() || !(stage.frameRate > 0.0f) || !(seconds >= 0.0)) return 0;
    const double frame = std::floor(double(stage.frameRate) * seconds);
    // The remainder is taken as a double, before the cast, so a long time cannot overflow it. At
    // 10 frames a second with 3 frames, 0.75 seconds gives frame 7, shown as 1.
    return size_t(std::fmod(frame, double(stage.frames.size())));
}

// Tests for change over time only: a fixed scale, or a stretch with no cycles a second, counts as
// still although stageMoveAt still returns a transform for it. Turbulence counts as moving
// whenever its amplitude is not zero.
bool stageStandsStill(const StageMoves& moves) {
    return moves.scroll[0] == 0.0f && moves.scroll[1] == 0.0f && moves.rotate == 0.0f && moves.turb[0] == 0.0f &&
           (moves.stretch[1] == 0.0f || moves.stretch[3] == 0.0f);
}
