#include "tools/lib/surface_script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Reads a script's tokens one at a time the way the format's own parser
// splits them: quoted strings, braces, and words between white space; // and
// /* */ are comments. One token at a time keeps memory flat however large
// or odd the script is.
struct ScriptCursor {
    const std::string& text;
    size_t pos = 0;
};

// The next token into `token`; false at the end of the text.
bool nextToken(ScriptCursor& cursor, std::string& token) {
    const std::string& text = cursor.text;
    const size_t n = text.size();
    size_t& i = cursor.pos;
    while (i < n) {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            while (i < n && text[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
        } else if (c == '"') {
            const size_t end = text.find('"', i + 1);
            token.assign(text, i + 1, (end == std::string::npos ? n : end) - i - 1);
            i = end == std::string::npos ? n : end + 1;
            return true;
        } else if (c == '{' || c == '}') {
            token.assign(1, c);
            ++i;
            return true;
        } else {
            const size_t start = i;
            while (i < n && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != '{' && text[i] != '}')
                ++i;
            token.assign(text, start, i - start);
            return true;
        }
    }
    return false;
}

// The token after the next `skip` ones, leaving the cursor where it was.
bool peekToken(const ScriptCursor& cursor, size_t skip, std::string& token) {
    ScriptCursor ahead{cursor.text, cursor.pos};
    for (size_t k = 0; k <= skip; ++k)
        if (!nextToken(ahead, token)) return false;
    return true;
}

// True for a token that can name a picture: not a brace and not one of the
// renderer's built-in images ($lightmap, $whiteimage).
bool pictureToken(const std::string& token) {
    return !token.empty() && token != "{" && token != "}" && token[0] != '$';
}

// A script's number, or `otherwise` when the token is none or not finite;
// within +-1000, far beyond any real script's moves.
float scriptNumber(const std::string& token, float otherwise) {
    char* end = nullptr;
    const double value = std::strtod(token.c_str(), &end);
    if (end == token.c_str() || !std::isfinite(value)) return otherwise;
    return float(std::clamp(value, -1000.0, 1000.0));
}

// The words from the cursor to the end of its line (a stage's keyword takes
// the rest of its line), comments left out.
std::vector<std::string> restOfLine(const ScriptCursor& cursor) {
    const std::string& text = cursor.text;
    size_t end = text.find('\n', cursor.pos);
    if (end == std::string::npos) end = text.size();
    const size_t comment = text.find("//", cursor.pos);
    if (comment < end) end = comment;
    std::vector<std::string> words;
    std::string word;
    for (size_t i = cursor.pos; i <= end; ++i) {
        const char c = i < end ? text[i] : ' ';
        if (std::isspace(static_cast<unsigned char>(c)) || c == '{' || c == '}') {
            if (!word.empty()) words.push_back(word);
            word.clear();
            if (c == '{' || c == '}') break;
        } else {
            word += c;
        }
    }
    return words;
}

// One tcMod line's words (after the keyword) into the stage's moves: scroll
// S T, scale S T, rotate DEGREES, turb BASE AMPLITUDE PHASE FREQUENCY and
// stretch sin BASE AMPLITUDE PHASE FREQUENCY; others are left out, as is a
// stretch by another wave than a sine.
void readStageMove(const std::vector<std::string>& words, StageMoves& moves) {
    if (words.empty()) return;
    const std::string kind = lookupKey(words[0]);
    auto number = [&](size_t k, float otherwise) { return k < words.size() ? scriptNumber(words[k], otherwise) : otherwise; };
    if (kind == "scroll") {
        moves.scroll[0] = number(1, moves.scroll[0]);
        moves.scroll[1] = number(2, moves.scroll[1]);
    } else if (kind == "scale") {
        moves.scale[0] = number(1, moves.scale[0]);
        moves.scale[1] = number(2, moves.scale[1]);
    } else if (kind == "rotate") {
        moves.rotate = number(1, moves.rotate);
    } else if (kind == "turb") {
        for (int k = 0; k < 3; ++k) moves.turb[k] = number(size_t(k) + 2, moves.turb[k]);
    } else if (kind == "stretch" && words.size() > 1 && lookupKey(words[1]) == "sin") {
        for (int k = 0; k < 4; ++k) moves.stretch[k] = number(size_t(k) + 2, moves.stretch[k]);
    }
}

// fogparms ( R G B ) DISTANCE, the brackets alone or against the numbers;
// kept only when all four are numbers, the colour within 0..1 and the
// distance above 0.
void readFogParms(const std::vector<std::string>& words, ShaderLook& look) {
    std::vector<std::string> numbers;
    for (std::string word : words) {
        word.erase(std::remove(word.begin(), word.end(), '('), word.end());
        word.erase(std::remove(word.begin(), word.end(), ')'), word.end());
        if (!word.empty()) numbers.push_back(word);
    }
    if (numbers.size() < 4) return;
    float values[4];
    for (int k = 0; k < 4; ++k) {
        values[k] = scriptNumber(numbers[size_t(k)], -1.0f);
        if (values[k] < 0.0f) return;
    }
    if (!(values[3] > 0.0f)) return;
    for (int k = 0; k < 3; ++k) look.fogColour[k] = std::min(values[k], 1.0f);
    look.fogDistance = values[3];
}

}  // namespace

std::string lookupKey(const std::string& name) {
    std::string key = name;
    for (char& c : key) {
        if (c == '\\') c = '/';
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return key;
}

SurfaceDraw blendFunctionDraw(const std::string& source, const std::string& destination) {
    if (destination.empty()) {
        if (source == "add") return SurfaceDraw::add;
        if (source == "filter") return SurfaceDraw::multiply;
        return SurfaceDraw::blend;
    }
    if (source == "gl_one" && destination == "gl_zero") return SurfaceDraw::opaque;
    if (source == "gl_dst_color" && destination == "gl_one") return SurfaceDraw::brighten;
    if (destination == "gl_one") return SurfaceDraw::add;
    if ((source == "gl_dst_color" && destination == "gl_zero") ||
        (source == "gl_zero" && destination == "gl_src_color"))
        return SurfaceDraw::multiply;
    return SurfaceDraw::blend;
}

namespace {

// One stage of a shader as read: the picture it names, how it goes onto
// what the stages before it drew, and how it moves.
struct ScriptStage {
    std::string picture;
    bool lightmap = false;
    bool reflects = false;  // tcGen environment
    SurfaceDraw blend = SurfaceDraw::opaque;
    bool identityColour = false;  // rgbGen identity
    StageMoves moves;
    float rate = 0.0f;
    std::vector<std::string> frames;
};

// The map engine allows 8 stages; a script with more is odd or hostile, and
// what lies past this is not kept.
constexpr size_t mostScriptStages = 32;

// What the stages make of the surface, into `look`; returns the picture.
// The picture is the first stage's that does not reflect the surroundings,
// else the first reflecting one's. The second picture is one of:
//   - under the picture: an opaque stage after it that a later stage draws
//     the picture over again, by its alpha (blendFunc blend) or added, all
//     before the lightmap multiplies them (the shiny metals: a reflection or
//     a glowing pattern where the picture's alpha lets it through);
//   - else the first later stage that adds a picture and does not reflect:
//     lit by the surface's light when the lightmap multiplies after it,
//     else a glow in its own light.
// Stages that come before a lightmap stage multiplying what lies below are
// lit; an added stage after that is not.
std::string decideStages(const std::vector<ScriptStage>& stages, ShaderLook& look) {
    size_t pictureAt = stages.size(), reflectionAt = stages.size(), litBefore = 0;
    for (size_t k = 0; k < stages.size(); ++k) {
        const ScriptStage& stage = stages[k];
        if (stage.lightmap && k > 0 && stage.blend == SurfaceDraw::multiply) {
            look.lightsWhatLiesBehind = true;
            litBefore = k;
        }
        if (stage.picture.empty()) continue;
        if (stage.reflects) {
            if (reflectionAt == stages.size()) reflectionAt = k;
        } else if (pictureAt == stages.size()) {
            pictureAt = k;
        }
    }
    if (pictureAt == stages.size()) return reflectionAt == stages.size() ? "" : stages[reflectionAt].picture;
    const ScriptStage& picture = stages[pictureAt];
    look.moves = picture.moves;
    look.frameRate = picture.frames.size() > 1 ? picture.rate : 0.0f;
    if (look.frameRate > 0.0f) look.frames = picture.frames;
    // The second picture's colour against the picture's: rgbGen identity is
    // the picture's own; every other (the engine's default for an opaque or
    // added stage, vertex light, waves) is the engine's identity light, half.
    auto second = [&](const ScriptStage& stage, GlowKind kind) {
        look.glow = stage.picture;
        look.glowMoves = stage.moves;
        look.glowKind = kind;
        look.glowReflects = stage.reflects;
        look.glowBrightness = kind == GlowKind::own || stage.identityColour ? 1.0f : 0.5f;
    };
    for (size_t under = pictureAt + 1; under < litBefore; ++under) {
        const ScriptStage& stage = stages[under];
        if (stage.picture.empty() || stage.lightmap || stage.blend != SurfaceDraw::opaque) continue;
        for (size_t over = under + 1; over < litBefore; ++over) {
            const ScriptStage& again = stages[over];
            const bool drawsPicture = !again.reflects && lookupKey(again.picture) == lookupKey(picture.picture);
            if (drawsPicture && (again.blend == SurfaceDraw::blend || again.blend == SurfaceDraw::add)) {
                second(stage, again.blend == SurfaceDraw::blend ? GlowKind::under : GlowKind::lit);
                return picture.picture;
            }
        }
    }
    for (size_t k = pictureAt + 1; k < stages.size(); ++k) {
        const ScriptStage& stage = stages[k];
        if (stage.picture.empty() || stage.reflects || stage.lightmap || stage.blend != SurfaceDraw::add) continue;
        second(stage, k < litBefore ? GlowKind::lit : GlowKind::own);
        break;
    }
    return picture.picture;
}

}  // namespace

void readShaderScript(const std::string& text, std::map<std::string, std::string>& pictures,
                      const std::set<std::string>* wanted, std::map<std::string, ShaderLook>* looks) {
    ScriptCursor cursor{text};
    std::string name, token, argument;
    while (nextToken(cursor, name)) {
        if (name == "}") continue;
        if (name == "{" || !peekToken(cursor, 0, token) || token != "{") {
            // A stray block or a name without one: skip to the block's end.
            int64_t depth = name == "{" ? 1 : 0;
            while (depth > 0 && nextToken(cursor, token)) {
                if (token == "{") ++depth;
                if (token == "}") --depth;
            }
            continue;
        }
        nextToken(cursor, token);
        int64_t depth = 1, stagesOpened = 0;
        ShaderLook look;
        // Each stage as it is read; what they make of the surface is decided
        // when the shader closes (decideStages).
        std::vector<ScriptStage> stages;
        ScriptStage stage;
        while (depth > 0 && nextToken(cursor, token)) {
            if (token == "{") {
                look.stages = look.stages || depth == 1;
                stagesOpened += depth == 1;
                if (depth == 1) stage = ScriptStage{};
                ++depth;
            } else if (token == "}") {
                --depth;
                if (depth == 1 && stages.size() < mostScriptStages) stages.push_back(stage);
            } else {
                const std::string keyword = lookupKey(token);
                // The first stage decides how the surface covers what is behind it.
                if (depth == 2 && stagesOpened == 1 && keyword == "blendfunc" && peekToken(cursor, 0, argument)) {
                    std::string second;
                    const std::string first = lookupKey(argument);
                    const bool twoFactors = first.rfind("gl_", 0) == 0 && peekToken(cursor, 1, second);
                    look.draw = blendFunctionDraw(first, twoFactors ? lookupKey(second) : "");
                }
                if (depth == 2 && stagesOpened == 1 && keyword == "alphafunc" && look.draw == SurfaceDraw::opaque)
                    look.draw = SurfaceDraw::cutOut;
                if (depth == 1 && keyword == "fogparms") readFogParms(restOfLine(cursor), look);
                if (depth == 1 && (keyword == "fogparms" ||
                                   (keyword == "surfaceparm" && peekToken(cursor, 0, argument) &&
                                    lookupKey(argument) == "fog")))
                    look.fog = true;
                if (depth == 1 && (keyword == "skyparms" ||
                                   (keyword == "surfaceparm" && peekToken(cursor, 0, argument) &&
                                    lookupKey(argument) == "sky")))
                    look.sky = true;
                if (depth == 1 && keyword == "skyparms" && peekToken(cursor, 0, argument) && argument != "-" &&
                    lookupKey(argument) != "full" && pictureToken(argument))
                    look.farBox = argument;
                if (depth == 2 && keyword == "map" && peekToken(cursor, 0, argument) && lookupKey(argument) == "$lightmap") {
                    look.lightmapStage = true;
                    stage.lightmap = true;
                }
                if (depth == 2 && keyword == "blendfunc" && peekToken(cursor, 0, argument)) {
                    std::string second;
                    const std::string first = lookupKey(argument);
                    const bool twoFactors = first.rfind("gl_", 0) == 0 && peekToken(cursor, 1, second);
                    stage.blend = blendFunctionDraw(first, twoFactors ? lookupKey(second) : "");
                }
                if (depth == 2 && keyword == "rgbgen" && peekToken(cursor, 0, argument))
                    stage.identityColour = lookupKey(argument) == "identity";
                if (depth != 2) continue;
                if (keyword == "tcgen" && peekToken(cursor, 0, argument) && lookupKey(argument) == "environment")
                    stage.reflects = true;
                if (keyword == "tcmod") readStageMove(restOfLine(cursor), stage.moves);
                if (keyword == "animmap") {
                    const std::vector<std::string> words = restOfLine(cursor);
                    stage.rate = words.empty() ? 0.0f : std::max(0.0f, scriptNumber(words[0], 0.0f));
                    for (size_t k = 1; k < words.size() && stage.frames.size() < mostStageFrames; ++k)
                        if (pictureToken(words[k])) stage.frames.push_back(words[k]);
                }
                if (!stage.picture.empty()) continue;
                // animMap's first argument is its frame rate, its second the first frame.
                const bool named = keyword == "map" || keyword == "clampmap" || keyword == "animmap";
                if (named && peekToken(cursor, keyword == "animmap" ? 1 : 0, argument) && pictureToken(argument))
                    stage.picture = argument;
            }
        }
        const std::string picture = decideStages(stages, look);
        const std::string key = lookupKey(name);
        if (wanted && !wanted->count(key)) continue;
        pictures.emplace(key, picture);
        if (looks) looks->emplace(key, look);
    }
}
