/*
 * Builds a mesh by appending boxes, cylinders and ellipsoids to the shared arrays of one ObjMesh,
 * then turns those arrays into OBJ and MTL text. Each shape notes the array sizes before it
 * appends, so its triangles point at its own points, uvs and normals however much the mesh already
 * holds. Triangles carry a material index, which must name an entry of the mesh's materials by the
 * time objText looks it up. Indices stay zero-based until the text is written.
 */
#include "tools/lib/obj_mesh.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double pi = 3.14159265358979323846;

// The point `p` of the part's frame in the model's frame.
glm::dvec3 placePoint(const glm::dmat4& transform, glm::dvec3 p) {
    // The fourth component 1 lets the transform's translation move the point.
    return glm::dvec3(transform * glm::dvec4(p, 1.0));
}

// A normal of the part's frame in the model's frame, kept at unit length.
glm::dvec3 placeNormal(const glm::dmat4& transform, glm::dvec3 n) {
    // The inverse transpose keeps a normal square to its surface under uneven scaling: with x
    // scaled by 2, the direction (1, 1, 0) becomes (0.5, 1, 0). The transform must be invertible,
    // so no axis may be scaled to zero.
    glm::dmat3 normalMatrix = glm::transpose(glm::inverse(glm::dmat3(transform)));
    return glm::normalize(normalMatrix * n);
}

// Appends a triangle whose corners use the given position, uv and normal indices.
void addTriangle(ObjMesh& mesh, int material, const int p[3], const int t[3], const int n[3]) {
    MeshTriangle triangle;
    for (int i = 0; i < 3; ++i) {
        triangle.position[i] = p[i];
        triangle.texCoord[i] = t[i];
        triangle.normal[i] = n[i];
    }
    triangle.material = material;
    mesh.triangles.push_back(triangle);
}

}  // namespace

int addMaterial(ObjMesh& mesh, const std::string& name, glm::dvec3 diffuse) {
    // Names are not compared, so adding one name twice gives two entries with two indices.
    mesh.materials.push_back(MeshMaterial{name, diffuse});
    return static_cast<int>(mesh.materials.size()) - 1;
}

void addBox(ObjMesh& mesh, const glm::dmat4& transform, int material, glm::dvec3 low, glm::dvec3 high) {
    int firstPosition = static_cast<int>(mesh.positions.size());
    // The bits of i pick the corner: bit 0 takes high x, bit 1 high y, bit 2 high z. Corner 5
    // (binary 101) is high x, low y, high z. The corner table below relies on this numbering.
    for (int i = 0; i < 8; ++i)
        mesh.positions.push_back(placePoint(
            transform, glm::dvec3(i & 1 ? high.x : low.x, i & 2 ? high.y : low.y, i & 4 ? high.z : low.z)));
    int firstUv = static_cast<int>(mesh.texCoords.size());
    // The six sides share these four uvs, so each side shows the whole texture square.
    mesh.texCoords.insert(mesh.texCoords.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // Each side: its outward normal and its corners counter-clockwise seen from outside.
    struct Side {
        glm::dvec3 normal;
        int corners[4];
    };
    // The winding matches the normals while `low` lies below `high` on each axis. A transform that
    // mirrors would turn the triangles inside out.
    const Side sides[6] = {
        {{-1, 0, 0}, {0, 4, 6, 2}}, {{1, 0, 0}, {1, 3, 7, 5}}, {{0, -1, 0}, {0, 1, 5, 4}},
        {{0, 1, 0}, {2, 6, 7, 3}},  {{0, 0, -1}, {0, 2, 3, 1}}, {{0, 0, 1}, {4, 5, 7, 6}},
    };
    for (const Side& side : sides) {
        int normal = static_cast<int>(mesh.normals.size());
        // One normal per side, not per corner, keeps the box's edges hard in the shading.
        mesh.normals.push_back(placeNormal(transform, side.normal));
        const int n[3] = {normal, normal, normal};
        // The side is split along the diagonal from its corner 0 to its corner 2, and both halves
        // keep the side's winding.
        const int p1[3] = {firstPosition + side.corners[0], firstPosition + side.corners[1],
                           firstPosition + side.corners[2]};
        const int t1[3] = {firstUv, firstUv + 1, firstUv + 2};
        addTriangle(mesh, material, p1, t1, n);
        const int p2[3] = {firstPosition + side.corners[0], firstPosition + side.corners[2],
                           firstPosition + side.corners[3]};
        const int t2[3] = {firstUv, firstUv + 2, firstUv + 3};
        addTriangle(mesh, material, p2, t2, n);
    }
}

// Lays down one ring of point pairs, the two cap centres and their normals, then joins them with
// four triangles per segment. The length must not be zero, since the slope divides by it, and at
// least three segments are needed to enclose any space. A radius of zero is accepted: that cap is
// still written, with triangles of no area.
void addCylinder(ObjMesh& mesh, const glm::dmat4& transform, int material, double topRadius,
                 double bottomRadius, double length, int segments) {
    int firstPosition = static_cast<int>(mesh.positions.size());
    int firstNormal = static_cast<int>(mesh.normals.size());
    int firstUv = static_cast<int>(mesh.texCoords.size());
    // The side slopes when the radii differ; its normal leans accordingly.
    double slope = (bottomRadius - topRadius) / length;
    // One step more than there are segments, because the uvs need a closing column at u = 1 while
    // the points wrap round to the first. With 8 segments this gives 16 ring points, 8 normals and
    // 18 uvs.
    for (int s = 0; s <= segments; ++s) {
        double angle = 2.0 * pi * (s % segments) / segments;
        double c = std::cos(angle);
        // The minus makes the ring run counter-clockwise seen from above, which the triangle order
        // below depends on.
        double z = -std::sin(angle);
        if (s < segments) {
            // Top and bottom points alternate, so segment s has its top at firstPosition + 2 * s
            // and its bottom right after it.
            mesh.positions.push_back(placePoint(transform, {topRadius * c, 0.0, topRadius * z}));
            mesh.positions.push_back(placePoint(transform, {bottomRadius * c, -length, bottomRadius * z}));
            // With radii 1 at the top and 3 at the bottom over a length of 4 the slope is 0.5, and
            // (1, 0.5) is square to the side's direction (2, -4).
            mesh.normals.push_back(placeNormal(transform, glm::normalize(glm::dvec3(c, slope, z))));
        }
        double u = static_cast<double>(s) / segments;
        mesh.texCoords.push_back({u, 1.0});
        mesh.texCoords.push_back({u, 0.0});
    }
    // The bottom centre follows the top one, and the downward normal follows the upward one, so
    // both are reached below as index plus one.
    int topCentre = static_cast<int>(mesh.positions.size());
    mesh.positions.push_back(placePoint(transform, {0, 0, 0}));
    mesh.positions.push_back(placePoint(transform, {0, -length, 0}));
    int capNormal = static_cast<int>(mesh.normals.size());
    mesh.normals.push_back(placeNormal(transform, {0, 1, 0}));
    mesh.normals.push_back(placeNormal(transform, {0, -1, 0}));
    int centreUv = static_cast<int>(mesh.texCoords.size());
    mesh.texCoords.push_back({0.5, 0.5});
    for (int s = 0; s < segments; ++s) {
        // The last segment joins back to the first ring point and normal.
        int next = (s + 1) % segments;
        int top0 = firstPosition + 2 * s, bottom0 = top0 + 1;
        int top1 = firstPosition + 2 * next, bottom1 = top1 + 1;
        int n0 = firstNormal + s, n1 = firstNormal + next;
        // The uvs do not wrap: the last segment uses the extra column, so the texture ends at u =
        // 1 instead of running backwards to 0.
        int uvTop0 = firstUv + 2 * s, uvBottom0 = uvTop0 + 1, uvTop1 = uvTop0 + 2, uvBottom1 = uvTop0 + 3;
        const int sideA[3] = {top0, bottom0, bottom1};
        const int uvA[3] = {uvTop0, uvBottom0, uvBottom1};
        const int nA[3] = {n0, n0, n1};
        addTriangle(mesh, material, sideA, uvA, nA);
        const int sideB[3] = {top0, bottom1, top1};
        const int uvB[3] = {uvTop0, uvBottom1, uvTop1};
        const int nB[3] = {n0, n1, n1};
        addTriangle(mesh, material, sideB, uvB, nB);
        const int top[3] = {topCentre, top0, top1};
        // Caps borrow the side's upper uv row (v = 1) around the centre (0.5, 0.5), and both caps
        // use the same three.
        const int uvCap[3] = {centreUv, uvTop0, uvTop1};
        const int nTop[3] = {capNormal, capNormal, capNormal};
        addTriangle(mesh, material, top, uvCap, nTop);
        // The two ring points are swapped compared with the top cap, because this one is seen from
        // below.
        const int bottom[3] = {topCentre + 1, bottom1, bottom0};
        const int nBottom[3] = {capNormal + 1, capNormal + 1, capNormal + 1};
        addTriangle(mesh, material, bottom, uvCap, nBottom);
    }
}

// Radii must not be zero, as the normals divide by them. With 8 slices and 4 stacks this makes 26
// points, 45 uvs and 48 triangles.
void addSphere(ObjMesh& mesh, const glm::dmat4& transform, int material, glm::dvec3 radii,
               int slices, int stacks) {
    int firstPosition = static_cast<int>(mesh.positions.size());
    int firstUv = static_cast<int>(mesh.texCoords.size());
    // Rings from the top pole (stack 0) to the bottom pole (stack `stacks`);
    // the poles are single points, every other ring has `slices` points.
    auto ringStart = [&](int stack) { return stack == 0 ? 0 : 1 + (stack - 1) * slices; };
    // Gives the index of a grid point: a pole answers the same for each slice, and on a ring the
    // slice after the last wraps to the first.
    auto point = [&](int stack, int slice) {
        if (stack == 0) return firstPosition;
        if (stack == stacks) return firstPosition + ringStart(stacks);
        return firstPosition + ringStart(stack) + slice % slices;
    };
    for (int stack = 0; stack <= stacks; ++stack) {
        double polar = pi * stack / stacks;
        int count = (stack == 0 || stack == stacks) ? 1 : slices;
        for (int slice = 0; slice < count; ++slice) {
            double azimuth = 2.0 * pi * slice / slices;
            glm::dvec3 unit(std::sin(polar) * std::cos(azimuth), std::cos(polar),
                            -std::sin(polar) * std::sin(azimuth));
            // The poles are set outright, because the sine of the rounded pi is not exactly zero.
            if (stack == 0) unit = {0, 1, 0};
            if (stack == stacks) unit = {0, -1, 0};
            // One normal is pushed with each position, in the same order; normalOffset below
            // depends on that.
            mesh.positions.push_back(placePoint(transform, unit * radii));
            // The ellipsoid's normal is the unit direction divided by the radii.
            mesh.normals.push_back(placeNormal(transform, glm::normalize(unit / radii)));
        }
    }
    // Unlike the points, the uvs form a full grid, with a column for the seam and a row for each
    // pole, since one point there needs a different u for each slice.
    for (int stack = 0; stack <= stacks; ++stack)
        for (int slice = 0; slice <= slices; ++slice)
            mesh.texCoords.push_back({static_cast<double>(slice) / slices, 1.0 - static_cast<double>(stack) / stacks});
    // Equal numbers were added to both arrays, so the difference is the same for each of the
    // sphere's points. After one box (8 positions, 6 normals) it is -2, and position 8 goes with
    // normal 6.
    int normalOffset = static_cast<int>(mesh.normals.size()) - static_cast<int>(mesh.positions.size());
    auto uv = [&](int stack, int slice) { return firstUv + stack * (slices + 1) + slice; };
    for (int stack = 0; stack < stacks; ++stack)
        for (int slice = 0; slice < slices; ++slice) {
            int a = point(stack, slice), b = point(stack + 1, slice);
            int c = point(stack + 1, slice + 1), d = point(stack, slice + 1);
            int ua = uv(stack, slice), ub = uv(stack + 1, slice), uc = uv(stack + 1, slice + 1),
                ud = uv(stack, slice + 1);
            // At the top pole a and d are one point, so this half would have no area.
            if (stack != 0) {
                const int p[3] = {a, b, d};
                const int t[3] = {ua, ub, ud};
                const int n[3] = {a + normalOffset, b + normalOffset, d + normalOffset};
                addTriangle(mesh, material, p, t, n);
            }
            // At the bottom pole b and c are one point, so this half is left out.
            if (stack != stacks - 1) {
                const int p[3] = {b, c, d};
                const int t[3] = {ub, uc, ud};
                const int n[3] = {b + normalOffset, c + normalOffset, d + normalOffset};
                addTriangle(mesh, material, p, t, n);
            }
        }
}

std::string formatObjNumber(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    // Zeros are stripped back to the point at most, so "100.000000" ends as "100" and "1.500000"
    // as "1.5". A tiny negative such as -0.0000001 prints as "-0.000000", shrinks to "-0" and is
    // written as "0".
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0" || s.empty()) s = "0";
    return s;
}

// `mtlFileName` has to be the name the text from mtlText is saved under, or a reader won't find
// the materials.
std::string objText(const ObjMesh& mesh, const std::string& mtlFileName) {
    std::string out = "# Quendorax character, made by tools/make_character\n";
    out += "mtllib " + mtlFileName + "\n";
    for (const glm::dvec3& p : mesh.positions)
        out += "v " + formatObjNumber(p.x) + " " + formatObjNumber(p.y) + " " + formatObjNumber(p.z) + "\n";
    for (const glm::dvec2& t : mesh.texCoords)
        out += "vt " + formatObjNumber(t.x) + " " + formatObjNumber(t.y) + "\n";
    for (const glm::dvec3& n : mesh.normals)
        out += "vn " + formatObjNumber(n.x) + " " + formatObjNumber(n.y) + " " + formatObjNumber(n.z) + "\n";
    // No material has index -1, so the first triangle writes its "usemtl" line. After that a line
    // appears where the material changes, so adding parts of one material together keeps the text
    // short.
    int current = -1;
    for (const MeshTriangle& triangle : mesh.triangles) {
        if (triangle.material != current) {
            current = triangle.material;
            out += "usemtl " + mesh.materials[current].name + "\n";
        }
        out += "f";
        // OBJ counts from one, so each index is raised here.
        for (int i = 0; i < 3; ++i)
            out += " " + std::to_string(triangle.position[i] + 1) + "/" + std::to_string(triangle.texCoord[i] + 1) +
                   "/" + std::to_string(triangle.normal[i] + 1);
        out += "\n";
    }
    return out;
}

std::string mtlText(const ObjMesh& mesh) {
    std::string out = "# Quendorax character materials, made by tools/make_character\n";
    // Materials no triangle uses are written too. The names come from the same list objText reads,
    // so the two texts agree.
    for (const MeshMaterial& material : mesh.materials) {
        out += "newmtl " + material.name + "\n";
        out += "Kd " + formatObjNumber(material.diffuse.x) + " " + formatObjNumber(material.diffuse.y) + " " +
               formatObjNumber(material.diffuse.z) + "\n\n";
    }
    return out;
}
