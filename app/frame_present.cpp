/*
 * Presents a drawn frame, reading the vsync option again so a switch acts at that swap.
 */
#include "app/frame_present.h"

#include <GLFW/glfw3.h>

#include "gfx/options.h"
#include "render/frame_stages.h"

void presentFrame(const GameWindow& window) {
    glfwSwapInterval(options.vsync ? 1 : 0);
    glfwPollEvents();
    glfwSwapBuffers(window.handle);
    markFrameStage("swap");
}
