#pragma once
// Where and how each text the game shows appears: the rules and the HUD say
// what to show and name one of these, never screen places or slots. Every
// text stands on black.
//
// Slots: 1 the intro's level number, 2 "GET READY", 3 the big line of the
// moment (intro, death, countdown, bomb limit), 4 and 5 the counters, 6 the
// kill, 7 the radar's label, 8 the frame rate, 9 the status line.

#include "hud/messages.h"

// The level intro: "LEVEL", its number beside it, "GET READY" below.
inline const MessageStyle introLevelMessage{-0.035f, 0.01f, 0.01f, {0.0f, 0.5f, 0.0f}, 2.0, 3};
inline const MessageStyle introNumberMessage{0.025f, 0.01f, 0.01f, {0.0f, 0.5f, 0.0f}, 2.0, 1};
inline const MessageStyle introGetReadyMessage{-0.0225f, 0.0f, 0.005f, {0.5f, 0.0f, 0.0f}, 1.75, 2};

// The status line: option switches, pick-ups, effects ending.
inline const MessageStyle statusMessage{-0.075f, 0.05f, 0.003f, {0.75f, 0.75f, 0.0f}, 3.0, 9};
// The frame-rate line, renewed every half second while shown.
inline const MessageStyle frameRateMessage{-0.075f, 0.055f, 0.003f, {0.0f, 0.75f, 0.0f}, 1.0, 8};

// An enemy killed.
inline const MessageStyle killMessage{-0.05f, 0.01f, 0.005f, {0.0f, 0.5f, 0.0f}, 2.0, 6};
// The player hit, by an enemy or a bomb.
inline const MessageStyle deathMessage{-0.055f, 0.01f, 0.005f, {0.5f, 0.0f, 0.0f}, 2.0, 3};
// The big digit of a running effect.
inline const MessageStyle countdownMessage{-0.075f, 0.04f, 0.01f, {0.5f, 0.0f, 0.0f}, 2.0, 3};
// How many bombs may lie at once now, after a bomb item.
inline const MessageStyle bombLimitMessage{-0.075f, 0.045f, 0.003f, {0.5f, 0.0f, 0.0f}, 2.0, 3};

// The two counters at the lower left.
inline const MessageStyle bombCounterMessage{-0.075f, -0.045f, 0.006f, {1.0f, 1.0f, 1.0f}, 2.0, 4};
inline const MessageStyle enemyCounterMessage{-0.075f, -0.053f, 0.006f, {1.0f, 1.0f, 1.0f}, 2.0, 5};
