#pragma once
// The bomb particle cloud and the program that moves it.

// Builds particleProgram, then the cloud (ends the process with exit code 2
// when the program cannot be built).
void initParticles();
