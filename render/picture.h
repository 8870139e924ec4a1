#pragma once
// The full-window title (kind 1) and win (kind 4) pictures.

// Loads the picture of `kind`, draws it over the window and presents it.
void showPicture(int kind);
