#pragma once
// Builds triangle meshes from boxes, cylinders and spheres and writes them as
// the OBJ/MTL subset the game's model loader reads: "v", "vt", "vn", "usemtl"
// and triangles written "f v/vt/vn v/vt/vn v/vt/vn", numbers plain (no
// exponent, at most six decimals), single spaces.

#include <string>
#include <vector>

#include <glm/glm.hpp>

struct MeshMaterial {
    std::string name;
    glm::dvec3 diffuse{0, 0, 0};
};

// One triangle: one-based-free indices (zero-based here, written plus one)
// into the mesh's positions, texture coordinates and normals, and a material.
struct MeshTriangle {
    int position[3];
    int texCoord[3];
    int normal[3];
    int material;
};

struct ObjMesh {
    std::vector<glm::dvec3> positions;
    std::vector<glm::dvec2> texCoords;
    std::vector<glm::dvec3> normals;
    std::vector<MeshTriangle> triangles;
    std::vector<MeshMaterial> materials;
};

// Adds a material and returns its index.
int addMaterial(ObjMesh& mesh, const std::string& name, glm::dvec3 diffuse);

// A box from `low` to `high` in the part's own frame, placed by `transform`.
void addBox(ObjMesh& mesh, const glm::dmat4& transform, int material, glm::dvec3 low, glm::dvec3 high);

// A cylinder along the part's y axis from y = 0 down to y = -length, its
// radius going from `topRadius` to `bottomRadius`, with flat end caps.
void addCylinder(ObjMesh& mesh, const glm::dmat4& transform, int material, double topRadius,
                 double bottomRadius, double length, int segments);

// An ellipsoid around the part's origin with the given radii.
void addSphere(ObjMesh& mesh, const glm::dmat4& transform, int material, glm::dvec3 radii,
               int slices, int stacks);

// Writes a number plainly: at most six decimals, no trailing zeros, no exponent, never "-0".
std::string formatObjNumber(double value);

// The OBJ text, naming `mtlFileName` in its "mtllib" line.
std::string objText(const ObjMesh& mesh, const std::string& mtlFileName);

// The MTL text: one "newmtl" and one "Kd" line per material.
std::string mtlText(const ObjMesh& mesh);
