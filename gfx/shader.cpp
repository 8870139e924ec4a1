#include "gfx/shader.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "gfx/critical_error.h"
#include "gfx/paths.h"

namespace {

// glGetError behind a plain function so a test can put its own codes in.
uint32_t realGlError() { return glGetError(); }
uint32_t (*glErrorSource)() = realGlError;

// What kind of GL object an info log is read from.
enum class LogOwner { shader, program };

// The info log of a shader or program object, read through readInfoLog.
std::string infoLog(GLuint object, LogOwner owner) {
    GLint length = 0;
    if (owner == LogOwner::shader) glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    else glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    return readInfoLog(length, [object, owner](int32_t size, char* buffer) {
        if (owner == LogOwner::shader) glGetShaderInfoLog(object, size, nullptr, buffer);
        else glGetProgramInfoLog(object, size, nullptr, buffer);
    });
}

// Compiles one stage; a stage counts only if it compiled and is a shader object.
// An empty source (a missing or empty file) never counts, whatever the driver
// makes of it, so the failure is reported the same on every machine.
bool compileStage(GLuint shader, const std::string& source) {
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    return !source.empty() && status == GL_TRUE && glIsShader(shader) == GL_TRUE;
}

// Binds an output name before linking; a driver below GL 3.0 may only have
// the extension's entry point, and one with neither gets no binding rather
// than a call through a null pointer.
void bindOutput(GLuint program, const FragmentOutput& output) {
    if (glBindFragDataLocation)
        glBindFragDataLocation(program, output.colorNumber, output.name.c_str());
    else if (glBindFragDataLocationEXT)
        glBindFragDataLocationEXT(program, output.colorNumber, output.name.c_str());
}

// A failed stage's block; the strict build prints it under this heading for either stage.
void printCompileError(GLuint shader) {
    std::cout << "Fragment-shader compile error:" << std::endl;
    std::cout << std::endl;
    std::cout << infoLog(shader, LogOwner::shader) << std::endl;
}

// The critical-error block of a strict build, naming the file that failed.
int strictStageFailure(const std::string& path, GLuint shader) {
    const int exitCode = reportUnloadableFile(path);
    printCompileError(shader);
    return exitCode;
}

// Creates a shader of `type` in `name` and compiles the file's source, with
// `defines` after its first line, into it. An empty file stays empty.
bool compileFile(GLenum type, const std::string& path, uint32_t& name, const std::string& defines) {
    name = glCreateShader(type);
    const std::string source = loadShaderSource(path);
    return compileStage(name, defines.empty() || source.empty() ? source : withDefines(source, defines));
}

// Attaches both stages, binds the outputs and attributes and links; true
// only for a program object that linked.
bool linkProgram(ShaderProgram& target, const std::vector<FragmentOutput>& outputs,
                 const std::vector<AttributeBinding>& attributes = {}) {
    target.program = glCreateProgram();
    glAttachShader(target.program, target.vertexShader);
    glAttachShader(target.program, target.fragmentShader);
    for (const FragmentOutput& output : outputs) bindOutput(target.program, output);
    for (const AttributeBinding& attribute : attributes)
        glBindAttribLocation(target.program, GLuint(attribute.location), attribute.name.c_str());
    glLinkProgram(target.program);
    GLint status = GL_FALSE;
    glGetProgramiv(target.program, GL_LINK_STATUS, &status);
    return status == GL_TRUE && glIsProgram(target.program) == GL_TRUE;
}

// The scene program's build: only a missing vertex shader stops start-up;
// a broken fragment shader or link is reported and the game goes on.
int buildLenient(ShaderProgram& target, const std::string& vertexPath, const std::string& fragmentPath,
                 const std::vector<FragmentOutput>& outputs, const std::string& defines) {
    if (!compileFile(GL_VERTEX_SHADER, vertexPath, target.vertexShader, defines)) {
        std::cout << "Konnte Shader-File nicht finden!!!" << std::endl;
        std::cout << "Dieser Fehler kommt z.Zt. immer wenn das Programm ueber Visual Studio "
                     "gestartet wird."
                  << std::endl;
        std::cout << "Workaround: Ueber die Kommandozeile die EXE-Datei starten." << std::endl;
        return 1;
    }
    std::cout << "Vertex-shader loaded and compiled successfully." << std::endl;

    if (compileFile(GL_FRAGMENT_SHADER, fragmentPath, target.fragmentShader, defines))
        std::cout << "Fragment-shader loaded and compiled successfully." << std::endl;
    else
        printCompileError(target.fragmentShader);

    if (linkProgram(target, outputs)) {
        std::cout << "Shader-program linked successfully." << std::endl;
        std::cout << std::endl;
    } else {
        std::cout << "Shader-program link error:" << std::endl;
        std::cout << std::endl;
        std::cout << infoLog(target.program, LogOwner::program) << std::endl;
    }
    return 0;
}

// The text and particle programs' build: silent on success, every failure critical.
int buildStrict(ShaderProgram& target, const std::string& vertexPath, const std::string& fragmentPath,
                const std::vector<FragmentOutput>& outputs, const std::string& linkFailureLine,
                const std::string& defines) {
    if (!compileFile(GL_VERTEX_SHADER, vertexPath, target.vertexShader, defines))
        return strictStageFailure(vertexPath, target.vertexShader);
    if (!compileFile(GL_FRAGMENT_SHADER, fragmentPath, target.fragmentShader, defines))
        return strictStageFailure(fragmentPath, target.fragmentShader);
    if (linkProgram(target, outputs)) return 0;
    return reportCriticalError(linkFailureLine);
}

}  // namespace

// Length starts at 0, the buffer is exactly that long (blanks), and only the
// text up to its first NUL is used, so a driver that reports no log prints "".
std::string readInfoLog(int32_t length, const std::function<void(int32_t, char*)>& fetch) {
    if (length <= 0) return std::string();
    std::string buffer(static_cast<size_t>(length), ' ');
    fetch(length, &buffer[0]);
    return std::string(buffer.c_str());
}

// Text mode, from the current position to the end, read once.
std::string loadShaderSource(const std::string& path) {
    std::string source;
    std::ifstream file(hostPath(path));
    if (!file.is_open()) return source;
    char c;
    while (file.get(c)) source += c;
    return source;
}

// Vertex stage, fragment stage, then the program, each reported per policy.
int buildShaderProgram(ShaderProgram& target, const std::string& vertexPath,
                       const std::string& fragmentPath,
                       const std::vector<FragmentOutput>& outputs, ShaderPolicy policy,
                       const std::string& linkFailureLine, const std::string& defines) {
    if (policy == ShaderPolicy::lenient) return buildLenient(target, vertexPath, fragmentPath, outputs, defines);
    return buildStrict(target, vertexPath, fragmentPath, outputs, linkFailureLine, defines);
}

std::string glslNumber(float value) {
    char text[64] = {};
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, double(value));
        if (std::strtof(text, nullptr) == value) break;
    }
    std::string number = text;
    if (number.find_first_of(".e") == std::string::npos) number += ".0";
    return number;
}

std::string glslDefine(const std::string& name, float value) { return "#define " + name + " " + glslNumber(value) + "\n"; }

std::string glslDefines(const ShaderConstant* constants, size_t count) {
    std::string lines;
    for (size_t i = 0; i < count; ++i)
        lines += std::string("#define ") + constants[i].name + " " + std::to_string(constants[i].value) + "\n";
    return lines;
}

// After the first line end; a source without one gets the lines at its end.
std::string withDefines(const std::string& source, const std::string& defines) {
    const size_t lineEnd = source.find('\n');
    if (lineEnd == std::string::npos) return source.empty() ? source : source + "\n" + defines;
    return source.substr(0, lineEnd + 1) + defines + source.substr(lineEnd + 1);
}

ShaderSources loadShaderSources(const std::string& vertexPath, const std::string& fragmentPath) {
    return ShaderSources{loadShaderSource(vertexPath), loadShaderSource(fragmentPath)};
}

// A missing file gave an empty source, which never counts as compiled.
bool buildQuietProgram(ShaderProgram& target, const ShaderSources& sources, const std::string& defines,
                       const std::vector<FragmentOutput>& outputs, const std::vector<AttributeBinding>& attributes) {
    target.vertexShader = glCreateShader(GL_VERTEX_SHADER);
    if (sources.vertex.empty() || !compileStage(target.vertexShader, withDefines(sources.vertex, defines)))
        return false;
    target.fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    if (sources.fragment.empty() || !compileStage(target.fragmentShader, withDefines(sources.fragment, defines)))
        return false;
    return linkProgram(target, outputs, attributes);
}

// Deleting name 0 is a no-op, so a part that was never built is released too.
void releaseShaderProgram(ShaderProgram& target) {
    glDeleteShader(target.vertexShader);
    glDeleteShader(target.fragmentShader);
    glDeleteProgram(target.program);
    target = ShaderProgram{};
}

// Only the five codes the game names get their own text.
const char* glErrorText(uint32_t code) {
    switch (code) {
        case GL_NO_ERROR: return nullptr;
        case GL_INVALID_ENUM: return "GL: enum argument out of range.";
        case GL_INVALID_VALUE: return "GL: Numeric argument out of range.";
        case GL_INVALID_OPERATION: return "GL: Operation illegal in current state.";
        case GL_OUT_OF_MEMORY: return "GL: Not enough memory left to execute command.";
        case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL: Framebuffer object is not complete.";
        default: return "GL: Unknown error.";
    }
}

// One read, so later pending errors stay for the next caller.
void checkGlError() {
    const char* text = glErrorText(glErrorSource());
    if (text) std::cout << text << std::endl;
}

// Swaps the error read; nullptr brings back glGetError.
void setGlErrorSource(uint32_t (*source)()) { glErrorSource = source ? source : realGlError; }
