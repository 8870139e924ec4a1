#pragma once
// The level's moving pieces: doors, buttons, lifts, bobbing, rotating and
// swinging pieces and trains, read from the entity text and the brush
// models, and run by the game's tick the way the maps' engine runs them.
// Each mover is one brush model whose faces sit in a collision tree of their
// own, in the model's frame; the mover's place (a translation and a turn)
// carries that frame into the world. What moves into the player carries or
// pushes it, or stops and goes back; the player never ends inside the level.
// Triggers, relays and delays pass fires on to the movers they name. No GL.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "assets/level.h"
#include "game/collision.h"
#include "gfx/box.h"

struct World;

enum class MoverKind : int32_t { door, button, plat, bobbing, rotating, pendulum, train };

// A door's, button's or lift's way between its two places.
enum class MoverState : int32_t { atFirst, toSecond, atSecond, toFirst };

// Where a mover's frame sits: its translation (the entity's origin and how
// far it has moved) and its turn, in the game's frame.
struct MoverPlace {
    glm::vec3 offset{0.0f};
    glm::mat3 turn{1.0f};
};

struct Mover {
    MoverKind kind = MoverKind::door;
    int32_t model = 0;       // the brush model it moves
    glm::vec3 origin{0.0f};  // the entity's origin, game frame
    Box bounds;              // the model's faces in its own frame, game frame

    // Doors, buttons, lifts: the two places (offsets from the origin), the
    // speed in units a second, the wait at the second place in seconds (< 0:
    // stays there until fired again).
    glm::vec3 first{0.0f}, second{0.0f};
    float speed = 0.0f;
    float wait = 0.0f;
    MoverState state = MoverState::atFirst;
    float progress = 0.0f;  // 0 at the first place, 1 at the second
    double waitLeft = 0.0;  // at the second place: seconds until it returns
    int32_t team = -1;      // the first mover of its team, or -1
    int32_t targetName = -1;   // the name fires reach it by (Movers::names), -1 none
    int32_t target = -1;       // the name it fires on arrival at its second place

    // Bobbing, rotating, pendulum: the axis (game frame), the amplitude (units
    // or degrees), the period or degrees a second, and the phase (0..1).
    glm::vec3 axis{0.0f, 1.0f, 0.0f};
    float amplitude = 0.0f;
    float period = 0.0f;
    float phase = 0.0f;

    // Trains: the corner it left and the corner it heads for (Movers::corners),
    // how far it is on that leg (0..1), and the wait left at a corner.
    int32_t fromCorner = -1, toCorner = -1;

    // Where it is now, its bounds there, and its own clock (bobbing,
    // rotating and swinging pieces: stopped while something blocks them).
    MoverPlace place;
    Box placedBounds;
    double clock = 0.0;
};

// A train's path corner: its point (game frame), the next corner (-1 for
// none), its wait in seconds and its speed (0: the train's).
struct PathCorner {
    glm::vec3 point{0.0f};
    int32_t next = -1;
    float wait = 0.0f;
    float speed = 0.0f;
    int32_t name = -1;
};

enum class MoverTriggerKind : int32_t { doorApproach, multiple };

// A volume that fires when a player (or, for a door, an enemy) is in it.
struct MoverTrigger {
    MoverTriggerKind kind = MoverTriggerKind::multiple;
    Box volume;            // game frame
    int32_t mover = -1;    // doorApproach: the door (its team opens with it)
    int32_t target = -1;   // multiple: the name it fires
    float wait = 0.5f;     // multiple: seconds before it fires again
    double readyAt = 0.0;  // the movers' clock when it may fire again
};

// A target_relay (delay 0) or target_delay: fired by `name`, fires `target`.
struct MoverRelay {
    int32_t name = -1;
    int32_t target = -1;
    float delay = 0.0f;
};

struct PendingFire {
    int32_t name = -1;
    double at = 0.0;
};

// What a mover's step says happened, for the sounds and the tests.
enum class MoverEventKind : int32_t { started, stopped, pressed };

struct MoverEvent {
    MoverEventKind kind = MoverEventKind::started;
    int32_t mover = -1;
    glm::vec3 position{0.0f};  // the moved model's middle, game frame
};

struct Movers {
    std::vector<Mover> movers;
    std::vector<CollisionWorld> shapes;  // per mover, in its own frame
    std::vector<PathCorner> corners;
    std::vector<MoverTrigger> triggers;
    std::vector<MoverRelay> relays;
    std::vector<PendingFire> pending;
    std::vector<int32_t> fireQueue;  // a step's fires, kept for its room
    std::vector<std::string> names;  // the target names fires go by
    double time = 0.0;               // the movers' own clock, in seconds
    // The last step's events, kept until the next step, and how many events
    // every step so far gave (the sounds take the ones they have not played).
    std::vector<MoverEvent> events;
    uint64_t eventTotal = 0;
};

// The movers of a level after placeBrushEntities; none for a level without
// them. The entity text is not trusted: missing corners end a train's way,
// speeds that are not positive take the default, sizes are bounded.
Movers makeMovers(const Level& level);

// One step of `seconds`: fires due, triggers touched, every mover moved, the
// player carried or pushed (a mover that would push it into the level stops,
// a door or lift goes back). Cycles of fires are cut short; never hangs.
void stepMovers(World& world, double seconds);

// Fires every mover, relay and delay named `name`, as a button would.
void fireMovers(Movers& movers, const std::string& name);

// The matrix that carries the mover's frame into the world (game frame).
glm::mat4 moverMatrix(const Mover& mover);

// True when the box touches a mover where it is now.
bool boxHitsMovers(const Movers& movers, const glm::vec3& centre, const glm::vec3& half);

// True when the box touches mover `index` placed at `place`.
bool boxHitsMoverAt(const Movers& movers, int32_t index, const MoverPlace& place, const glm::vec3& centre,
                    const glm::vec3& half);

// The touched normal of the nearest mover triangle, as touchedNormal gives
// for the level; false when the box touches no mover.
bool moverTouchedNormal(const Movers& movers, const glm::vec3& centre, const glm::vec3& half, const glm::vec3& way,
                        glm::vec3& normal);
