#pragma once
// The radar at the lower right: the player and the five enemies as dots.

// Sets the "RADAR" label, draws the message slots and the six dots.
void drawRadar();
