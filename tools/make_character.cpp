// Writes the game's character, a helmeted bomb trooper with a pack of bombs
// on its back: models/char1.obj/.mtl standing and models/char1_f1 ..
// char1_f5 .obj/.mtl, the five poses of its walk cycle. Every file has the
// same triangles in the same order, only the limbs are posed differently.
//
// The figure faces -z (the game's forward at heading 0), stands on
// y = -4.795 in every pose and reaches y = 4.0 with its helmet's crest when
// standing; standing it keeps within |x| <= 1.4 and |z| <= 1.0. The loader
// scales all of this by 10 and the game places the enemies at y = 48, so the
// soles touch the floor there; the twentieth of a unit they keep above it
// keeps the enemies' boxes off the floor, which the collision test would count.

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "tools/lib/image_file.h"
#include "tools/lib/obj_mesh.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int walkFrames = 5;
constexpr double soleHeight = -4.795;

// The angles of one pose in degrees: a positive swing moves a limb forward
// (toward -z), a positive knee bend moves the foot back, a positive elbow
// bend moves the hand forward. Index 0 is the left side (+x), 1 the right.
struct Pose {
    double legSwing[2] = {0, 0};
    double kneeBend[2] = {0, 0};
    double armSwing[2] = {0, 0};
    double elbowBend[2] = {8, 8};
    double bodyDrop = 0;  // how far the body sinks while the legs stride
};

// The materials, in the order they are written.
struct Palette {
    int armour, armourLight, suit, boots, metal, gold, visor, pack, bomb, stripe;
};

// Rotation about the x axis by `degrees`, as the pose angles use it.
glm::dmat4 rotateX(const glm::dmat4& m, double degrees) {
    return glm::rotate(m, degrees * pi / 180.0, glm::dvec3(1, 0, 0));
}

// Translation of `m` by (x, y, z).
glm::dmat4 move(const glm::dmat4& m, double x, double y, double z) {
    return glm::translate(m, glm::dvec3(x, y, z));
}

// Knee to ankle: long enough that the standing figure's soles reach soleHeight.
constexpr double shinLength = 1.45 + 0.195;

// One leg, hanging from the hip joint at `hip`; side 0 is +x.
void addLeg(ObjMesh& mesh, const Palette& c, const Pose& pose, const glm::dmat4& body, int side) {
    double sign = side == 0 ? 1.0 : -1.0;
    glm::dmat4 hip = rotateX(move(body, 0.38 * sign, -1.0, 0), pose.legSwing[side]);
    addSphere(mesh, hip, c.suit, {0.3, 0.3, 0.3}, 10, 6);
    addCylinder(mesh, hip, c.suit, 0.3, 0.25, 1.55, 10);
    addBox(mesh, hip, c.armour, {-0.26, -1.25, -0.34}, {0.26, -0.35, -0.12});
    glm::dmat4 knee = rotateX(move(hip, 0, -1.55, 0), -pose.kneeBend[side]);
    addSphere(mesh, knee, c.metal, {0.25, 0.25, 0.25}, 10, 6);
    addBox(mesh, knee, c.armourLight, {-0.2, -0.22, -0.34}, {0.2, 0.22, -0.14});
    addCylinder(mesh, knee, c.suit, 0.24, 0.2, shinLength, 10);
    // The ankle turns back what hip and knee turned, so the sole stays level.
    glm::dmat4 ankle = rotateX(move(knee, 0, -shinLength, 0), pose.kneeBend[side] - pose.legSwing[side]);
    addBox(mesh, ankle, c.boots, {-0.25, -0.48, -0.58}, {0.25, 0.3, 0.28});
    addBox(mesh, ankle, c.armour, {-0.22, -0.38, -0.64}, {0.22, -0.05, -0.3});
    addBox(mesh, ankle, c.metal, {-0.27, -0.6, -0.66}, {0.27, -0.48, 0.32});
}

// One arm, hanging from the shoulder; side 0 is +x.
void addArm(ObjMesh& mesh, const Palette& c, const Pose& pose, const glm::dmat4& body, int side) {
    double sign = side == 0 ? 1.0 : -1.0;
    glm::dmat4 shoulder = rotateX(move(body, 1.08 * sign, 1.6, 0), pose.armSwing[side]);
    addSphere(mesh, move(shoulder, -0.05 * sign, 0.2, 0), c.armour, {0.34, 0.3, 0.44}, 12, 6);
    addCylinder(mesh, shoulder, c.suit, 0.2, 0.18, 1.15, 10);
    glm::dmat4 elbow = rotateX(move(shoulder, 0, -1.15, 0), pose.elbowBend[side]);
    addSphere(mesh, elbow, c.metal, {0.19, 0.19, 0.19}, 10, 6);
    addCylinder(mesh, elbow, c.suit, 0.18, 0.16, 0.95, 10);
    addCylinder(mesh, move(elbow, 0, -0.2, 0), c.armourLight, 0.22, 0.2, 0.55, 10);
    addSphere(mesh, move(elbow, 0, -1.12, 0), c.boots, {0.17, 0.22, 0.2}, 10, 6);
}

// The whole figure in one pose, its body at the pose's drop.
ObjMesh buildFigure(const Pose& pose) {
    ObjMesh mesh;
    Palette c;
    c.armour = addMaterial(mesh, "armour", {0.12, 0.42, 0.52});
    c.armourLight = addMaterial(mesh, "armour_light", {0.42, 0.74, 0.82});
    c.suit = addMaterial(mesh, "suit", {0.2, 0.2, 0.25});
    c.boots = addMaterial(mesh, "boots", {0.1, 0.1, 0.12});
    c.metal = addMaterial(mesh, "metal", {0.62, 0.62, 0.68});
    c.gold = addMaterial(mesh, "gold", {0.95, 0.72, 0.18});
    c.visor = addMaterial(mesh, "visor", {1.0, 0.32, 0.08});
    c.pack = addMaterial(mesh, "pack", {0.36, 0.34, 0.2});
    c.bomb = addMaterial(mesh, "bomb", {0.16, 0.16, 0.18});
    c.stripe = addMaterial(mesh, "stripe", {0.85, 0.12, 0.1});

    glm::dmat4 body = move(glm::dmat4(1.0), 0, -pose.bodyDrop, 0);
    for (int side = 0; side < 2; ++side) addLeg(mesh, c, pose, body, side);

    // Pelvis, belt and buckle.
    addBox(mesh, body, c.suit, {-0.68, -1.25, -0.42}, {0.68, -0.55, 0.42});
    addBox(mesh, body, c.boots, {-0.74, -0.64, -0.47}, {0.74, -0.36, 0.47});
    addBox(mesh, body, c.gold, {-0.18, -0.66, -0.53}, {0.18, -0.34, -0.46});
    // Belly, its plates and the chest armour with a gold emblem.
    addBox(mesh, body, c.suit, {-0.62, -0.4, -0.4}, {0.62, 0.6, 0.4});
    addBox(mesh, body, c.armour, {-0.46, -0.3, -0.47}, {0.46, 0.1, -0.38});
    addBox(mesh, body, c.armour, {-0.46, 0.16, -0.47}, {0.46, 0.52, -0.38});
    addBox(mesh, body, c.armour, {-0.88, 0.5, -0.52}, {0.88, 1.95, 0.52});
    addBox(mesh, body, c.armourLight, {-0.7, 0.75, -0.57}, {0.7, 1.8, -0.5});
    glm::dmat4 emblem = glm::rotate(move(body, 0, 1.27, -0.58), pi / 4, glm::dvec3(0, 0, 1));
    addBox(mesh, emblem, c.gold, {-0.2, -0.2, -0.03}, {0.2, 0.2, 0.03});

    // Neck, helmet, visor, chin guard, ear pieces and crest.
    addCylinder(mesh, move(body, 0, 2.35, 0), c.suit, 0.26, 0.3, 0.45, 10);
    addSphere(mesh, move(body, 0, 3.05, 0), c.armour, {0.72, 0.9, 0.78}, 14, 9);
    addBox(mesh, body, c.visor, {-0.52, 2.86, -0.86}, {0.52, 3.28, -0.5});
    addBox(mesh, body, c.armourLight, {-0.42, 2.3, -0.78}, {0.42, 2.72, -0.4});
    glm::dmat4 ears = glm::rotate(move(body, 0.84, 3.0, 0), -pi / 2, glm::dvec3(0, 0, 1));
    addCylinder(mesh, ears, c.metal, 0.24, 0.24, 1.68, 10);
    addBox(mesh, body, c.gold, {-0.08, 3.45, -0.5}, {0.08, 4.0, 0.62});

    for (int side = 0; side < 2; ++side) addArm(mesh, c, pose, body, side);

    // The pack on the back with two bombs and an aerial.
    addBox(mesh, body, c.pack, {-0.6, 0.55, 0.5}, {0.6, 1.8, 0.78});
    addBox(mesh, body, c.boots, {-0.64, 0.5, 0.48}, {0.64, 0.62, 0.82});
    for (int side = 0; side < 2; ++side) {
        double x = side == 0 ? 0.31 : -0.31;
        addCylinder(mesh, move(body, x, 1.86, 0.8), c.bomb, 0.18, 0.18, 1.2, 10);
        addCylinder(mesh, move(body, x, 1.55, 0.8), c.stripe, 0.19, 0.19, 0.14, 10);
        addCylinder(mesh, move(body, x, 1.0, 0.8), c.stripe, 0.19, 0.19, 0.14, 10);
        addSphere(mesh, move(body, x, 1.92, 0.8), c.gold, {0.08, 0.08, 0.08}, 8, 4);
    }
    addCylinder(mesh, move(body, -0.45, 3.1, 0.66), c.metal, 0.035, 0.05, 1.35, 6);
    addSphere(mesh, move(body, -0.45, 3.12, 0.66), c.stripe, {0.08, 0.08, 0.08}, 8, 4);
    return mesh;
}

// The whole figure in one pose, lowered or raised so that its lowest point,
// whichever foot that is, stands on the sole height: a striding figure
// sinks instead of hovering.
ObjMesh buildCharacter(Pose pose) {
    pose.bodyDrop = 0;
    double lowest = 1e9;
    for (const glm::dvec3& p : buildFigure(pose).positions) lowest = std::min(lowest, p.y);
    pose.bodyDrop = lowest - soleHeight;
    return buildFigure(pose);
}

// The pose of walk frame n (1..5): frame n sits at (n - 1/2) fifths of a
// stride. The player loops 1..5 in even steps; the enemies loop 0..5 and the
// standing pose, frame 0, sits half a step between frames 5 and 1.
Pose walkPose(int n) {
    double phase = 2.0 * pi * (n - 0.5) / walkFrames;
    double s = std::sin(phase);
    double c = std::cos(phase);
    Pose pose;
    pose.legSwing[0] = 30.0 * s;
    pose.legSwing[1] = -30.0 * s;
    // A leg bends its knee while it swings forward.
    pose.kneeBend[0] = 40.0 * std::fmax(0.0, c);
    pose.kneeBend[1] = 40.0 * std::fmax(0.0, -c);
    pose.armSwing[0] = -24.0 * s;
    pose.armSwing[1] = 24.0 * s;
    pose.elbowBend[0] = 14.0 + 10.0 * std::fmax(0.0, -s);
    pose.elbowBend[1] = 14.0 + 10.0 * std::fmax(0.0, s);
    return pose;
}

// Writes one model's OBJ and MTL files; false when a file cannot be written.
bool writeModel(const std::string& folder, const std::string& name, const ObjMesh& mesh) {
    bool ok = writeFileText(folder + "/" + name + ".obj", objText(mesh, name + ".mtl")) &&
              writeFileText(folder + "/" + name + ".mtl", mtlText(mesh));
    std::cout << (ok ? "wrote " : "cannot write ") << folder << "/" << name << ".obj ("
              << mesh.triangles.size() << " triangles)" << std::endl;
    return ok;
}

}  // namespace

// Usage: make_character DATA_DIR
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cout << "usage: make_character DATA_DIR" << std::endl;
        return 1;
    }
    std::string folder = std::string(argv[1]) + "/models";
    bool ok = writeModel(folder, "char1", buildCharacter(Pose{}));
    for (int n = 1; n <= walkFrames; ++n)
        ok = writeModel(folder, "char1_f" + std::to_string(n), buildCharacter(walkPose(n))) && ok;
    return ok ? 0 : 1;
}
