#include "gfx/window.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <IL/il.h>
#include <IL/ilut.h>


#include <iostream>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "gfx/clock.h"

namespace {

// The sizes and bits every attempt asks for; colour bits stay the library's.
void requestBuffers() {
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_STENCIL_BITS, 8);
}

// Full screen on the primary monitor, cursor hidden and unbounded for mouse look.
GLFWwindow* openFullScreen() {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    glfwWindowHint(GLFW_SAMPLES, 4);
    requestBuffers();
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    if (!monitor) return nullptr;
    GLFWwindow* window = glfwCreateWindow(windowWidth, windowHeight, "", monitor, nullptr);
    if (window) glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    return window;
}

// A 3.0 forward-compatible request. GLFW refuses any profile hint below 3.2
// (the window would never open), so no profile is asked for; the driver
// decides which profile a forward-compatible context gets.
GLFWwindow* openForwardCompatible() {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    requestBuffers();
    return glfwCreateWindow(windowWidth, windowHeight, "", nullptr, nullptr);
}

// The last resort: whatever legacy context the driver gives.
GLFWwindow* openBackwardCompatible() {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_FALSE);
    requestBuffers();
    return glfwCreateWindow(windowWidth, windowHeight, "", nullptr, nullptr);
}

// Tells what context the driver handed out; the game needs the fixed pipeline.
void reportContext() {
    std::cout << std::endl;
    std::cout << "Testing:" << std::endl;
    const GLubyte* version = glGetString(GL_VERSION);
    std::cout << "OpenGL Version: " << (version ? reinterpret_cast<const char*>(version) : "")
              << std::endl;
    GLint profileMask = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profileMask);
    if (profileMask == GL_CONTEXT_CORE_PROFILE_BIT) std::cout << "Having a core-profile" << std::endl;
    else std::cout << "Having a compatibility-profile" << std::endl;
    GLint flags = 0;
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    if (flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT)
        std::cout << "Context is forward compatible." << std::endl;
    else
        std::cout << "Context is NOT forward compatible." << std::endl;
    std::cout << "Doing illegal operation (glTranslate) now..." << std::endl;
    glTranslatef(1.0f, 0.0f, 0.0f);
    if (glGetError() != GL_NO_ERROR)
        std::cout << "Illegal operation caused an error message. :)" << std::endl << std::endl;
    else
        std::cout << "Illegal operation did NOT cause an error message. :(" << std::endl
                  << std::endl;
}

// A software renderer (Mesa's llvmpipe) allocates its bins of drawing
// commands anew every frame and frees them when the frame is drawn. glibc
// hands memory freed at the top of its heap back to the kernel, so every
// frame faulted the same pages in again: at the default level's start that
// was about a third of the level's time. Up to 64 MiB of freed memory now
// stays with the process for the next frame.
void keepFreedMemoryForReuse() {
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace

// Every failure ends start-up with exit code 1.
int initGraphics(GameWindow& window) {
    keepFreedMemoryForReuse();
    if (!glfwInit()) {
        std::cout << "Could not init GLFW!" << std::endl;
        return 1;
    }
    std::cout << "GLFW initialized" << std::endl;

    window.handle = openFullScreen();
    if (!window.handle) {
        window.handle = openForwardCompatible();
        if (window.handle) std::cout << "OpenGL 3.0 forward compatible context created" << std::endl;
    }
    if (!window.handle) {
        window.handle = openBackwardCompatible();
        if (!window.handle) {
            std::cout << "Failed to create OpenGL window!" << std::endl;
            glfwTerminate();
            return 1;
        }
        std::cout << "OpenGL backward compatible context created" << std::endl;
    }
    glfwMakeContextCurrent(window.handle);
    glfwSetWindowTitle(window.handle, "OpenGL 3.x Demo");

    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) {
        std::cout << "Could not init GLEW!" << std::endl;
        return 1;
    }
    std::cout << "GLEW initialized" << std::endl;

    reportContext();

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glViewport(0, 0, windowWidth, windowHeight);

    startPictureLibrary();

    window.readyTime = clockNow();
    return 0;
}

void startPictureLibrary() {
    ilInit();
    ilutInit();
    ilutRenderer(ILUT_OPENGL);
}

// The window goes last, with the context the deletions before it needed.
void shutdownGraphics(GameWindow& window) {
    glfwTerminate();
    window.handle = nullptr;
}
