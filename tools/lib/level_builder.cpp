#include "tools/lib/level_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>
#include <utility>

namespace {

constexpr int pageSize = 128;
// A light of intensity L reaches L * lightReach units; what reaches a surface
// is split into a direct part (angle and shadow) and a bounced part (neither).
constexpr float lightReach = 1.8f;
constexpr float directShare = 1.0f;
constexpr float bounceShare = 0.1f;

// A solid as the intersection of half-spaces (normal, distance), with bounds.
struct ConvexSolid {
    std::vector<glm::vec4> planes;
    glm::vec3 mins{0.0f};
    glm::vec3 maxs{0.0f};
    int texture = 0;
    bool castsShadow = true;
};

// A face waiting for its lightmap place: a convex polygon in drawing order.
struct PendingFace {
    std::vector<glm::vec3> polygon;
    glm::vec3 normal{0.0f};
    int texture = 0;
    int type = faceTypePolygon;
    glm::vec3 origin{0.0f};  // world point of lightmap texel (0, 0)
    glm::vec3 axisU{0.0f}, axisV{0.0f};
    float stepU = 1.0f, stepV = 1.0f;
    int lmWidth = 2, lmHeight = 2;
    int page = 0, lmX = 0, lmY = 0;
    // The picture's axes, one repeat per span; world-aligned unless a prism wraps it.
    glm::vec3 texU{0.0f}, texV{0.0f};
    float texOffsetU = 0.0f;
    bool fullBright = false;
    glm::vec3 glowColor{1.0f};
};

// Six half-spaces of an axis-aligned box.
ConvexSolid boxSolid(const SolidBox& b) {
    ConvexSolid s;
    for (int a = 0; a < 3; ++a) {
        glm::vec4 pos(0.0f), neg(0.0f);
        pos[a] = 1.0f;
        pos.w = b.maxs[a];
        neg[a] = -1.0f;
        neg.w = -b.mins[a];
        s.planes.push_back(pos);
        s.planes.push_back(neg);
    }
    s.mins = b.mins;
    s.maxs = b.maxs;
    s.texture = b.sideTexture;
    s.castsShadow = !b.glow;
    return s;
}

// The outward-facing side polygons of a prism, caps first.
std::vector<std::vector<glm::vec3>> prismSides(const SolidPrism& p) {
    std::vector<std::vector<glm::vec3>> sides;
    std::vector<glm::vec3> top;
    for (const glm::vec3& c : p.cap) top.push_back(c + p.sweep);
    sides.push_back(p.cap);
    sides.push_back(top);
    size_t n = p.cap.size();
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        sides.push_back({p.cap[i], p.cap[j], top[j], top[i]});
    }
    return sides;
}

glm::vec3 centroidOf(const std::vector<glm::vec3>& points) {
    glm::vec3 c(0.0f);
    for (const glm::vec3& p : points) c += p;
    return c / static_cast<float>(points.size());
}

// The sum of a convex polygon's fan cross products: its normal, twice its area long.
glm::vec3 areaNormal(const std::vector<glm::vec3>& poly) {
    glm::vec3 n(0.0f);
    for (size_t i = 1; i + 1 < poly.size(); ++i) n += glm::cross(poly[i] - poly[0], poly[i + 1] - poly[0]);
    return n;
}

// Unit normal of a convex polygon, turned to point away from `inside`.
glm::vec3 outwardNormal(const std::vector<glm::vec3>& poly, const glm::vec3& inside) {
    glm::vec3 n = glm::normalize(areaNormal(poly));
    if (glm::dot(n, centroidOf(poly) - inside) < 0) n = -n;
    return n;
}

// Orders a convex polygon clockwise as seen from the side its normal faces,
// the winding of the format's own files.
std::vector<glm::vec3> clockwise(std::vector<glm::vec3> poly, const glm::vec3& normal) {
    if (glm::dot(areaNormal(poly), normal) > 0) std::reverse(poly.begin(), poly.end());
    return poly;
}

// Every corner of a prism: the cap, then the cap moved by the sweep.
std::vector<glm::vec3> prismCorners(const SolidPrism& p) {
    std::vector<glm::vec3> all = p.cap;
    for (const glm::vec3& c : p.cap) all.push_back(c + p.sweep);
    return all;
}

// A side polygon with the normal that points out of its solid.
struct OutwardSide {
    std::vector<glm::vec3> polygon;
    glm::vec3 normal;
};

// The sides of a prism, caps first, each turned away from the prism's centre.
std::vector<OutwardSide> outwardPrismSides(const SolidPrism& p) {
    const glm::vec3 inside = centroidOf(prismCorners(p));
    std::vector<OutwardSide> sides;
    for (auto& side : prismSides(p)) {
        const glm::vec3 n = outwardNormal(side, inside);
        sides.push_back({std::move(side), n});
    }
    return sides;
}

ConvexSolid prismSolid(const SolidPrism& p) {
    ConvexSolid s;
    const std::vector<glm::vec3> all = prismCorners(p);
    for (const OutwardSide& side : outwardPrismSides(p))
        s.planes.push_back(glm::vec4(side.normal, glm::dot(side.normal, side.polygon[0])));
    s.mins = s.maxs = all[0];
    for (const glm::vec3& v : all) {
        s.mins = glm::min(s.mins, v);
        s.maxs = glm::max(s.maxs, v);
    }
    s.texture = p.texture;
    return s;
}

std::vector<ConvexSolid> allSolids(const LevelDescription& level) {
    std::vector<ConvexSolid> solids;
    for (const SolidBox& b : level.boxes) solids.push_back(boxSolid(b));
    for (const SolidPrism& p : level.prisms) solids.push_back(prismSolid(p));
    return solids;
}

// Strictly inside (by more than a hair), so touching surfaces do not count.
bool insideSolid(const ConvexSolid& s, const glm::vec3& p) {
    for (const glm::vec4& pl : s.planes)
        if (glm::dot(glm::vec3(pl), p) - pl.w > -0.01f) return false;
    return true;
}

bool insideBox(const SolidBox& b, const glm::vec3& p) {
    return p.x >= b.mins.x && p.x <= b.maxs.x && p.y >= b.mins.y && p.y <= b.maxs.y &&
           p.z >= b.mins.z && p.z <= b.maxs.z;
}

// A face is worth keeping when some of it looks into open space.
bool faceVisible(const std::vector<ConvexSolid>& solids, const LevelDescription& level,
                 const std::vector<glm::vec3>& poly, const glm::vec3& normal) {
    glm::vec3 c = centroidOf(poly);
    std::vector<glm::vec3> samples;
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            // Bilinear spread over a quad; triangles and polygons use fans.
            if (poly.size() == 4) {
                float u = 0.02f + 0.96f * i / 4.0f, v = 0.02f + 0.96f * j / 4.0f;
                glm::vec3 a = glm::mix(poly[0], poly[1], u), b = glm::mix(poly[3], poly[2], u);
                samples.push_back(glm::mix(a, b, v));
            }
        }
    for (size_t k = 0; k < poly.size(); ++k) {
        samples.push_back(glm::mix(c, poly[k], 0.95f));
        samples.push_back(glm::mix(c, (poly[k] + poly[(k + 1) % poly.size()]) * 0.5f, 0.95f));
    }
    samples.push_back(c);
    for (const glm::vec3& s : samples) {
        glm::vec3 p = s + normal * 1.0f;
        bool open = false;
        for (const SolidBox& r : level.rooms) open = open || insideBox(r, p);
        if (!open) continue;
        bool covered = false;
        for (const ConvexSolid& solid : solids) covered = covered || insideSolid(solid, p);
        if (!covered) return true;
    }
    return false;
}

// World axes a face's texture and lightmap run along, picked by the normal.
void faceAxes(const glm::vec3& n, glm::vec3& u, glm::vec3& v) {
    glm::vec3 a = glm::abs(n);
    if (a.z >= a.x && a.z >= a.y) {
        u = glm::vec3(1, 0, 0);
        v = glm::vec3(0, -1, 0);
    } else if (a.x >= a.y) {
        u = glm::vec3(0, n.x > 0 ? 1.0f : -1.0f, 0);
        v = glm::vec3(0, 0, -1);
    } else {
        u = glm::vec3(n.y > 0 ? -1.0f : 1.0f, 0, 0);
        v = glm::vec3(0, 0, -1);
    }
}

// Prepares a face's lightmap frame: in-plane axes, texel grid and size.
PendingFace pendingFace(const std::vector<glm::vec3>& polygon, const glm::vec3& normal, int texture,
                        int type, const LevelDescription& level) {
    PendingFace f;
    f.polygon = clockwise(polygon, normal);
    f.normal = normal;
    f.texture = texture;
    f.type = type;
    glm::vec3 u, v;
    faceAxes(normal, u, v);
    f.texU = u;
    f.texV = v;
    f.axisU = glm::normalize(u - normal * glm::dot(normal, u));
    f.axisV = glm::normalize(glm::cross(normal, f.axisU));
    if (glm::dot(f.axisV, v) < 0) f.axisV = -f.axisV;
    float minU = 1e30f, maxU = -1e30f, minV = 1e30f, maxV = -1e30f;
    for (const glm::vec3& p : f.polygon) {
        float pu = glm::dot(p, f.axisU), pv = glm::dot(p, f.axisV);
        minU = std::min(minU, pu);
        maxU = std::max(maxU, pu);
        minV = std::min(minV, pv);
        maxV = std::max(maxV, pv);
    }
    float planeD = glm::dot(normal, f.polygon[0]);
    f.origin = f.axisU * minU + f.axisV * minV + normal * planeD;
    auto texels = [&](float extent) {
        int n = static_cast<int>(std::ceil(extent / level.luxelSize - 0.001f)) + 1;
        return std::clamp(n, 2, level.lightmapLimit);
    };
    f.lmWidth = texels(maxU - minU);
    f.lmHeight = texels(maxV - minV);
    f.stepU = std::max(maxU - minU, 0.01f) / (f.lmWidth - 1);
    f.stepV = std::max(maxV - minV, 0.01f) / (f.lmHeight - 1);
    return f;
}

// Shelf packing into 128 x 128 pages, tallest first so rows stay full.
int packLightmaps(std::vector<PendingFace*> faces) {
    std::stable_sort(faces.begin(), faces.end(), [](const PendingFace* a, const PendingFace* b) {
        return a->lmHeight > b->lmHeight;
    });
    int page = 0, x = 0, y = 0, rowHeight = 0;
    bool any = false;
    for (PendingFace* f : faces) {
        any = true;
        if (x + f->lmWidth > pageSize) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        if (y + f->lmHeight > pageSize) {
            ++page;
            x = y = rowHeight = 0;
        }
        f->page = page;
        f->lmX = x;
        f->lmY = y;
        x += f->lmWidth;
        rowHeight = std::max(rowHeight, f->lmHeight);
    }
    return any ? page + 1 : 0;
}

uint8_t lightByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// The texture coordinate of a point along the face's picture axes, one repeat per `span`.
void textureCoord(const PendingFace& f, const glm::vec3& p, float span, float out[2]) {
    out[0] = (glm::dot(p, f.texU) + f.texOffsetU) / span;
    out[1] = glm::dot(p, f.texV) / span;
}

// Index of a plane in the plane list; planes come in pairs (p, -p).
int planeIndex(std::vector<DiskPlane>& planes, std::map<std::tuple<int, int, int, int>, int>& known,
               const glm::vec3& n, float d) {
    auto key = std::make_tuple(static_cast<int>(std::lround(n.x * 10000)), static_cast<int>(std::lround(n.y * 10000)),
                               static_cast<int>(std::lround(n.z * 10000)), static_cast<int>(std::lround(d * 100)));
    auto it = known.find(key);
    if (it != known.end()) return it->second;
    int index = static_cast<int>(planes.size());
    planes.push_back({{n.x, n.y, n.z}, d});
    planes.push_back({{-n.x, -n.y, -n.z}, -d});
    known[key] = index;
    known[std::make_tuple(-std::get<0>(key), -std::get<1>(key), -std::get<2>(key), -std::get<3>(key))] = index + 1;
    return index;
}

// Point on the quadratic Bezier patch at (s, t) in 0..1.
glm::vec3 patchPoint(const CurvedPatch& p, float s, float t) {
    float bs[3] = {(1 - s) * (1 - s), 2 * s * (1 - s), s * s};
    float bt[3] = {(1 - t) * (1 - t), 2 * t * (1 - t), t * t};
    glm::vec3 r(0.0f);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) r += p.control[row * 3 + col] * (bt[row] * bs[col]);
    return r;
}

// Surface normal of the patch at (s, t), from the two tangents.
glm::vec3 patchNormal(const CurvedPatch& p, float s, float t) {
    const float e = 0.01f;
    glm::vec3 ds = patchPoint(p, std::min(s + e, 1.0f), t) - patchPoint(p, std::max(s - e, 0.0f), t);
    glm::vec3 dt = patchPoint(p, s, std::min(t + e, 1.0f)) - patchPoint(p, s, std::max(t - e, 0.0f));
    glm::vec3 n = glm::cross(dt, ds);
    float len = glm::length(n);
    return len > 0 ? n / len : glm::vec3(0, 0, 1);
}

// Face indices and brush indices overlapping a box, for one leaf.
struct TreeInput {
    std::vector<glm::vec3> faceMins, faceMaxs;
    std::vector<glm::vec3> brushMins, brushMaxs;
};

bool boundsOverlap(const glm::vec3& amin, const glm::vec3& amax, const glm::vec3& bmin, const glm::vec3& bmax) {
    return amin.x <= bmax.x && amax.x >= bmin.x && amin.y <= bmax.y && amax.y >= bmin.y &&
           amin.z <= bmax.z && amax.z >= bmin.z;
}

// Splits the bounds in half along the longest side down to `depth`; returns
// the child reference (node index, or -(leaf + 1)).
int buildTree(BspFileRecords& file, std::vector<DiskPlane>& planes,
              std::map<std::tuple<int, int, int, int>, int>& known, const TreeInput& in,
              const glm::vec3& mins, const glm::vec3& maxs, int depth) {
    if (depth == 0) {
        DiskLeaf leaf{};
        leaf.cluster = 0;
        leaf.area = 0;
        for (int a = 0; a < 3; ++a) {
            leaf.mins[a] = static_cast<int32_t>(std::floor(mins[a]));
            leaf.maxs[a] = static_cast<int32_t>(std::ceil(maxs[a]));
        }
        leaf.firstLeafFace = static_cast<int32_t>(file.leafFaces.size());
        for (size_t i = 0; i < in.faceMins.size(); ++i)
            if (boundsOverlap(in.faceMins[i], in.faceMaxs[i], mins, maxs))
                file.leafFaces.push_back(static_cast<int32_t>(i));
        leaf.leafFaceCount = static_cast<int32_t>(file.leafFaces.size()) - leaf.firstLeafFace;
        leaf.firstLeafBrush = static_cast<int32_t>(file.leafBrushes.size());
        for (size_t i = 0; i < in.brushMins.size(); ++i)
            if (boundsOverlap(in.brushMins[i], in.brushMaxs[i], mins, maxs))
                file.leafBrushes.push_back(static_cast<int32_t>(i));
        leaf.leafBrushCount = static_cast<int32_t>(file.leafBrushes.size()) - leaf.firstLeafBrush;
        file.leafs.push_back(leaf);
        return -static_cast<int>(file.leafs.size());
    }
    glm::vec3 size = maxs - mins;
    int axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
    float split = std::floor((mins[axis] + maxs[axis]) * 0.5f);
    glm::vec3 n(0.0f);
    n[axis] = 1.0f;
    int nodeIndex = static_cast<int>(file.nodes.size());
    file.nodes.push_back(DiskNode{});
    DiskNode node{};
    node.plane = planeIndex(planes, known, n, split);
    glm::vec3 frontMins = mins, backMaxs = maxs;
    frontMins[axis] = split;
    backMaxs[axis] = split;
    node.children[0] = buildTree(file, planes, known, in, frontMins, maxs, depth - 1);
    node.children[1] = buildTree(file, planes, known, in, mins, backMaxs, depth - 1);
    for (int a = 0; a < 3; ++a) {
        node.mins[a] = static_cast<int32_t>(std::floor(mins[a]));
        node.maxs[a] = static_cast<int32_t>(std::ceil(maxs[a]));
    }
    file.nodes[nodeIndex] = node;
    return nodeIndex;
}

float textureSpan(const LevelDescription& level, int texture) {
    if (texture >= 0 && texture < static_cast<int>(level.textureSpans.size())) return level.textureSpans[texture];
    return 256.0f;
}

// The segment test against solids prepared once by the caller.
bool blockedBySolids(const std::vector<ConvexSolid>& solids, const glm::vec3& a, const glm::vec3& b) {
    glm::vec3 segMin = glm::min(a, b), segMax = glm::max(a, b);
    glm::vec3 d = b - a;
    float length = glm::length(d);
    for (const ConvexSolid& s : solids) {
        if (!s.castsShadow || !boundsOverlap(segMin, segMax, s.mins, s.maxs)) continue;
        float t0 = 0.0f, t1 = 1.0f;
        bool miss = false;
        for (const glm::vec4& pl : s.planes) {
            glm::vec3 n(pl);
            float start = glm::dot(n, a) - (pl.w - 0.05f);
            float along = glm::dot(n, d);
            if (std::fabs(along) < 1e-9f) {
                if (start >= 0) { miss = true; break; }
                continue;
            }
            float t = -start / along;
            if (along < 0) t0 = std::max(t0, t);
            else t1 = std::min(t1, t);
            if (t0 >= t1) { miss = true; break; }
        }
        if (!miss && (t1 - t0) * length > 0.1f) return true;
    }
    return false;
}

// The light at a point, with the solids prepared once by the caller.
glm::vec3 lightWithSolids(const LevelDescription& level, const std::vector<ConvexSolid>& solids,
                          const glm::vec3& point, const glm::vec3& normal) {
    glm::vec3 sum = level.ambient;
    glm::vec3 start = point + normal * 0.5f;
    for (const PointLight& light : level.lights) {
        glm::vec3 toLight = light.origin - start;
        float dist = glm::length(toLight);
        float reach = light.intensity * lightReach;
        if (dist >= reach || dist < 1e-3f) continue;
        float atten = 1.0f - dist / reach;
        atten *= atten;
        // A little light reaches everything in range, as if bounced.
        sum += light.color * (bounceShare * atten);
        float facing = glm::dot(normal, toLight / dist);
        if (facing <= 0) continue;
        if (blockedBySolids(solids, start, light.origin)) continue;
        sum += light.color * (facing * atten * directShare);
    }
    return sum;
}

}  // namespace

bool segmentBlocked(const LevelDescription& level, const glm::vec3& a, const glm::vec3& b) {
    return blockedBySolids(allSolids(level), a, b);
}

glm::vec3 lightAt(const LevelDescription& level, const glm::vec3& point, const glm::vec3& normal) {
    return lightWithSolids(level, allSolids(level), point, normal);
}

std::string levelEntities(const LevelDescription& level) {
    char line[256];
    std::string text = "{\n\"classname\" \"worldspawn\"\n";
    if (!level.title.empty()) text += "\"message\" \"" + level.title + "\"\n";
    std::snprintf(line, sizeof line, "\"_color\" \"%.2f %.2f %.2f\"\n", level.ambient.x, level.ambient.y,
                  level.ambient.z);
    text += line;
    text += "}\n";
    std::snprintf(line, sizeof line, "{\n\"classname\" \"info_player_deathmatch\"\n\"origin\" \"%d %d %d\"\n\"angle\" \"0\"\n}\n",
                  level.playerStart[0], level.playerStart[1], level.playerStart[2]);
    text += line;
    for (const PointLight& l : level.lights) {
        std::snprintf(line, sizeof line,
                      "{\n\"classname\" \"light\"\n\"origin\" \"%d %d %d\"\n\"light\" \"%d\"\n\"_color\" \"%.2f %.2f %.2f\"\n}\n",
                      static_cast<int>(std::lround(l.origin.x)), static_cast<int>(std::lround(l.origin.y)),
                      static_cast<int>(std::lround(l.origin.z)), static_cast<int>(std::lround(l.intensity)),
                      l.color.x, l.color.y, l.color.z);
        text += line;
    }
    return text;
}

namespace {

// Planes written so far, each with its flipped twin, found again by value.
struct PlaneTable {
    std::vector<DiskPlane> planes;
    std::map<std::tuple<int, int, int, int>, int> known;
};

// Box sides cut into tiles and prism sides whole, each kept only where it looks into a room.
std::vector<PendingFace> solidFaces(const LevelDescription& level, const std::vector<ConvexSolid>& solids) {
    std::vector<PendingFace> pending;
    for (const SolidBox& b : level.boxes) {
        for (int axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side) {
                glm::vec3 n(0.0f);
                n[axis] = side ? 1.0f : -1.0f;
                int ua = (axis + 1) % 3, va = (axis + 2) % 3;
                int texture = axis == 2 ? (side ? b.topTexture : b.bottomTexture) : b.sideTexture;
                float fixed = side ? b.maxs[axis] : b.mins[axis];
                float lu = b.maxs[ua] - b.mins[ua], lv = b.maxs[va] - b.mins[va];
                int nu = std::max(1, static_cast<int>(std::ceil(lu / level.tileSize - 0.001f)));
                int nv = std::max(1, static_cast<int>(std::ceil(lv / level.tileSize - 0.001f)));
                for (int i = 0; i < nu; ++i)
                    for (int j = 0; j < nv; ++j) {
                        float u0 = b.mins[ua] + lu * i / nu, u1 = b.mins[ua] + lu * (i + 1) / nu;
                        float v0 = b.mins[va] + lv * j / nv, v1 = b.mins[va] + lv * (j + 1) / nv;
                        auto corner = [&](float u, float v) {
                            glm::vec3 p(0.0f);
                            p[axis] = fixed;
                            p[ua] = u;
                            p[va] = v;
                            return p;
                        };
                        std::vector<glm::vec3> poly = {corner(u0, v0), corner(u1, v0), corner(u1, v1), corner(u0, v1)};
                        if (!faceVisible(solids, level, poly, n)) continue;
                        pending.push_back(pendingFace(poly, n, texture, faceTypePolygon, level));
                        pending.back().fullBright = b.glow;
                        pending.back().glowColor = b.glowColor;
                    }
            }
    }
    for (const SolidPrism& p : level.prisms) {
        // The picture runs round an upright prism along its perimeter, so
        // every side shows it at its own size and the joints meet.
        const bool upright = std::fabs(p.sweep.x) < 1e-3f && std::fabs(p.sweep.y) < 1e-3f;
        float around = 0.0f;
        const std::vector<OutwardSide> sides = outwardPrismSides(p);
        for (size_t k = 0; k < sides.size(); ++k) {
            const OutwardSide& side = sides[k];
            // The two caps come first; side k >= 2 runs from cap corner k - 2 to the next.
            const bool wall = upright && k >= 2;
            glm::vec3 from(0.0f), edge(0.0f);
            if (wall) {
                from = p.cap[k - 2];
                edge = p.cap[(k - 1) % p.cap.size()] - from;
            }
            if (faceVisible(solids, level, side.polygon, side.normal)) {
                pending.push_back(pendingFace(side.polygon, side.normal, p.texture, faceTypeMesh, level));
                if (wall) {
                    PendingFace& f = pending.back();
                    // Clockwise seen from outside, as the walls' world axes run.
                    f.texU = glm::normalize(edge);
                    if (glm::dot(glm::cross(side.normal, f.texU), glm::vec3(0, 0, 1)) < 0) f.texU = -f.texU;
                    f.texOffsetU = glm::dot(f.texU, edge) > 0 ? around - glm::dot(from, f.texU)
                                                                : -around - glm::dot(from, f.texU);
                }
            }
            if (wall) around += glm::length(edge);
        }
    }
    return pending;
}

// Patches get a 9 x 9 lightmap block, packed together with the planar faces.
std::vector<PendingFace> patchFrames(const LevelDescription& level) {
    std::vector<PendingFace> frames;
    for (const CurvedPatch& patch : level.patches) {
        PendingFace f;
        f.type = faceTypePatch;
        f.texture = patch.texture;
        f.lmWidth = f.lmHeight = 9;
        frames.push_back(f);
    }
    return frames;
}

// Places every face's block on a page and makes room for the pages (at least one).
void packAllLightmaps(BspFileRecords& file, std::vector<PendingFace>& pending, std::vector<PendingFace>& patches) {
    std::vector<PendingFace*> packOrder;
    for (PendingFace& f : pending) packOrder.push_back(&f);
    for (PendingFace& f : patches) packOrder.push_back(&f);
    int pages = packLightmaps(packOrder);
    file.lightmaps.assign(static_cast<size_t>(std::max(pages, 1)) * bspLightmapBytes, 0);
}

// One lightmap texel, written as bytes.
void putTexel(BspFileRecords& file, int page, int x, int y, const glm::vec3& light) {
    size_t at = static_cast<size_t>(page) * bspLightmapBytes + (static_cast<size_t>(y) * pageSize + x) * 3;
    file.lightmaps[at] = lightByte(light.x);
    file.lightmaps[at + 1] = lightByte(light.y);
    file.lightmaps[at + 2] = lightByte(light.z);
}

// The vertex colour bytes for drawing without lightmaps: 128 is neutral.
void putVertexLight(BspVertex& v, const glm::vec3& light) {
    v.color[0] = lightByte(light.x);
    v.color[1] = lightByte(light.y);
    v.color[2] = lightByte(light.z);
    v.color[3] = 255;
}

// A face record pointing at the next vertices and mesh vertices and at its lightmap block.
BspFace faceRecord(const BspFileRecords& file, const PendingFace& f) {
    BspFace face{};
    face.texture = f.texture;
    face.effect = -1;
    face.type = f.type;
    face.firstVertex = static_cast<int32_t>(file.vertices.size());
    face.firstMeshVert = static_cast<int32_t>(file.meshVerts.size());
    face.lightmap = f.page;
    face.lightmapStart[0] = f.lmX;
    face.lightmapStart[1] = f.lmY;
    face.lightmapSize[0] = f.lmWidth;
    face.lightmapSize[1] = f.lmHeight;
    return face;
}

// Bakes each planar face's lightmap and writes the face, its vertices and its fan of triangles.
void emitPlanarFaces(BspFileRecords& file, const LevelDescription& level, const std::vector<ConvexSolid>& solids,
                     const std::vector<PendingFace>& pending) {
    for (const PendingFace& f : pending) {
        for (int j = 0; j < f.lmHeight; ++j)
            for (int i = 0; i < f.lmWidth; ++i) {
                glm::vec3 p = f.origin + f.axisU * (i * f.stepU) + f.axisV * (j * f.stepV);
                putTexel(file, f.page, f.lmX + i, f.lmY + j,
                         f.fullBright ? f.glowColor : lightWithSolids(level, solids, p, f.normal));
            }
        BspFace face = faceRecord(file, f);
        face.numVertices = static_cast<int32_t>(f.polygon.size());
        for (int a = 0; a < 3; ++a) {
            face.lightmapOrigin[a] = f.origin[a];
            face.lightmapVecs[0][a] = f.axisU[a];
            face.lightmapVecs[1][a] = f.axisV[a];
            face.normal[a] = f.normal[a];
        }
        glm::vec3 centre = centroidOf(f.polygon);
        for (const glm::vec3& p : f.polygon) {
            BspVertex v{};
            for (int a = 0; a < 3; ++a) {
                v.position[a] = p[a];
                v.normal[a] = f.normal[a];
            }
            textureCoord(f, p, textureSpan(level, f.texture), v.texCoord);
            float du = glm::dot(p - f.origin, f.axisU) / f.stepU;
            float dv = glm::dot(p - f.origin, f.axisV) / f.stepV;
            v.lightmapCoord[0] = (f.lmX + 0.5f + du) / pageSize;
            v.lightmapCoord[1] = (f.lmY + 0.5f + dv) / pageSize;
            // Sampled a little inside the corner, so a corner in a wall's shadow line is not black.
            putVertexLight(v, f.fullBright ? f.glowColor
                                           : lightWithSolids(level, solids,
                                                             glm::mix(p, centre, std::min(1.0f, 2.0f / glm::length(p - centre))),
                                                             f.normal));
            file.vertices.push_back(v);
        }
        for (size_t k = 1; k + 1 < f.polygon.size(); ++k) {
            file.meshVerts.push_back(0);
            file.meshVerts.push_back(static_cast<int32_t>(k));
            file.meshVerts.push_back(static_cast<int32_t>(k + 1));
        }
        face.numMeshVerts = static_cast<int32_t>(file.meshVerts.size()) - face.firstMeshVert;
        file.faces.push_back(face);
    }
}

// Patches: nine control vertices, a lightmap baked over the curved surface.
void emitPatches(BspFileRecords& file, const LevelDescription& level, const std::vector<ConvexSolid>& solids,
                 const std::vector<PendingFace>& frames) {
    for (size_t i = 0; i < level.patches.size(); ++i) {
        const CurvedPatch& patch = level.patches[i];
        const PendingFace& f = frames[i];
        for (int j = 0; j < f.lmHeight; ++j)
            for (int k = 0; k < f.lmWidth; ++k) {
                float s = k / float(f.lmWidth - 1), t = j / float(f.lmHeight - 1);
                putTexel(file, f.page, f.lmX + k, f.lmY + j,
                         lightWithSolids(level, solids, patchPoint(patch, s, t), patchNormal(patch, s, t)));
            }
        BspFace face = faceRecord(file, f);
        face.numVertices = 9;
        face.numMeshVerts = 0;
        glm::vec3 mid = patchNormal(patch, 0.5f, 0.5f);
        for (int a = 0; a < 3; ++a) face.normal[a] = mid[a];
        face.patchSize[0] = 3;
        face.patchSize[1] = 3;
        float span = textureSpan(level, patch.texture);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                BspVertex v{};
                glm::vec3 p = patch.control[row * 3 + col];
                glm::vec3 n = patchNormal(patch, col * 0.5f, row * 0.5f);
                for (int a = 0; a < 3; ++a) {
                    v.position[a] = p[a];
                    v.normal[a] = n[a];
                }
                v.texCoord[0] = col * 0.5f * 2.0f;
                v.texCoord[1] = row * 0.5f * 256.0f / span;
                v.lightmapCoord[0] = (f.lmX + 0.5f + col * 0.5f * (f.lmWidth - 1)) / pageSize;
                v.lightmapCoord[1] = (f.lmY + 0.5f + row * 0.5f * (f.lmHeight - 1)) / pageSize;
                putVertexLight(v, lightWithSolids(level, solids, patchPoint(patch, col * 0.5f, row * 0.5f), n));
                file.vertices.push_back(v);
            }
        file.faces.push_back(face);
    }
}

// Billboards: the format keeps only the origin, colour and facing.
void emitBillboards(BspFileRecords& file, const LevelDescription& level) {
    for (const Billboard& b : level.billboards) {
        BspFace face{};
        face.texture = b.texture;
        face.effect = -1;
        face.type = faceTypeBillboard;
        face.firstVertex = static_cast<int32_t>(file.vertices.size());
        face.firstMeshVert = static_cast<int32_t>(file.meshVerts.size());
        face.lightmap = -1;
        for (int a = 0; a < 3; ++a) {
            face.lightmapOrigin[a] = b.origin[a];
            face.lightmapVecs[0][a] = b.color[a];
        }
        face.normal[2] = -1.0f;
        file.faces.push_back(face);
    }
}

// One brush over a solid's half-spaces, its bounds noted for the leaves.
void emitBrush(BspFileRecords& file, PlaneTable& planes, TreeInput& tree, const ConvexSolid& s) {
    DiskBrush brush{static_cast<int32_t>(file.brushSides.size()), static_cast<int32_t>(s.planes.size()), s.texture};
    for (const glm::vec4& pl : s.planes)
        file.brushSides.push_back({planeIndex(planes.planes, planes.known, glm::vec3(pl), pl.w), s.texture});
    file.brushes.push_back(brush);
    tree.brushMins.push_back(s.mins);
    tree.brushMaxs.push_back(s.maxs);
}

// Brushes: one per solid, then the fog volumes, each named by an effect.
void emitBrushes(BspFileRecords& file, const LevelDescription& level, const std::vector<ConvexSolid>& solids,
                 PlaneTable& planes, TreeInput& tree) {
    for (const ConvexSolid& s : solids) emitBrush(file, planes, tree, s);
    for (const FogVolume& fog : level.fogs) {
        SolidBox box;
        box.mins = fog.mins;
        box.maxs = fog.maxs;
        box.sideTexture = fog.texture;
        DiskEffect effect{};
        copyField(level.textures[fog.texture].name, effect.name);
        effect.brush = static_cast<int32_t>(file.brushes.size());
        effect.visibleSide = 5;
        file.effects.push_back(effect);
        emitBrush(file, planes, tree, boxSolid(box));
    }
}

// The world model spans every solid and holds every face and brush.
void emitWorldModel(BspFileRecords& file, const std::vector<ConvexSolid>& solids, glm::vec3& worldMin,
                    glm::vec3& worldMax) {
    worldMin = glm::vec3(1e30f);
    worldMax = glm::vec3(-1e30f);
    for (const ConvexSolid& s : solids) {
        worldMin = glm::min(worldMin, s.mins);
        worldMax = glm::max(worldMax, s.maxs);
    }
    BspModel world{};
    for (int a = 0; a < 3; ++a) {
        world.mins[a] = worldMin[a];
        world.maxs[a] = worldMax[a];
    }
    world.firstFace = 0;
    world.numFaces = static_cast<int32_t>(file.faces.size());
    world.firstBrush = 0;
    world.numBrushes = static_cast<int32_t>(file.brushes.size());
    file.models.push_back(world);
}

// The tree over the world box, its leaves listing the faces and brushes they overlap; billboards are points.
void emitTree(BspFileRecords& file, PlaneTable& planes, TreeInput& tree, const glm::vec3& worldMin,
              const glm::vec3& worldMax) {
    for (const BspFace& face : file.faces) {
        glm::vec3 fmin(1e30f), fmax(-1e30f);
        for (int k = 0; k < face.numVertices; ++k) {
            const BspVertex& v = file.vertices[face.firstVertex + k];
            glm::vec3 p(v.position[0], v.position[1], v.position[2]);
            fmin = glm::min(fmin, p);
            fmax = glm::max(fmax, p);
        }
        if (face.numVertices == 0) fmin = fmax = glm::vec3(face.lightmapOrigin[0], face.lightmapOrigin[1], face.lightmapOrigin[2]);
        tree.faceMins.push_back(fmin);
        tree.faceMaxs.push_back(fmax);
    }
    buildTree(file, planes.planes, planes.known, tree, worldMin, worldMax, 4);
    file.planes = planes.planes;
}

// Light grid: 64 x 64 x 128 cells over the world, ambient plus the
// strongest visible light as the directed part.
void emitLightGrid(BspFileRecords& file, const LevelDescription& level, const std::vector<ConvexSolid>& solids,
                   const glm::vec3& worldMin, const glm::vec3& worldMax) {
    const glm::vec3 cell(64, 64, 128);
    glm::vec3 gridMin = glm::ceil(worldMin / cell) * cell;
    glm::vec3 gridMax = glm::floor(worldMax / cell) * cell;
    glm::ivec3 count = glm::ivec3((gridMax - gridMin) / cell) + glm::ivec3(1);
    for (int z = 0; z < count.z; ++z)
        for (int y = 0; y < count.y; ++y)
            for (int x = 0; x < count.x; ++x) {
                glm::vec3 p = gridMin + glm::vec3(x, y, z) * cell;
                glm::vec3 directed(0.0f), dir(0, 0, 1);
                float best = 0;
                for (const PointLight& light : level.lights) {
                    glm::vec3 to = light.origin - p;
                    float dist = glm::length(to);
                    float reach = light.intensity * lightReach;
                    if (dist >= reach || dist < 1e-3f || blockedBySolids(solids, p, light.origin)) continue;
                    float atten = (1 - dist / reach) * (1 - dist / reach);
                    directed += light.color * atten;
                    if (atten > best) {
                        best = atten;
                        dir = to / dist;
                    }
                }
                uint8_t cellBytes[8] = {lightByte(level.ambient.x), lightByte(level.ambient.y), lightByte(level.ambient.z),
                                        lightByte(directed.x), lightByte(directed.y), lightByte(directed.z), 0, 0};
                float lat = std::acos(std::clamp(dir.z, -1.0f, 1.0f));
                float lng = std::atan2(dir.y, dir.x);
                if (lng < 0) lng += 6.2831853f;
                cellBytes[6] = static_cast<uint8_t>(static_cast<int>(lat * 255.0f / 6.2831853f) & 255);
                cellBytes[7] = static_cast<uint8_t>(static_cast<int>(lng * 255.0f / 6.2831853f) & 255);
                file.lightVolumes.insert(file.lightVolumes.end(), cellBytes, cellBytes + 8);
            }
}

}  // namespace

BspFileRecords buildLevel(const LevelDescription& level) {
    BspFileRecords file;
    file.entities = levelEntities(level);
    file.textures = level.textures;
    const std::vector<ConvexSolid> solids = allSolids(level);
    std::vector<PendingFace> pending = solidFaces(level, solids);
    std::vector<PendingFace> patches = patchFrames(level);
    packAllLightmaps(file, pending, patches);
    emitPlanarFaces(file, level, solids, pending);
    emitPatches(file, level, solids, patches);
    emitBillboards(file, level);
    PlaneTable planes;
    TreeInput tree;
    emitBrushes(file, level, solids, planes, tree);
    glm::vec3 worldMin, worldMax;
    emitWorldModel(file, solids, worldMin, worldMax);
    emitTree(file, planes, tree, worldMin, worldMax);
    emitLightGrid(file, level, solids, worldMin, worldMax);
    // Visibility: one cluster that sees itself.
    file.visData = {1, 0, 0, 0, 8, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    return file;
}
