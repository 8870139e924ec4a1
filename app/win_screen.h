#pragma once
// The end of a won game: the win picture held on screen before the exit.

#include <functional>

#include "render/picture.h"

// Shows the win picture with `show` (the game's is showPicture with its
// console; tests give a stand-in, so no GL is needed) and waits 3 s. Returns
// the exit code the process ends with: 0, or 2 when the picture cannot be loaded.
int showWinScreen(const std::function<int(PictureKind)>& show);
