#pragma once
// Places the player, loads every model, creates enemies, item and bomb slots.
void assembleWorld();
