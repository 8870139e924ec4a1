#pragma once
// The full-window title (kind 1) and win (kind 4) pictures.

// Loads the picture of `kind`, draws it over the window and presents it.
// Returns 0, or the exit code 2 when the picture cannot be loaded.
int showPicture(int kind);
