#pragma once
#include <string>

// The game writes its asset paths as "maps\q3dm1.bsp" and logs them so; only
// the moment a file is opened on a system whose separator is '/' turns each
// '\' into '/'. Every file open goes through this.
std::string hostPath(const std::string& gamePath);

// Reads the whole file at the game's `gamePath` as bytes; false when it cannot be opened.
bool readGameFile(const std::string& gamePath, std::string& contents);
