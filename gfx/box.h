#pragma once
// The axis-aligned box every layer shares: a level batch's bounds, a
// bounding-tree node, a collision triangle's extent, a trigger's volume.
// Header only and GL-free, so the rules and the tools take it too.

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

struct Box {
    glm::vec3 mins{0.0f};
    glm::vec3 maxs{0.0f};
};

// The separating-axis test and the characters' boxes work from a centre and
// a half size. Their sums are rounded in an order of their own (a model's
// half size is not half its extent, and a box moved ahead adds the offset
// to the centre), so turning them into corners and back would not give the
// same floats; they keep this second form.
struct CentredBox {
    glm::vec3 centre{0.0f};
    glm::vec3 half{0.0f};
};

// Halfway between the corners, each axis rounded once after the sum.
inline glm::vec3 boxCentre(const Box& box) { return (box.mins + box.maxs) * 0.5f; }

// Widens `box` to hold `other`; std::min and std::max per axis, so a NaN
// in `other` is passed over the way the comparisons always did.
inline void growBox(Box& box, const Box& other) {
    for (int q = 0; q < 3; ++q) {
        box.mins[q] = std::min(box.mins[q], other.mins[q]);
        box.maxs[q] = std::max(box.maxs[q], other.maxs[q]);
    }
}

// The box around `box` carried by `matrix` (a turn and a translation, as a
// moving brush model's), smallest of those along the axes: from the centre
// and the half size, the carried centre and per axis the half size's reach
// along it through the turn, whichever way each column points. As tight as
// carrying the eight corners, for less work.
inline Box boxMovedBy(const Box& box, const glm::mat4& matrix) {
    const glm::vec3 centre(matrix * glm::vec4(boxCentre(box), 1.0f));
    const glm::vec3 half = (box.maxs - box.mins) * 0.5f;
    glm::vec3 reach(0.0f);
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row) reach[row] += std::abs(matrix[column][row]) * half[column];
    return Box{centre - reach, centre + reach};
}
