#include "game/movers.h"

#include <algorithm>
#include <cmath>

#include "game/world.h"

Movers makeMovers(const Level&) { return Movers{}; }

void stepMovers(World&, double) {}

void fireMovers(Movers&, const std::string&) {}

glm::mat4 moverMatrix(const Mover& mover) {
    glm::mat4 m(mover.place.turn);
    m[3] = glm::vec4(mover.place.offset, 1.0f);
    return m;
}

Box movedBounds(const Mover& mover) {
    Box out{glm::vec3(0.0f), glm::vec3(0.0f)};
    bool first = true;
    for (int c = 0; c < 8; ++c) {
        const glm::vec3 corner((c & 1) ? mover.bounds.maxs.x : mover.bounds.mins.x,
                               (c & 2) ? mover.bounds.maxs.y : mover.bounds.mins.y,
                               (c & 4) ? mover.bounds.maxs.z : mover.bounds.mins.z);
        const glm::vec3 p = mover.place.turn * corner + mover.place.offset;
        if (first) out = Box{p, p};
        else growBox(out, Box{p, p});
        first = false;
    }
    return out;
}

bool boxHitsMovers(const Movers&, const glm::vec3&, const glm::vec3&) { return false; }

bool moverTouchedNormal(const Movers&, const glm::vec3&, const glm::vec3&, const glm::vec3&, glm::vec3&) {
    return false;
}
