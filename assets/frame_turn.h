#pragma once
// The level file's frame stands z up; the game's stands y up, with the
// file's y pointing along the game's -z. Every point, direction and bound
// read from a level crosses between the two here, as a pure swap and sign
// change, so the floats come out bit for bit as they went in. No GL.

#include <glm/glm.hpp>

// A point or direction of the file's frame in the game's: (x, y, z) -> (x, z, -y).
inline glm::vec3 gamePointOf(const glm::vec3& file) { return glm::vec3(file.x, file.z, -file.y); }
inline glm::vec3 gamePointOf(const float file[3]) { return glm::vec3(file[0], file[2], -file[1]); }

// And back: (x, y, z) -> (x, -z, y).
inline glm::vec3 filePointOf(const glm::vec3& game) { return glm::vec3(game.x, -game.z, game.y); }
