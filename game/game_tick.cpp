/*
 * Turns clock readings into update intervals and appends events in order.
 */
#include "game/game_tick.h"

GameTick nextTick(TickClock& clock, double now, bool enemiesMove) {
    GameTick tick;
    tick.now = now;
    tick.interval = now - clock.last;
    tick.enemiesMove = enemiesMove;
    // Set after the subtraction; earlier, the interval would be 0.
    clock.last = now;
    return tick;
}

void addEvent(GameEvents& events, const GameEvent& event) {
    if (events.count < GameEvents::capacity) events.items[events.count++] = event;
}
