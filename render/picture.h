#pragma once
// The full-window title and win pictures.

#include "hud/console.h"

// The pictures by the numbers the game has always given them.
enum class PictureKind { title = 1, win = 4 };

// Loads the picture of `kind`, draws it over the window with the console's
// program and presents it. Returns 0, or the exit code 2 when the picture
// cannot be loaded.
int showPicture(PictureKind kind, const Console& console);
