#pragma once
// The walking tests' game without a window on a small level of boxes, with
// an installed map's movement switched on: a frame is the update, then the
// moves for its interval, as the frame loop runs them.

#include <cstdint>

#include "assets/brush_entities.h"
#include "game/map_movement.h"
#include "game/player_floor.h"
#include "game/player_moves.h"
#include "support/box_scenes.h"
#include "support/game_fixture.h"

class MapMovement : public GameFixture {
protected:
    Level built;

    void enter(const Scene& scene, float heading = 90.0f) {
        built = scene.level();
        // Texture 0 is solid, 1 is water.
        built.textures = {BspTexture{"wall", 0, contentsSolid}, BspTexture{"water", 0, contentsWater}};
        built.numTextures = 2;
        // Doors and lifts join the level as the game's load puts them.
        placeBrushEntities(built);
        useLevel(world, built);
        player = Player{};
        world.rules.movement = PlayerMovement::mapMovement;
        world.rules.startHeading = heading;
        game.enemyCount = 0;
        playerCollisionModel = ModelBox{};
        playerCollisionModel.half.x = playerCollisionModel.half.z = 12.0f;
        playerCollisionModel.half.y = 40.0f;
        playerCollisionModel.centre.y = -4.0f;
        player.x = startX;
        player.y = scene.startFloor + eyeHeight;
        player.z = startZ;
        player.heading = heading;
        measureStartFloor(world);
        lastFrameTime = gamefixture::now;
    }

    // One frame as the frame loop runs it: the update, then the moves for its interval.
    void frame(double seconds, bool forward, bool jump = false, float mouseTurn = 0.0f) {
        gamefixture::now += seconds;
        updateGame(world);
        PlayerCommand command;
        command.forward = forward;
        command.jump = jump;
        command.mouseTurnRight = mouseTurn > 0.0f;
        command.mouseTurnLeft = mouseTurn < 0.0f;
        command.mouseTurn = mouseTurn;
        command.updateRan = true;
        command.interval = seconds;
        movePlayer(world, command);
    }

    // The body's box never ends a frame inside the level or a mover.
    bool bodyFree() const {
        const CentredBox body = bodyBoxAt(world.rules, glm::vec3(player.x, player.y, player.z));
        return !boxHitsWorld(world.rules.collisionWorld, body.centre, body.half) &&
               !boxHitsMovers(world.movers, body.centre, body.half);
    }
};

