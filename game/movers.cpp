/*
 * Builds the doors, buttons, lifts, trains, and bobbing, turning and swinging pieces of a map from
 * its entity text, then moves them with the player and enemies in the way. makeMovers reads the
 * entities once into movers, collision shapes, triggers, relays and path corners that refer to
 * each other by index or name id. On each step stepMovers releases delayed fires, tests touches,
 * passes the fires on, advances the movers one at a time and lets carryAlong carry the player or
 * refuse the move. A refused move is put back from a copy. The box tests at the end work in a
 * mover's own frame, so its shape is never rebuilt as it moves.
 */
#include "game/movers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "assets/brush_entities.h"
#include "assets/entities.h"
#include "assets/frame_turn.h"
#include "game/map_movement.h"
#include "game/world.h"

namespace {

constexpr float pi = 3.14159265358979f;
// The engine's defaults, where the entity text names none.
constexpr float doorSpeed = 400.0f, doorWait = 2.0f, doorLip = 8.0f;
constexpr float buttonSpeed = 40.0f, buttonWait = 1.0f, buttonLip = 4.0f;
constexpr float platSpeed = 200.0f, platWait = 1.0f;
// The height is in units to each side of the middle place, the period in seconds for a full cycle.
constexpr float bobbingHeight = 32.0f, bobbingPeriod = 4.0f;
// Degrees per second, where pendulumSwing below is the largest angle in degrees.
constexpr float rotatingSpeed = 100.0f;
constexpr float pendulumSwing = 30.0f;
constexpr float trainSpeed = 100.0f;
constexpr float triggerWait = 0.5f, delayWait = 1.0f;
// A door's approach volume reaches this far on both sides of its thinnest axis.
constexpr float doorReach = 120.0f;
// Bounds on what the text may ask for: no way longer than the largest map.
constexpr float longestWay = 65536.0f;
// How many fires one step passes on, so a ring of relays cannot hang it.
constexpr int firesPerStep = 256;
// How many corners a train passes in one step (zero-length legs in a ring).
constexpr int cornersPerStep = 16;
// How far under the feet a mover still carries the body.
constexpr float rideReach = 0.5f;
// How near a body comes to a button to press it.
constexpr float pressReach = 2.0f;

// A key that is present but holds no number reads as 0, since atof gives 0 for it; the fallback
// covers a missing key and values such as "inf" or "nan". Negative numbers pass through, which
// "wait" and "lip" depend on.
float numberField(const LevelEntity& entity, const char* key, float fallback) {
    const std::string* value = entityField(entity, key);
    if (!value) return fallback;
    const float number = float(std::atof(value->c_str()));
    return std::isfinite(number) ? number : fallback;
}

// A speed or period: the default when missing, not positive or absurd.
float positiveField(const LevelEntity& entity, const char* key, float fallback) {
    const float number = numberField(entity, key, fallback);
    // A speed of 0 or -5 gives the fallback, so later divisions by a period or a speed do not meet
    // zero. The fallback itself is not checked: readCorners passes 0 to mean that no speed was
    // given.
    return number > 0.0f && number < 1.0e6f ? number : fallback;
}

int spawnFlags(const LevelEntity& entity) { return int(numberField(entity, "spawnflags", 0.0f)); }

glm::vec3 originOf(const LevelEntity& entity) {
    const std::string* value = entityField(entity, "origin");
    if (!value) return glm::vec3(0.0f);
    double file[3];
    readEntityVector(*value, file);
    glm::vec3 point = gamePointOf(glm::vec3(float(file[0]), float(file[1]), float(file[2])));
    // Each part is checked alone: one absurd coordinate becomes 0 and the other two are kept.
    for (int q = 0; q < 3; ++q)
        if (!std::isfinite(point[q]) || std::fabs(point[q]) > longestWay) point[q] = 0.0f;
    return point;
}

// The way a door or button moves: its "angle" on the ground, -1 up, -2 down.
glm::vec3 moveDirection(const LevelEntity& entity) {
    float angle = numberField(entity, "angle", 0.0f);
    // When both keys are present "angles" wins, and its second number is the heading. It goes
    // through the same tests below, so a heading of exactly -1 or -2 still means up or down.
    if (const std::string* angles = entityField(entity, "angles")) {
        double file[3];
        readEntityVector(*angles, file);
        angle = std::isfinite(file[1]) ? float(file[1]) : 0.0f;
    }
    if (angle == -1.0f) return glm::vec3(0.0f, 1.0f, 0.0f);
    if (angle == -2.0f) return glm::vec3(0.0f, -1.0f, 0.0f);
    // The heading is taken in the file's axes, where the third is up, and only then turned into
    // the game's: 90 gives (0, 1, 0) in the file, which gamePointOf converts.
    const float radians = angle * pi / 180.0f;
    return gamePointOf(glm::vec3(std::cos(radians), std::sin(radians), 0.0f));
}

// The model's box in the game's frame.
Box gameBoundsOf(const BspModel& model) {
    const glm::vec3 a = gamePointOf(model.mins), b = gamePointOf(model.maxs);
    // Turning the axes can swap which corner is the smaller one, so the two are sorted again on
    // each axis.
    Box box{glm::min(a, b), glm::max(a, b)};
    for (int q = 0; q < 3; ++q)
        if (!std::isfinite(box.mins[q]) || !std::isfinite(box.maxs[q]) || box.maxs[q] - box.mins[q] > longestWay) {
            // An axis that is not finite or is too long is flattened to zero, which also keeps it
            // out of the travel worked out from this box.
            box.mins[q] = 0.0f;
            box.maxs[q] = 0.0f;
        }
    return box;
}

// How far a door or button goes: its size along the way, less its lip.
float travelOf(const Box& bounds, const glm::vec3& way, float lip) {
    const glm::vec3 size = bounds.maxs - bounds.mins;
    // The size is projected on the way. A door 64 units long that slides along that side with a
    // lip of 8 goes 56; a negative lip makes it go further than its own size.
    const float travel = std::fabs(way.x) * size.x + std::fabs(way.y) * size.y + std::fabs(way.z) * size.z - lip;
    // A lip larger than the door gives 0 rather than a move backwards.
    return std::clamp(travel, 0.0f, longestWay);
}

// Gives each distinct name one number, its index in movers.names, so that firing compares
// integers. A missing or empty name is -1, which the callers treat as no name. The map must be the
// same one for the whole build, or one name would get two numbers.
int32_t nameId(Movers& movers, std::map<std::string, int32_t>& ids, const std::string* name) {
    if (!name || name->empty()) return -1;
    const auto found = ids.find(*name);
    if (found != ids.end()) return found->second;
    const int32_t id = int32_t(movers.names.size());
    movers.names.push_back(*name);
    ids.emplace(*name, id);
    return id;
}

// Where the mover stands for its state, progress and clock.
MoverPlace placeOf(const Mover& mover, const std::vector<PathCorner>& corners) {
    MoverPlace place;
    // The kinds that only turn keep this offset, and so does a train that has no valid corner.
    place.offset = mover.origin;
    switch (mover.kind) {
    case MoverKind::door:
    case MoverKind::button:
    // Progress runs from 0 at the first place to 1 at the second. With first at 0 and second 56
    // up, a progress of 0.25 stands 14 above the origin.
    case MoverKind::plat: place.offset = mover.origin + mover.first + (mover.second - mover.first) * mover.progress; break;
    case MoverKind::bobbing:
        // The phase is a fraction of a cycle, not an angle. With a height of 32, a period of 4 and
        // no phase, the piece is at the middle at 0 seconds and 32 along its axis at 1 second.
        place.offset = mover.origin +
                       mover.axis * (mover.amplitude * float(std::sin(2.0 * pi * (mover.clock / mover.period + mover.phase))));
        break;
    case MoverKind::rotating: {
        // The whole turns are dropped before the angle is narrowed to float, so a long running
        // clock does not make the turning coarse. At 100 degrees a second, 10 seconds give 1000,
        // which leaves 280.
        const float degrees = float(std::fmod(double(mover.amplitude) * mover.clock, 360.0));
        place.turn = glm::mat3(glm::rotate(glm::mat4(1.0f), degrees * pi / 180.0f, mover.axis));
        break;
    }
    case MoverKind::pendulum: {
        const float degrees =
            mover.amplitude * float(std::sin(2.0 * pi * (mover.clock / mover.period + mover.phase)));
        place.turn = glm::mat3(glm::rotate(glm::mat4(1.0f), degrees * pi / 180.0f, mover.axis));
        break;
    }
    case MoverKind::train: {
        const auto inside = [&](int32_t c) { return c >= 0 && size_t(c) < corners.size(); };
        if (inside(mover.fromCorner)) {
            // Corner points are places in the map, so they replace the mover's own origin instead
            // of adding to it.
            place.offset = corners[size_t(mover.fromCorner)].point;
            if (inside(mover.toCorner))
                place.offset += (corners[size_t(mover.toCorner)].point - place.offset) * mover.progress;
        }
        break;
    }
    }
    return place;
}

// Boxes that only touch count as meeting, because the comparisons are strict.
bool boxesMeet(const Box& box, const glm::vec3& centre, const glm::vec3& half) {
    for (int q = 0; q < 3; ++q)
        if (box.mins[q] - centre[q] > half[q] || box.maxs[q] - centre[q] < -half[q]) return false;
    return true;
}

void addMoverEvent(Movers& movers, MoverEventKind kind, int32_t index) {
    // The event takes its position from placedBounds as they are now. During an advance that is
    // still the place from before this step's move, since setPlace runs afterwards.
    const Mover& mover = movers.movers[size_t(index)];
    movers.events.push_back(MoverEvent{kind, index, boxCentre(mover.placedBounds)});
    // The total keeps counting when the list is cleared, so whatever takes an event back must
    // lower it too, as stepMovers does.
    ++movers.eventTotal;
}

void setPlace(Movers& movers, Mover& mover) {
    // Has to run after a change to progress, clock or corners. The place and its bounds are read
    // separately later, and boxHitsMovers would pass over a mover whose bounds lag behind its
    // place.
    mover.place = placeOf(mover, movers.corners);
    mover.placedBounds = boxMovedBy(mover.bounds, moverMatrix(mover));
}

// What a door, button or lift does when fired or touched: from rest it
// starts, at its second place it waits anew, on its way back it turns round.
void useBinary(Movers& movers, int32_t index) {
    Mover& mover = movers.movers[size_t(index)];
    switch (mover.state) {
    case MoverState::atFirst:
        mover.state = MoverState::toSecond;
        addMoverEvent(movers, mover.kind == MoverKind::button ? MoverEventKind::pressed : MoverEventKind::started,
                      index);
        break;
    // Standing in a door's approach volume comes here on every step, which is what holds the door
    // open: the wait starts counting only once the volume is empty.
    case MoverState::atSecond: mover.waitLeft = mover.wait; break;
    // Progress is left alone, so the way back out begins where the door had got to.
    case MoverState::toFirst: mover.state = MoverState::toSecond; break;
    case MoverState::toSecond: break;
    }
}

// A door's team moves as one.
void useTeam(Movers& movers, int32_t index) {
    // The team number is the index of the team's first door, given in makeMovers; a negative one
    // means the mover acts alone.
    const int32_t team = movers.movers[size_t(index)].team;
    if (team < 0) {
        useBinary(movers, index);
        return;
    }
    for (size_t m = 0; m < movers.movers.size(); ++m)
        if (movers.movers[m].team == team) useBinary(movers, int32_t(m));
}

// These three kinds share the four states and the progress from 0 to 1. The others run by clock or
// corners and do not answer to being fired.
bool isBinary(MoverKind kind) { return kind == MoverKind::door || kind == MoverKind::button || kind == MoverKind::plat; }

// Passes fires on, breadth first, up to firesPerStep of them.
void fireNames(Movers& movers, std::vector<int32_t>& queue) {
    int fired = 0;
    // The queue grows inside this loop, so it is walked by index: an iterator or reference could
    // be left dangling by push_back.
    for (size_t at = 0; at < queue.size() && fired < firesPerStep; ++at, ++fired) {
        const int32_t name = queue[at];
        if (name < 0) continue;
        for (size_t m = 0; m < movers.movers.size(); ++m) {
            const Mover& mover = movers.movers[m];
            // A team with several doors of this name is used once for each. The repeats change
            // nothing, because the first use leaves its doors at their second place or on the way
            // there.
            if (mover.targetName == name && isBinary(mover.kind)) useTeam(movers, int32_t(m));
        }
        for (const MoverRelay& relay : movers.relays) {
            if (relay.name != name || relay.target < 0) continue;
            // A delayed fire leaves this pass and is picked up by stepMovers once the mover clock
            // reaches its time; one without delay joins the end of the queue and counts toward the
            // same bound.
            if (relay.delay > 0.0f) movers.pending.push_back(PendingFire{relay.target, movers.time + relay.delay});
            else queue.push_back(relay.target);
        }
    }
    queue.clear();
    // Delays that keep firing each other are bounded too.
    if (movers.pending.size() > size_t(firesPerStep)) movers.pending.resize(size_t(firesPerStep));
}

// Moves a binary mover on by `seconds`; fires its target on arrival.
void advanceBinary(Movers& movers, int32_t index, double seconds, std::vector<int32_t>& fires) {
    Mover& mover = movers.movers[size_t(index)];
    // Speed is in units a second while progress is a share of the way, so the step is divided by
    // the length. A way of 100 at speed 400 over 0.01 seconds adds 0.04, which makes 25 such
    // steps. A way of no length is finished in one step.
    const float way = glm::length(mover.second - mover.first);
    const float step = way > 0.0f ? float(mover.speed * seconds / way) : 1.0f;
    switch (mover.state) {
    case MoverState::atFirst: break;
    case MoverState::toSecond:
        mover.progress = std::min(1.0f, mover.progress + step);
        if (mover.progress >= 1.0f) {
            mover.state = MoverState::atSecond;
            mover.waitLeft = mover.wait;
            if (mover.kind != MoverKind::button) addMoverEvent(movers, MoverEventKind::stopped, index);
            // The target fires on reaching the second place, not on starting and not on the
            // return. It goes into the caller's queue, so nothing else changes state in the middle
            // of an advance.
            if (mover.target >= 0) fires.push_back(mover.target);
        }
        break;
    case MoverState::atSecond:
        // A negative wait means the mover stays at its second place for good.
        if (mover.wait < 0.0f) break;
        mover.waitLeft -= seconds;
        if (mover.waitLeft <= 0.0) {
            mover.state = MoverState::toFirst;
            if (mover.kind != MoverKind::button) addMoverEvent(movers, MoverEventKind::started, index);
        }
        break;
    case MoverState::toFirst:
        mover.progress = std::max(0.0f, mover.progress - step);
        if (mover.progress <= 0.0f) {
            mover.state = MoverState::atFirst;
            if (mover.kind != MoverKind::button) addMoverEvent(movers, MoverEventKind::stopped, index);
        }
        break;
    }
}

// Spends the step's time along the path, on waits first and then on legs, and carries what is left
// past each corner. A train can therefore finish one leg and begin the next in the same step
// without losing time.
void advanceTrain(Movers& movers, int32_t index, double seconds) {
    Mover& mover = movers.movers[size_t(index)];
    const auto inside = [&](int32_t c) { return c >= 0 && size_t(c) < movers.corners.size(); };
    double left = seconds;
    for (int passed = 0; passed < cornersPerStep && left > 0.0; ++passed) {
        // A missing corner at either end means the train has stopped or had no path.
        if (!inside(mover.fromCorner) || !inside(mover.toCorner)) return;
        if (mover.waitLeft > 0.0) {
            const double waited = std::min(left, mover.waitLeft);
            mover.waitLeft -= waited;
            left -= waited;
            if (mover.waitLeft > 0.0) return;
            addMoverEvent(movers, MoverEventKind::started, index);
        }
        const PathCorner& from = movers.corners[size_t(mover.fromCorner)];
        const PathCorner& to = movers.corners[size_t(mover.toCorner)];
        const float leg = glm::length(to.point - from.point);
        // The speed of a leg belongs to the corner it leaves; a corner without one has 0 and falls
        // back to the train's own.
        const float speed = from.speed > 0.0f ? from.speed : mover.speed;
        const double legTime = leg > 0.0f ? leg / speed : 0.0;
        const double remaining = legTime * (1.0 - mover.progress);
        // A leg of 100 units at speed 100 takes 1 second, so 0.25 seconds add 0.25 to the
        // progress. A leg of no length has nothing remaining and fails this test, so the division
        // by legTime is not reached with zero.
        if (left < remaining) {
            mover.progress += float(left / legTime);
            return;
        }
        left -= remaining;
        mover.fromCorner = mover.toCorner;
        mover.toCorner = to.next;
        mover.progress = 0.0f;
        if (to.wait < 0.0f || !inside(to.next)) {
            addMoverEvent(movers, MoverEventKind::stopped, index);
            // With no corner ahead, placeOf leaves the train standing exactly on the corner it
            // reached, and later steps return at once.
            mover.toCorner = -1;
            return;
        }
        if (to.wait > 0.0f) {
            mover.waitLeft = to.wait;
            addMoverEvent(movers, MoverEventKind::stopped, index);
        }
    }
}

// The player's body where it stands, when it has one here.
bool playerBody(const World& world, glm::vec3& centre, glm::vec3& half) {
    // Under any other kind of movement, or when dead, the player has no body for the movers: they
    // pass without carrying it, and it sets off no trigger.
    if (world.player.dead || world.rules.movement != PlayerMovement::mapMovement) return false;
    const CentredBox body = bodyBoxAt(world.rules, glm::vec3(world.player.x, world.player.y, world.player.z));
    centre = body.centre;
    half = body.half;
    return true;
}

bool enemyBody(const World& world, int e, glm::vec3& centre, glm::vec3& half) {
    const Enemy& enemy = world.enemies[e];
    // The count from the game settings is clamped to the array, and killed enemies no longer block
    // anything.
    if (e >= std::clamp(world.game.enemyCount, 0, enemyTotal) || enemy.killed) return false;
    const ModelBox& model = enemyBoxOf(world.rules, enemy.model);
    centre = model.centre + glm::vec3(enemy.x, enemy.y, enemy.z);
    half = model.half;
    return true;
}

bool solidAt(const World& world, const glm::vec3& centre, const glm::vec3& half) {
    // The movers are tested where they stand now, including the one being moved, whose new place
    // is already set.
    return boxHitsWorld(world.rules.collisionWorld, centre, half) || boxHitsMovers(world.movers, centre, half);
}

// Moves mover `index` from `before` to where it stands now, carrying or
// pushing the player; false when the player (or an enemy) blocks it.
bool carryAlong(World& world, int32_t index, const MoverPlace& before) {
    Movers& movers = world.movers;
    const MoverPlace& after = movers.movers[size_t(index)].place;
    // Enemies are not carried or pushed. One that the new place would overlap stops the mover, and
    // this is settled before the player has been moved.
    for (int e = 0; e < enemyTotal; ++e) {
        glm::vec3 centre, half;
        if (enemyBody(world, e, centre, half) && boxHitsMoverAt(movers, index, after, centre, half)) return false;
    }
    glm::vec3 centre, half;
    if (!playerBody(world, centre, half)) return true;
    // Riding means clear of the mover at its old place but touching it when lowered by rideReach.
    // A body that already overlaps it is not a rider.
    const bool rides = !boxHitsMoverAt(movers, index, before, centre, half) &&
                       boxHitsMoverAt(movers, index, before, centre - glm::vec3(0.0f, rideReach, 0.0f), half);
    const bool struck = boxHitsMoverAt(movers, index, after, centre, half);
    if (!rides && !struck) return true;
    // The body's point goes where the mover takes the point under it.
    const glm::vec3 point(world.player.x, world.player.y, world.player.z);
    // The point is taken into the mover's old frame, where the transpose undoes the turn, and
    // brought out through the new one. A lift that rises from 0 to 2 takes a point at height 40 to
    // 42; on a turning piece the point also goes round the pivot. The player's heading is not
    // touched.
    const glm::vec3 moved = after.turn * (glm::transpose(before.turn) * (point - before.offset)) + after.offset;
    const glm::vec3 delta = moved - point;
    if (!solidAt(world, centre + delta, half)) {
        world.player.x += delta.x;
        world.player.y += delta.y;
        world.player.z += delta.z;
        return true;
    }
    // A rider with no room to go along, such as one held by a wall, is left behind while the mover
    // goes on. Only a body that the new place overlaps stops it.
    return !struck;
}

// The player or an enemy is in the box.
bool someoneIn(const World& world, const Box& box, bool enemiesCount) {
    glm::vec3 centre, half;
    if (playerBody(world, centre, half) && boxesMeet(box, centre, half)) return true;
    if (!enemiesCount) return false;
    for (int e = 0; e < enemyTotal; ++e)
        if (enemyBody(world, e, centre, half) && boxesMeet(box, centre, half)) return true;
    return false;
}

// The player stands on mover `index`.
bool playerStandsOn(const World& world, int32_t index) {
    glm::vec3 centre, half;
    if (!playerBody(world, centre, half)) return false;
    const Mover& mover = world.movers.movers[size_t(index)];
    // The body is lowered by rideReach because feet resting on the mover need not touch it.
    return boxHitsMoverAt(world.movers, index, mover.place, centre - glm::vec3(0.0f, rideReach, 0.0f), half);
}

// A button is pressed by walking into it, not by standing where it pushed
// the player back to.
bool movesToward(const World& world, const Mover& mover) {
    const Player& player = world.player;
    const glm::vec3 velocity(player.flightX, player.fallSpeed, player.flightZ);
    // The way to the button is measured from the player's point to the centre of the button. A
    // player standing still has a product of 0 and does not press, so a button that has returned
    // is not pressed again by someone merely next to it.
    const glm::vec3 toward = boxCentre(mover.placedBounds) - glm::vec3(player.x, player.y, player.z);
    return glm::dot(velocity, toward) > 0.0f;
}

void touchMovers(World& world, std::vector<int32_t>& fires) {
    Movers& movers = world.movers;
    for (MoverTrigger& trigger : movers.triggers) {
        if (trigger.kind == MoverTriggerKind::doorApproach) {
            if (trigger.mover < 0 || size_t(trigger.mover) >= movers.movers.size()) continue;
            // A door already opening has nothing to gain from a touch. In the other states the
            // touch opens it, renews its wait or turns it round.
            if (movers.movers[size_t(trigger.mover)].state == MoverState::toSecond) continue;
            if (someoneIn(world, trigger.volume, true)) useTeam(movers, trigger.mover);
        } else if (movers.time >= trigger.readyAt && someoneIn(world, trigger.volume, false)) {
            // With a wait of 0.5, a trigger touched at time 10 fires once and then not before
            // 10.5, however long the player stands in it.
            trigger.readyAt = movers.time + trigger.wait;
            fires.push_back(trigger.target);
        }
    }
    glm::vec3 centre, half;
    for (size_t m = 0; m < movers.movers.size(); ++m) {
        // Both tests ask for the first place, so a button or lift under way is not used again by
        // the same touch. A lift with a name is left to whatever fires that name.
        Mover& mover = movers.movers[m];
        if (mover.kind == MoverKind::button && mover.state == MoverState::atFirst && playerBody(world, centre, half) &&
            boxesMeet(mover.placedBounds, centre, half + glm::vec3(pressReach)) && movesToward(world, mover))
            useBinary(movers, int32_t(m));
        // A lift rises under whoever stands on it, waits its second and comes down with them.
        if (mover.kind == MoverKind::plat && mover.targetName < 0 && mover.state == MoverState::atFirst &&
            playerStandsOn(world, int32_t(m)))
            useBinary(movers, int32_t(m));
    }
}

// Works in two passes because a corner may name one that comes later in the text. It runs before
// other names are added, so in the second pass the ids hold corner names only.
void readCorners(Movers& movers, std::map<std::string, int32_t>& ids, const std::vector<LevelEntity>& entities) {
    for (const LevelEntity& entity : entities) {
        const std::string* kind = entityField(entity, "classname");
        if (!kind || *kind != "path_corner") continue;
        PathCorner corner;
        corner.point = originOf(entity);
        corner.wait = numberField(entity, "wait", 0.0f);
        corner.speed = positiveField(entity, "speed", 0.0f);
        corner.name = nameId(movers, ids, entityField(entity, "targetname"));
        movers.corners.push_back(corner);
    }
    // Each corner's next is the first corner its target names.
    size_t at = 0;
    for (const LevelEntity& entity : entities) {
        const std::string* kind = entityField(entity, "classname");
        if (!kind || *kind != "path_corner") continue;
        const std::string* target = entityField(entity, "target");
        // The count comes first because the lookup with brackets would add an unknown name with id
        // 0, which is a real name's number.
        if (target && ids.count(*target)) {
            const int32_t name = ids[*target];
            for (size_t c = 0; c < movers.corners.size(); ++c)
                if (movers.corners[c].name == name) {
                    movers.corners[at].next = int32_t(c);
                    break;
                }
        }
        // This counts the same entities in the same order as the first pass, so it is the corner's
        // index. A corner skipped in one pass only would link the wrong ones.
        ++at;
    }
}

int32_t cornerNamed(const Movers& movers, const std::map<std::string, int32_t>& ids, const std::string* name) {
    if (!name) return -1;
    const auto found = ids.find(*name);
    if (found == ids.end()) return -1;
    for (size_t c = 0; c < movers.corners.size(); ++c)
        if (movers.corners[c].name == found->second) return int32_t(c);
    return -1;
}

// The door's approach volume: its team's bounds at rest, widened along
// their thinnest axis.
void addDoorTriggers(Movers& movers) {
    for (size_t m = 0; m < movers.movers.size(); ++m) {
        const Mover& door = movers.movers[m];
        // A door with a name waits to be fired and gets no approach volume. One named door in a
        // team takes the volume away from the whole team, which the flag below collects.
        if (door.kind != MoverKind::door || door.targetName >= 0) continue;
        if (door.team >= 0 && door.team != int32_t(m)) continue;  // one volume per team, at its first door
        Box volume = door.placedBounds;
        bool named = false;
        for (const Mover& other : movers.movers)
            if (door.team >= 0 && other.team == door.team) {
                growBox(volume, other.placedBounds);
                named = named || other.targetName >= 0;
            }
        if (named) continue;
        const glm::vec3 size = volume.maxs - volume.mins;
        // A door 96 wide, 128 high and 16 thick is thinnest through its thickness, so the volume
        // there becomes 16 + 2 * 120 = 256 deep. When sizes are equal, the earlier axis is taken.
        const int thinnest = size.x <= size.y && size.x <= size.z ? 0 : (size.y <= size.z ? 1 : 2);
        volume.mins[thinnest] -= doorReach;
        volume.maxs[thinnest] += doorReach;
        MoverTrigger trigger;
        trigger.kind = MoverTriggerKind::doorApproach;
        trigger.volume = volume;
        trigger.mover = int32_t(m);
        movers.triggers.push_back(trigger);
    }
}

}  // namespace

// Gives an empty set for a failed level or one without moving models. The corners must be read
// before the entities are walked, since a train looks up its first corner as it is made, and the
// door volumes come last because they need every door of a team in place.
Movers makeMovers(const Level& level) {
    Movers movers;
    if (level.failed || level.movingModels.empty()) return movers;
    const std::vector<LevelEntity> entities = parseEntities(level.entities);
    std::map<std::string, int32_t> ids;
    readCorners(movers, ids, entities);
    std::map<std::string, int32_t> teams;
    std::vector<bool> taken(level.models.size(), false);

    for (const LevelEntity& entity : entities) {
        const std::string* kind = entityField(entity, "classname");
        if (!kind) continue;
        // Model 0 is the level itself, so the tests below ask for an index above 0.
        const int64_t model = entityModelIndex(entity, level.models.size());
        if (*kind == "trigger_multiple" && model > 0) {
            MoverTrigger trigger;
            trigger.volume = gameBoundsOf(level.models[size_t(model)]);
            trigger.target = nameId(movers, ids, entityField(entity, "target"));
            trigger.wait = positiveField(entity, "wait", triggerWait);
            // A trigger without a target would have nothing to fire and is not kept.
            if (trigger.target >= 0) movers.triggers.push_back(trigger);
            continue;
        }
        if (*kind == "target_relay" || *kind == "target_delay") {
            MoverRelay relay;
            relay.name = nameId(movers, ids, entityField(entity, "targetname"));
            relay.target = nameId(movers, ids, entityField(entity, "target"));
            // The delay is looked for under "delay", then "wait", and is delayWait when neither
            // holds a positive number.
            if (*kind == "target_delay")
                relay.delay = positiveField(entity, "delay", positiveField(entity, "wait", delayWait));
            // A relay needs a name to be reached by and a target to pass on to; without either it
            // is dropped.
            if (relay.name >= 0 && relay.target >= 0) movers.relays.push_back(relay);
            continue;
        }
        if (model <= 0 || size_t(model) >= level.movingModels.size() || !level.movingModels[size_t(model)] ||
            taken[size_t(model)])
            continue;
        Mover mover;
        mover.model = int32_t(model);
        // The model's bounds set how far a door or button goes; its faces set
        // where it collides (a lift's faces rest lowered below its bounds).
        const Box modelBounds = gameBoundsOf(level.models[size_t(model)]);
        CollisionWorld shape = makeModelCollision(level, int32_t(model));
        // The first node's box stands for the faces only when the shape has nodes and lists no
        // unbounded triangles. Otherwise the model's own bounds are used, so the quick box test
        // does not miss any part.
        mover.bounds = shape.nodes.empty() || !shape.unboundedTriangles.empty() ? modelBounds : shape.nodes[0].bounds;
        mover.origin = originOf(entity);
        mover.targetName = nameId(movers, ids, entityField(entity, "targetname"));
        mover.target = nameId(movers, ids, entityField(entity, "target"));
        const int flags = spawnFlags(entity);
        if (*kind == "func_door" || *kind == "func_button") {
            const bool door = *kind == "func_door";
            mover.kind = door ? MoverKind::door : MoverKind::button;
            const glm::vec3 way = moveDirection(entity);
            mover.second = way * travelOf(modelBounds, way, numberField(entity, "lip", door ? doorLip : buttonLip));
            mover.speed = positiveField(entity, "speed", door ? doorSpeed : buttonSpeed);
            // Read without the check for a positive number, since a negative wait has a meaning:
            // the mover does not come back.
            mover.wait = numberField(entity, "wait", door ? doorWait : buttonWait);
            if (door && (flags & 1)) std::swap(mover.first, mover.second);  // rests open
            if (door) {
                if (const std::string* team = entityField(entity, "team")) {
                    const auto found = teams.find(*team);
                    // The first door of a team gives it the index it is about to have in the list.
                    // addDoorTriggers counts on this to find the team's first door, so nothing may
                    // be pushed or skipped between here and the push below.
                    mover.team = found != teams.end() ? found->second : int32_t(movers.movers.size());
                    if (found == teams.end()) teams.emplace(*team, mover.team);
                }
            }
        } else if (*kind == "func_plat") {
            mover.kind = MoverKind::plat;
            // It rests lowered as placed, and rises by its drop.
            mover.second = glm::vec3(0.0f, liftDrop(entity, level.models[size_t(model)]), 0.0f);
            mover.speed = positiveField(entity, "speed", platSpeed);
            // The wait is fixed; a lift's own "wait" key is not read.
            mover.wait = platWait;
        } else if (*kind == "func_bobbing") {
            mover.kind = MoverKind::bobbing;
            // A negative height is kept, and starts the movement in the other direction.
            mover.amplitude = std::clamp(numberField(entity, "height", bobbingHeight), -longestWay, longestWay);
            // For this kind the "speed" key holds the seconds of one cycle, so a larger number is
            // slower.
            mover.period = positiveField(entity, "speed", bobbingPeriod);
            mover.phase = numberField(entity, "phase", 0.0f);
            // The flags choose an axis of the file, the first or the second, and without either
            // the third, which is up. gamePointOf turns the choice into the game's frame.
            mover.axis = gamePointOf(flags & 1 ? glm::vec3(1, 0, 0) : flags & 2 ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1));
        } else if (*kind == "func_rotating") {
            mover.kind = MoverKind::rotating;
            // The amplitude field differs by kind: degrees a second here, degrees of swing for a
            // pendulum and units for a bobbing piece.
            mover.amplitude = positiveField(entity, "speed", rotatingSpeed);
            mover.axis = gamePointOf(flags & 4 ? glm::vec3(1, 0, 0) : flags & 8 ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1));
        } else if (*kind == "func_pendulum") {
            mover.kind = MoverKind::pendulum;
            mover.amplitude = std::clamp(positiveField(entity, "speed", pendulumSwing), 0.0f, 360.0f);
            // A swing of the model's length below its pivot, under the engine's gravity.
            const float length = std::max(8.0f, std::fabs(level.models[size_t(model)].mins[2]));
            // This is 2 * pi * sqrt(3 * length / gravity), so a pendulum four times as long takes
            // twice the time. The least length of 8 above keeps the period from becoming 0, which
            // placeOf divides by.
            mover.period = 2.0f * pi / std::sqrt(mapGravity / (3.0f * std::min(length, longestWay)));
            mover.phase = numberField(entity, "phase", 0.0f);
            mover.axis = gamePointOf(glm::vec3(1.0f, 0.0f, 0.0f));
        } else if (*kind == "func_train") {
            mover.kind = MoverKind::train;
            mover.speed = positiveField(entity, "speed", trainSpeed);
            mover.fromCorner = cornerNamed(movers, ids, entityField(entity, "target"));
            if (mover.fromCorner >= 0) {
                const PathCorner& first = movers.corners[size_t(mover.fromCorner)];
                mover.toCorner = first.next;
                // The train begins by waiting at its first corner. A negative wait there counts as
                // none, though at a later corner it stops the train for good.
                mover.waitLeft = std::max(0.0f, first.wait);
            }
            // A train's target names its corner and is nothing to fire, so the id set above is
            // cleared.
            mover.target = -1;
        } else {
            continue;
        }
        // Marked only once a mover is really made, so an entity of some other class does not use
        // up the model.
        taken[size_t(model)] = true;
        setPlace(movers, mover);
        // The mover and its shape are pushed together and must keep the same index: the box tests
        // find the shape by the mover's number.
        movers.movers.push_back(mover);
        movers.shapes.push_back(std::move(shape));
    }
    addDoorTriggers(movers);
    return movers;
}

// Fires by name from outside a step. A name the map does not use leaves the queue empty and does
// nothing. Movers it starts begin to move in the next stepMovers, which also clears the events
// added here.
void fireMovers(Movers& movers, const std::string& name) {
    std::vector<int32_t> queue;
    for (size_t n = 0; n < movers.names.size(); ++n)
        if (movers.names[n] == name) queue.push_back(int32_t(n));
    fireNames(movers, queue);
}

void stepMovers(World& world, double seconds) {
    Movers& movers = world.movers;
    movers.events.clear();
    if (movers.movers.empty()) return;
    // A time that is not a number or is negative counts as 0, and a long pause is cut: 1 second
    // moves everything by only 0.25.
    const double step = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, 0.25);
    movers.time += step;

    // The queue is kept from step to step, so a running map allocates nothing here.
    std::vector<int32_t>& fires = movers.fireQueue;
    fires.clear();
    for (size_t p = 0; p < movers.pending.size();) {
        if (movers.pending[p].at <= movers.time) {
            fires.push_back(movers.pending[p].name);
            // Erasing brings the next entry to this index, so the index moves on only when nothing
            // was erased.
            movers.pending.erase(movers.pending.begin() + std::ptrdiff_t(p));
        } else {
            ++p;
        }
    }
    // Touches and their fires come before the advance, so a door opens in the same step in which
    // someone enters its volume.
    touchMovers(world, fires);
    fireNames(movers, fires);

    for (size_t m = 0; m < movers.movers.size(); ++m) {
        // A full copy, since a refused move has to restore the state, progress, waits and corners
        // as well as the place.
        const Mover before = movers.movers[m];
        const size_t eventsBefore = movers.events.size();
        Mover& mover = movers.movers[m];
        if (isBinary(mover.kind)) advanceBinary(movers, int32_t(m), step, fires);
        else if (mover.kind == MoverKind::train) advanceTrain(movers, int32_t(m), step);
        else mover.clock += step;
        // carryAlong reads the new place from the mover, so it has to be set first.
        setPlace(movers, mover);
        if (carryAlong(world, int32_t(m), before.place)) continue;
        // Blocked: it stays where it was; a door or lift on its way back turns round.
        const MoverState state = before.state;
        // The events of a move that did not happen are taken back, or an arrival would be
        // announced again when the move is retried.
        while (movers.events.size() > eventsBefore) {
            movers.events.pop_back();
            --movers.eventTotal;
        }
        mover = before;
        // Closing on someone opens the whole team again. A mover blocked on its way out keeps its
        // state and tries again in the next step.
        if (isBinary(mover.kind) && state == MoverState::toFirst) useTeam(movers, int32_t(m));
    }
    // Targets reached during the advance fire after the last mover has moved, so the order of the
    // list does not decide who starts first. What they start moves in the next step.
    fireNames(movers, fires);
}

// Takes a point of the model to its place in the game: the turn first, then the offset in the last
// column.
glm::mat4 moverMatrix(const Mover& mover) {
    glm::mat4 m(mover.place.turn);
    m[3] = glm::vec4(mover.place.offset, 1.0f);
    return m;
}

namespace {

// The box turned into a mover's frame: its centre, and a turned box held by
// the upright box around it.
CentredBox localBoxOf(const MoverPlace& place, const glm::vec3& centre, const glm::vec3& half) {
    // For a pure turn the transpose is the inverse, so no matrix has to be inverted.
    const glm::mat3 back = glm::transpose(place.turn);
    CentredBox local{back * (centre - place.offset), half};
    // Without a turn the half size stays exact. With one, each axis takes the share of all three
    // sides: half sizes of 15 by 15 turned 45 degrees about the upright become about 21.2 each,
    // while the height stays. The box is then somewhat larger than the body, so a turned mover can
    // be met a little early at the corners.
    if (place.turn != glm::mat3(1.0f))
        for (int q = 0; q < 3; ++q)
            local.half[q] = std::fabs(back[0][q]) * half.x + std::fabs(back[1][q]) * half.y + std::fabs(back[2][q]) * half.z;
    return local;
}

}  // namespace

bool boxHitsMoverAt(const Movers& movers, int32_t index, const MoverPlace& place, const glm::vec3& centre,
                    const glm::vec3& half) {
    // The place is passed in and not read from the mover, so that carryAlong can ask about the old
    // and the new one.
    if (index < 0 || size_t(index) >= movers.shapes.size()) return false;
    const CentredBox local = localBoxOf(place, centre, half);
    return boxHitsWorld(movers.shapes[size_t(index)], local.centre, local.half);
}

bool boxHitsMovers(const Movers& movers, const glm::vec3& centre, const glm::vec3& half) {
    for (size_t m = 0; m < movers.movers.size(); ++m) {
        const Mover& mover = movers.movers[m];
        // The upright bounds rule out most movers cheaply before the triangles are tested.
        if (!boxesMeet(mover.placedBounds, centre, half)) continue;
        if (boxHitsMoverAt(movers, int32_t(m), mover.place, centre, half)) return true;
    }
    return false;
}

bool moverTouchedNormal(const Movers& movers, const glm::vec3& centre, const glm::vec3& half, const glm::vec3& way,
                        glm::vec3& normal) {
    bool found = false;
    // Above any product of two unit vectors, although the found flag already lets the first normal
    // in.
    float best = 2.0f;
    for (size_t m = 0; m < movers.movers.size(); ++m) {
        const Mover& mover = movers.movers[m];
        if (!boxesMeet(mover.placedBounds, centre, half)) continue;
        if (!boxHitsMoverAt(movers, int32_t(m), mover.place, centre, half)) continue;
        const CentredBox local = localBoxOf(mover.place, centre, half);
        // The way is turned into the mover's frame for the search and the normal is turned back.
        // Offsets play no part, because both are directions.
        const glm::vec3 n = mover.place.turn *
                            touchedNormal(movers.shapes[m], local.centre, local.half, glm::transpose(mover.place.turn) * way);
        const float along = glm::dot(n, way);
        // Of several movers touched, the one facing the way most squarely is kept. For a way of
        // (1, 0, 0) a wall's normal of (-1, 0, 0) gives -1 and beats a floor's, which gives 0.
        // When nothing is touched, `normal` is left as it was.
        if (!found || along < best) {
            best = along;
            normal = n;
            found = true;
        }
    }
    return found;
}
