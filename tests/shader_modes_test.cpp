// The modes the code and the shaders share: the #define lines put before each
// program's build name every mode with the code's own number, and the
// shaders compare with those names only, never with a bare number.

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "gfx/scene_modes.h"
#include "gfx/shader.h"
#include "gfx/window.h"
#include "hud/console.h"
#include "render/depth_of_field.h"
#include "render/scene_programs.h"
#include "support/files.h"

namespace {

const std::string sourceDir = QX_SOURCE_DIR;

const char* const shaderFiles[] = {"simple_shader.vert", "simple_shader.frag", "consoleTextShader.vert",
                                   "consoleTextShader.frag", "depthOfField.vert", "depthOfField.frag"};

std::string shaderText(const std::string& file) { return readFileText(sourceDir + "/data/shader/" + file); }

// One mode as a program's defines must name it.
struct NamedMode {
    const char* name;
    int32_t value;
};

template <typename Mode>
NamedMode named(const char* name, Mode mode) {
    return {name, static_cast<int32_t>(mode)};
}

// A block of defines and every mode it must name.
struct DefineBlock {
    const char* what;
    std::string defines;
    std::vector<NamedMode> modes;
};

std::vector<DefineBlock> defineBlocks() {
    return {
        {"scene modes",
         sceneModeDefines(),
         {named("SCENE_MODEL", SceneMode::model), named("SCENE_LEVEL", SceneMode::level),
          named("SCENE_ITEM_CUBE", SceneMode::itemCube), named("SCENE_SKY", SceneMode::sky),
          named("SURFACE_OPAQUE", SurfaceMode::opaque), named("SURFACE_CUT_OUT", SurfaceMode::cutOut),
          named("SURFACE_BLEND", SurfaceMode::blend), named("SURFACE_ADD", SurfaceMode::add),
          named("SURFACE_MULTIPLY", SurfaceMode::multiply), named("SURFACE_BRIGHTEN", SurfaceMode::brighten),
          named("SURFACE_LIQUID", SurfaceMode::liquid), named("SURFACE_GLOW", SurfaceMode::glow),
          named("SURFACE_ADDED_IN_LIGHT", SurfaceMode::addedInLight),
          named("SURFACE_UNDER_PICTURE", SurfaceMode::underPicture), named("SURFACE_FOGGED", SurfaceMode::fogged),
          named("SKY_NIGHT", SkyKind::night), named("SKY_LAYER", SkyKind::layer), named("SKY_BOX", SkyKind::box),
          named("PART_ALL", ScenePart::all), named("PART_LEVEL_FACES", ScenePart::levelFaces),
          named("PART_SKY", ScenePart::sky), named("PART_MODELS", ScenePart::models),
          named("PART_SEEN_THROUGH", ScenePart::seenThrough),
          named("PART_SECOND_PICTURE", ScenePart::secondPicture)}},
        {"text modes",
         textModeDefines(),
         {named("TEXT_MODE_GLYPHS", TextMode::glyphs), named("TEXT_MODE_PICTURE", TextMode::picture),
          named("TEXT_MODE_PLAIN_COLOUR", TextMode::plainColour)}},
        {"depth-of-field blur pass",
         depthOfFieldPassDefines(DepthOfFieldPass::blur),
         {named("PASS_REDUCE", DepthOfFieldPass::reduce), named("PASS_BLUR", DepthOfFieldPass::blur),
          named("PASS_COMPOSE", DepthOfFieldPass::compose), named("PASS", DepthOfFieldPass::blur)}},
    };
}

size_t lineCount(const std::string& text) {
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

}  // namespace

// Each block holds one line per mode, "#define NAME value", and nothing else.
TEST(ShaderModes, EachDefineBlockNamesEveryModeWithItsNumber) {
    for (const DefineBlock& block : defineBlocks()) {
        SCOPED_TRACE(block.what);
        for (const NamedMode& mode : block.modes) {
            const std::string line = std::string("#define ") + mode.name + " " + std::to_string(mode.value) + "\n";
            EXPECT_NE(block.defines.find(line), std::string::npos) << line;
        }
        EXPECT_EQ(lineCount(block.defines), block.modes.size()) << block.defines;
    }
}

// Every build of the scene program gets the modes with its haze and far plane.
TEST(ShaderModes, TheSceneProgramIsBuiltWithTheModes) {
    EXPECT_NE(sceneShaderDefines().find(sceneModeDefines()), std::string::npos);
}

// Each pass's program is told its own pass.
TEST(ShaderModes, EachDepthOfFieldPassIsBuiltAsItself) {
    for (const DepthOfFieldPass pass : {DepthOfFieldPass::reduce, DepthOfFieldPass::blur, DepthOfFieldPass::compose}) {
        const std::string defines = depthOfFieldPassDefines(pass);
        EXPECT_NE(defines.find("#define PASS " + std::to_string(static_cast<int32_t>(pass)) + "\n"),
                  std::string::npos);
    }
}

// A mode compared with a number would silently go wrong when the code's
// number changes.
TEST(ShaderModes, TheShadersCompareModesWithNamesOnly) {
    const std::regex bareMode(R"(\b(surface_mode|render_level|sky_kind|skyKind|use_dof|PART|PASS|SKY_KIND)\s*[=!<>]=?\s*[0-9])");
    for (const char* file : shaderFiles) {
        SCOPED_TRACE(file);
        const std::string text = shaderText(file);
        ASSERT_FALSE(text.empty());
        std::smatch found;
        EXPECT_FALSE(std::regex_search(text, found, bareMode)) << found.str();
    }
}

// A name the preprocessor does not know counts as 0 in an #if, so a
// misspelt one would not fail the build: every mode name the shaders use is
// one the code defines.
TEST(ShaderModes, EveryModeNameTheShadersUseIsDefined) {
    std::set<std::string> defined;
    for (const DefineBlock& block : defineBlocks())
        for (const NamedMode& mode : block.modes) defined.insert(mode.name);
    const std::regex modeName(R"(\b(SCENE|SURFACE|SKY|PART|PASS|TEXT_MODE)_[A-Z][A-Z_]*\b)");
    for (const char* file : shaderFiles) {
        SCOPED_TRACE(file);
        const std::string text = shaderText(file);
        for (std::sregex_iterator at(text.begin(), text.end(), modeName), end; at != end; ++at) {
            const std::string name = at->str();
            // The sky's own program is told its kind, as PART and PASS are told theirs.
            if (name == "SKY_KIND") continue;
            EXPECT_EQ(defined.count(name), 1u) << name;
        }
    }
}
