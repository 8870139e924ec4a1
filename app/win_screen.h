#pragma once
// The end of a won game: the win picture held on screen before the exit.

#include "render/picture.h"

// How the win shows its picture; tests put a stand-in here so no GL is needed.
inline int (*showPictureFunction)(PictureKind kind) = showPicture;

// Shows the win picture and waits 3 s. Returns the exit code the process ends
// with: 0, or 2 when the picture cannot be loaded.
int showWinScreen();
