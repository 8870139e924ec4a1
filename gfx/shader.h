#pragma once
// What a program is, how the game's programs are built from their
// source files, and the one routine that turns a pending GL error into a line.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One linked program with the two shaders attached to it (GL names).
struct ShaderProgram {
    uint32_t program = 0;
    uint32_t vertexShader = 0;
    uint32_t fragmentShader = 0;
};

// A fragment output name bound to a colour number before linking.
struct FragmentOutput {
    std::string name;
    uint32_t colorNumber = 0;
};

// A vertex attribute name bound to a location before linking.
struct AttributeBinding {
    std::string name;
    int32_t location = 0;
};

// Lenient: report and go on (exit code 1 only for a missing vertex shader).
// Strict: any failure is critical and ends start-up with exit code 2.
enum class ShaderPolicy { lenient, strict };

// Reads a whole text file; a file that cannot be opened gives "".
std::string loadShaderSource(const std::string& path);

// An object's info log of `length` characters as the game prints it: nothing
// for length 0, else the text `fetch` writes into a blank buffer of that
// length, up to its first NUL.
std::string readInfoLog(int32_t length, const std::function<void(int32_t, char*)>& fetch);

// Compiles, attaches, binds the outputs and links, printing per the policy.
// `linkFailureLine` is printed for a failed link under the strict policy.
// `defines` (whole lines) go after each source's first line (withDefines).
// Returns 0 when start-up may go on, else the exit code it must end with.
int buildShaderProgram(ShaderProgram& target, const std::string& vertexPath,
                        const std::string& fragmentPath,
                        const std::vector<FragmentOutput>& outputs, ShaderPolicy policy,
                        const std::string& linkFailureLine, const std::string& defines = "");

// Inserts `defines` (whole lines) after the first line of `source`, the
// "#version" line, so one source file can give several programs.
std::string withDefines(const std::string& source, const std::string& defines);

// "#define NAME value" for a constant the code and a shader share: the
// shortest decimal that reads back as the same float, always with a point,
// so the shader computes with exactly the code's value.
std::string glslDefine(const std::string& name, float value);
std::string glslNumber(float value);

// A whole number the code and the shaders share (a mode a uniform or a
// define is compared with), by the name the shaders know it by.
struct ShaderConstant {
    const char* name;
    int32_t value;
};

// A list of such numbers is written once, as rows `row(codeName, SHADER_NAME,
// value)` of a macro; these expand it into the code's enum and into the
// table its #define lines are made from, so adding one is one row.
#define QX_ENUM_MEMBER(codeName, shaderName, value) codeName = value,
#define QX_SHADER_CONSTANT(codeName, shaderName, value) ShaderConstant{#shaderName, value},

// "#define NAME value" for each of the table's numbers, in its order.
std::string glslDefines(const ShaderConstant* constants, size_t count);
template <size_t count>
std::string glslDefines(const ShaderConstant (&constants)[count]) {
    return glslDefines(constants, count);
}

// The texts of a program's two source files, read once for every program
// built from them; a file that cannot be opened gives "".
struct ShaderSources {
    std::string vertex;
    std::string fragment;
};
ShaderSources loadShaderSources(const std::string& vertexPath, const std::string& fragmentPath);

// Builds a program silently from the two sources, with `defines` after each
// source's first line and the attributes bound where `attributes` says.
// True when both stages compiled and the program linked; a failure prints
// nothing, the caller reports it in its own words.
bool buildQuietProgram(ShaderProgram& target, const ShaderSources& sources, const std::string& defines,
                       const std::vector<FragmentOutput>& outputs,
                       const std::vector<AttributeBinding>& attributes = {});

// Deletes the program and its two shaders, and forgets their names.
void releaseShaderProgram(ShaderProgram& target);

// The text for a GL error code; nullptr for "no error".
const char* glErrorText(uint32_t code);

// Reads the oldest pending GL error once and prints its text, if any.
void checkGlError();

// Replaces the GL error read (tests map codes without a context); nullptr
// restores glGetError.
void setGlErrorSource(uint32_t (*source)());
