#pragma once
// The reach grid flooded over floors by the game's own rules
// (tools/lib/reach_grid.h): stairs, ramps, drops off ledges, jump pads and
// teleporters, each followed the way the game's update moves the player.

struct Search;

// From each floor reached, the four neighbouring cells are walked to with
// the walk's floor step (stairs, ramps, a drop off a ledge followed down to
// where it lands), and a floor whose body touches a jump pad or a teleporter
// is left the way the update carries the player from it.
void fillReachFloors(Search& search);
