#include "game/map_movement.h"

#include <algorithm>
#include <cmath>

#include "game/camera.h"
#include "game/level_triggers.h"
#include "game/world.h"

namespace {

// A clipped velocity is pushed this little further off the plane, so the
// next trace does not start on it again.
constexpr float overclip = 1.001f;
// How far below the feet a floor still holds the player.
constexpr float groundReach = 0.25f;
// What a trace keeps free between the box and what it meets: boxes that
// touch count as hitting, so a body resting right on a floor would be stuck.
constexpr float surfaceGap = 0.03125f;
// Halvings that find where a trace meets the level, after the pieces.
constexpr int traceHalvings = 14;
// The most planes one move slides along before it stops.
constexpr int maxBumps = 4;
constexpr int maxPlanes = 5;

glm::vec3 clipVelocity(const glm::vec3& in, const glm::vec3& normal) {
    float backoff = glm::dot(in, normal);
    backoff = backoff < 0.0f ? backoff * overclip : backoff / overclip;
    return in - normal * backoff;
}

// Where the body stands and where its box lies around that point.
struct Body {
    const CollisionWorld& collision;
    const Movers& movers;
    glm::vec3 offset;  // from the player's point to the box's centre
    glm::vec3 half;
};

// The body's waist under water: the box's centre.
bool swimsAt(const Body& body, const glm::vec3& point) {
    if (body.collision.waterTriangles.empty()) return false;
    float surface = 0.0f;
    return waterSurfaceAbove(body.collision, point + body.offset, surface);
}

Body bodyOf(const World& world) {
    const CentredBox box = bodyBoxAt(world.rules, glm::vec3(0.0f));
    return Body{world.rules.collisionWorld, world.movers, box.centre, box.half};
}

MoveTrace trace(const Body& body, const glm::vec3& point, const glm::vec3& move) {
    MoveTrace t = traceBox(body.collision, body.movers, point + body.offset, body.half, move);
    t.end -= body.offset;
    return t;
}

bool stuck(const Body& body, const glm::vec3& point) {
    return boxHitsWorld(body.collision, point + body.offset, body.half) ||
           boxHitsMovers(body.movers, point + body.offset, body.half);
}

// A body that ended touching the level (rounding, a mover, a teleporter's
// destination in a floor) is nudged free, upward first, as little as will do.
void unstick(const Body& body, glm::vec3& point) {
    if (!stuck(body, point)) return;
    for (float lift : {0.125f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f})
        for (const glm::vec3& way : {glm::vec3(0, 1, 0), glm::vec3(1, 0, 0), glm::vec3(-1, 0, 0),
                                     glm::vec3(0, 0, 1), glm::vec3(0, 0, -1), glm::vec3(0, -1, 0)}) {
            const glm::vec3 at = point + way * lift;
            if (!stuck(body, at)) {
                point = at;
                return;
            }
        }
}

struct Ground {
    bool onGround = false;  // a walkable floor holds the body
    bool onSlope = false;   // a floor too steep to stand on is under it
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
};

Ground groundUnder(const Body& body, const glm::vec3& point, const glm::vec3& velocity) {
    Ground ground;
    const MoveTrace t = trace(body, point, glm::vec3(0.0f, -groundReach, 0.0f));
    if (t.startSolid) {
        ground.onGround = true;
        return ground;
    }
    if (t.fraction >= 1.0f) return ground;
    // Moving up and away from the plane: a jump or a pad's throw, not a stand.
    if (velocity.y > 0.0f && glm::dot(velocity, t.normal) > 10.0f) return ground;
    ground.normal = t.normal;
    if (t.normal.y < mapWalkableNormal) {
        ground.onSlope = true;
        return ground;
    }
    ground.onGround = true;
    return ground;
}

// Moves the point along the velocity for `time`, sliding along every plane
// it meets; true when it met any. With gravity the velocity falls over the
// move and the move takes the mean of the two.
bool slideMove(const Body& body, glm::vec3& point, glm::vec3& velocity, float time, bool gravity,
               const Ground& ground) {
    glm::vec3 endVelocity = velocity;
    if (gravity) {
        endVelocity.y -= mapGravity * time;
        velocity.y = (velocity.y + endVelocity.y) * 0.5f;
        if (ground.onGround || ground.onSlope) velocity = clipVelocity(velocity, ground.normal);
    }
    glm::vec3 planes[maxPlanes];
    int planeCount = 0;
    if (ground.onGround || ground.onSlope) planes[planeCount++] = ground.normal;
    // The way it went first is a plane too, so no clip turns it back.
    if (glm::length(velocity) > 0.0f) planes[planeCount++] = glm::normalize(velocity);

    float timeLeft = time;
    int bump = 0;
    for (; bump < maxBumps; ++bump) {
        const MoveTrace t = trace(body, point, velocity * timeLeft);
        if (t.startSolid && t.fraction <= 0.0f) {
            velocity.y = 0.0f;
            return true;
        }
        if (t.fraction > 0.0f) point = t.end;
        if (t.fraction >= 1.0f) break;
        timeLeft -= timeLeft * t.fraction;
        if (planeCount >= maxPlanes) {
            velocity = glm::vec3(0.0f);
            return true;
        }
        // Met the same plane again: push off it a little rather than clip again.
        bool again = false;
        for (int i = 0; i < planeCount && !again; ++i)
            if (glm::dot(t.normal, planes[i]) > 0.99f) {
                velocity += t.normal;
                again = true;
            }
        if (again) continue;
        planes[planeCount++] = t.normal;

        for (int i = 0; i < planeCount; ++i) {
            if (glm::dot(velocity, planes[i]) >= 0.1f) continue;
            glm::vec3 clipped = clipVelocity(velocity, planes[i]);
            glm::vec3 endClipped = clipVelocity(endVelocity, planes[i]);
            bool stopped = false;
            for (int j = 0; j < planeCount && !stopped; ++j) {
                if (j == i || glm::dot(clipped, planes[j]) >= 0.1f) continue;
                clipped = clipVelocity(clipped, planes[j]);
                endClipped = clipVelocity(endClipped, planes[j]);
                if (glm::dot(clipped, planes[i]) >= 0.0f) continue;
                // Into both: along the crease between them.
                const glm::vec3 crease = glm::cross(planes[i], planes[j]);
                if (glm::length(crease) <= 0.0f) {
                    stopped = true;
                    break;
                }
                const glm::vec3 along = glm::normalize(crease);
                clipped = along * glm::dot(along, velocity);
                endClipped = along * glm::dot(along, endVelocity);
                for (int k = 0; k < planeCount; ++k) {
                    if (k == i || k == j || glm::dot(clipped, planes[k]) >= 0.1f) continue;
                    stopped = true;  // a corner of three planes
                    break;
                }
            }
            if (stopped) {
                velocity = glm::vec3(0.0f);
                return true;
            }
            velocity = clipped;
            endVelocity = endClipped;
            break;
        }
    }
    if (gravity) velocity = endVelocity;
    return bump != 0;
}

// The slide, and where it met something, the same slide from a stair
// higher, set down again: so stairs and low edges are walked up.
void stepSlideMove(const Body& body, glm::vec3& point, glm::vec3& velocity, float time, bool gravity,
                   const Ground& ground) {
    const glm::vec3 startPoint = point, startVelocity = velocity;
    if (!slideMove(body, point, velocity, time, gravity, ground)) return;

    // Rising (a jump, a pad) it steps up only onto a floor right below.
    const MoveTrace below = trace(body, startPoint, glm::vec3(0.0f, -mapStepHeight, 0.0f));
    if (velocity.y > 0.0f && (below.fraction >= 1.0f || below.normal.y < mapWalkableNormal)) return;

    const MoveTrace up = trace(body, startPoint, glm::vec3(0.0f, mapStepHeight, 0.0f));
    if (up.startSolid) return;
    const float stepSize = up.end.y - startPoint.y;
    glm::vec3 stepped = up.end, steppedVelocity = startVelocity;
    slideMove(body, stepped, steppedVelocity, time, gravity, ground);
    const MoveTrace down = trace(body, stepped, glm::vec3(0.0f, -stepSize, 0.0f));
    if (!down.startSolid) stepped = down.end;
    if (down.fraction < 1.0f) steppedVelocity = clipVelocity(steppedVelocity, down.normal);
    // The step is kept only when it went farther across than the plain slide.
    const glm::vec2 plain(point.x - startPoint.x, point.z - startPoint.z);
    const glm::vec2 high(stepped.x - startPoint.x, stepped.z - startPoint.z);
    if (glm::dot(high, high) > glm::dot(plain, plain)) {
        point = stepped;
        velocity = steppedVelocity;
    }
}

void applyFriction(glm::vec3& velocity, float time) {
    const float speed = glm::length(glm::vec2(velocity.x, velocity.z));
    if (speed < 1.0f) {
        velocity.x = velocity.z = 0.0f;
        return;
    }
    const float control = std::max(speed, mapStopSpeed);
    const float kept = std::max(0.0f, speed - control * mapFriction * time) / speed;
    velocity *= kept;
}

// Water holds back every way alike, up and down too.
void applyWaterFriction(glm::vec3& velocity, float time) {
    const float speed = glm::length(velocity);
    if (speed < 1.0f) {
        velocity = glm::vec3(0.0f);
        return;
    }
    velocity *= std::max(0.0f, speed - speed * mapWaterFriction * 2.0f * time) / speed;
}

void accelerate(glm::vec3& velocity, const glm::vec3& wishDir, float wishSpeed, float acceleration, float time) {
    const float addSpeed = wishSpeed - glm::dot(velocity, wishDir);
    if (addSpeed <= 0.0f) return;
    velocity += wishDir * std::min(acceleration * time * wishSpeed, addSpeed);
}

// One piece of an update: no longer than mapMovePiece.
void movePiece(World& world, const Body& body, const MapMoveWish& wish, float time) {
    Player& player = world.player;
    glm::vec3 point(player.x, player.y, player.z);
    glm::vec3 velocity(player.flightX, player.fallSpeed, player.flightZ);
    unstick(body, point);
    Ground ground = groundUnder(body, point, velocity);

    if (ground.onGround && wish.jump && !player.jumpHeld) {
        velocity.y = mapJumpSpeed;
        player.jumpHeld = true;
        ground = Ground{};
    }
    const glm::vec3 ahead(sinDegrees(player.heading), 0.0f, -cosDegrees(player.heading));
    if (swimsAt(body, point)) {
        // Ahead or back at half speed, Space up; with no key the body sinks slowly.
        applyWaterFriction(velocity, time);
        glm::vec3 swim = ahead * (wish.forward * mapRunSpeed);
        if (wish.jump) swim.y += mapRunSpeed;
        if (wish.forward == 0.0f && !wish.jump) swim.y -= mapSinkSpeed;
        const float swimLength = glm::length(swim);
        if (swimLength > 0.0f)
            accelerate(velocity, swim / swimLength, std::min(swimLength, mapRunSpeed) * mapSwimScale,
                       mapWaterAcceleration, time);
        if (ground.onGround && glm::dot(velocity, ground.normal) < 0.0f)
            velocity = clipVelocity(velocity, ground.normal);
        slideMove(body, point, velocity, time, false, ground);
    } else if (ground.onGround) {
        applyFriction(velocity, time);
        glm::vec3 wishDir = clipVelocity(ahead, ground.normal);
        const float wishLength = glm::length(wishDir);
        if (wish.forward != 0.0f && wishLength > 0.0f) {
            wishDir = wishDir / wishLength * (wish.forward > 0.0f ? 1.0f : -1.0f);
            accelerate(velocity, wishDir, mapRunSpeed, mapAcceleration, time);
        }
        // Along the floor at the speed it had, so a slope neither slows nor throws it.
        const float speed = glm::length(velocity);
        velocity = clipVelocity(velocity, ground.normal);
        if (glm::length(velocity) > 0.0f) velocity = glm::normalize(velocity) * speed;
        if (glm::length(velocity) > 0.0f) stepSlideMove(body, point, velocity, time, false, ground);
    } else {
        if (wish.forward != 0.0f)
            accelerate(velocity, ahead * (wish.forward > 0.0f ? 1.0f : -1.0f), mapRunSpeed, mapAirAcceleration,
                       time);
        if (ground.onSlope) velocity = clipVelocity(velocity, ground.normal);
        stepSlideMove(body, point, velocity, time, true, ground);
    }

    // Walking off a stair's edge keeps to the stairs below rather than falling.
    const Ground after = groundUnder(body, point, velocity);
    if (ground.onGround && !after.onGround && velocity.y <= 0.0f && !swimsAt(body, point)) {
        const MoveTrace down = trace(body, point, glm::vec3(0.0f, -mapStepHeight, 0.0f));
        if (!down.startSolid && down.fraction < 1.0f && down.normal.y >= mapWalkableNormal) {
            point = down.end;
            velocity = clipVelocity(velocity, down.normal);
        }
    }
    const Ground now = groundUnder(body, point, velocity);
    if (now.onGround && velocity.y < 0.0f && !swimsAt(body, point)) velocity.y = 0.0f;
    player.x = point.x;
    player.y = point.y;
    player.z = point.z;
    player.flightX = velocity.x;
    player.fallSpeed = velocity.y;
    player.flightZ = velocity.z;
    player.airborne = !now.onGround;
}

}  // namespace

namespace {

// The level and the movers where they are now.
struct Solids {
    const CollisionWorld& level;
    const Movers& movers;
    bool hits(const glm::vec3& centre, const glm::vec3& half) const {
        return boxHitsWorld(level, centre, half) || boxHitsMovers(movers, centre, half);
    }
    glm::vec3 normal(const glm::vec3& centre, const glm::vec3& half, const glm::vec3& way) const {
        glm::vec3 n(0.0f);
        if (!boxHitsWorld(level, centre, half) && moverTouchedNormal(movers, centre, half, way, n)) return n;
        return touchedNormal(level, centre, half, way);
    }
};

const Movers noMovers{};

}  // namespace

MoveTrace traceBox(const CollisionWorld& collision, const glm::vec3& centre, const glm::vec3& half,
                   const glm::vec3& move) {
    return traceBox(collision, noMovers, centre, half, move);
}

MoveTrace traceBox(const CollisionWorld& collision, const Movers& movers, const glm::vec3& centre,
                   const glm::vec3& half, const glm::vec3& move) {
    const Solids solids{collision, movers};
    const auto boxHitsWorld = [&](const Solids& s, const glm::vec3& c, const glm::vec3& h) { return s.hits(c, h); };
    MoveTrace t;
    t.end = centre + move;
    const float length = glm::length(move);
    const glm::vec3 way = length > 0.0f ? move / length : glm::vec3(0.0f);
    if (boxHitsWorld(solids, centre, half)) {
        t.startSolid = true;
        if (length > 0.0f && length < 1.0e5f && !boxHitsWorld(solids, t.end, half)) return t;
        t.fraction = 0.0f;
        t.end = centre;
        t.normal = -way;
        return t;
    }
    if (!(length > 0.0f)) return t;
    if (!(length < 1.0e5f)) {
        t.fraction = 0.0f;
        t.end = centre;
        t.normal = -way;
        return t;
    }
    // Free all the way when the box that holds the whole sweep is.
    if (!boxHitsWorld(solids, centre + move * 0.5f, half + glm::abs(move) * 0.5f)) return t;
    // Pieces no longer than the box's smallest half size overlap, so no
    // wall lies between two of them unseen; then halvings find the contact.
    const float spacing = std::max(0.25f, std::min(half.x, std::min(half.y, half.z)));
    const int pieces = std::max(1, static_cast<int>(std::ceil(length / spacing)));
    float free = 0.0f, hit = -1.0f;
    for (int i = 1; i <= pieces; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(pieces);
        if (boxHitsWorld(solids, centre + move * f, half)) {
            hit = f;
            break;
        }
        free = f;
    }
    if (hit < 0.0f) return t;
    for (int i = 0; i < traceHalvings; ++i) {
        const float middle = (free + hit) * 0.5f;
        if (boxHitsWorld(solids, centre + move * middle, half)) hit = middle;
        else free = middle;
    }
    t.fraction = std::max(0.0f, free - surfaceGap / length);
    t.end = centre + move * t.fraction;
    t.normal = solids.normal(centre + move * hit, half, way);
    return t;
}

float eyeAboveFeetOf(const LevelRules& rules) {
    return rules.eyeAboveFloor > 0.0f ? rules.eyeAboveFloor : mapDefaultEyeAboveFeet;
}

CentredBox bodyBoxAt(const LevelRules& rules, const glm::vec3& point) {
    const float feet = point.y - eyeAboveFeetOf(rules);
    return CentredBox{glm::vec3(point.x, feet + mapBodyHeight * 0.5f, point.z),
                   glm::vec3(mapBodyHalfWidth, mapBodyHeight * 0.5f, mapBodyHalfWidth)};
}

bool bodyOnGround(const World& world) {
    const Player& player = world.player;
    return groundUnder(bodyOf(world), glm::vec3(player.x, player.y, player.z),
                       glm::vec3(player.flightX, player.fallSpeed, player.flightZ))
        .onGround;
}

bool bodySwims(const World& world) {
    const Player& player = world.player;
    return swimsAt(bodyOf(world), glm::vec3(player.x, player.y, player.z));
}

bool moveOnMap(World& world, const MapMoveWish& wish, double seconds) {
    Player& player = world.player;
    if (player.dead) return false;
    if (!wish.jump) player.jumpHeld = false;
    const glm::vec3 before(player.x, player.y, player.z);
    const Body body = bodyOf(world);
    // A stall of more than a quarter of a second is taken as one, so a
    // hitch never throws the player through a floor.
    const double left = std::min(std::max(seconds, 0.0), 0.25);
    const int pieces = std::max(1, static_cast<int>(std::ceil(left / mapMovePiece - 1.0e-9)));
    for (int i = 0; i < pieces; ++i) movePiece(world, body, wish, static_cast<float>(left / pieces));
    return glm::vec3(player.x, player.y, player.z) != before;
}
