#pragma once
// The bomb particle cloud and the program that moves it.

// Builds particleProgram, then the cloud. Returns 0, or the exit code 2 when
// the program cannot be built.
int initParticles();
