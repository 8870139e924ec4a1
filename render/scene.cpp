#include "render/scene.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "gfx/options.h"
#include "gfx/window.h"

// For now only clears the window; events are processed once, right before the swap.
void renderScene() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glfwSwapInterval(options.vsync ? 1 : 0);
    glfwPollEvents();
    glfwSwapBuffers(gameWindow);
}
