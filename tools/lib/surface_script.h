#pragma once
// The surface scripts of Quake 3 map archives (scripts/*.shader): the
// picture each shader names and how its surface is drawn and lit, read from
// a script's text the way the format's own parser splits it.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "assets/level.h"
#include "assets/level_look.h"

// The key archive and script names are looked up by: lower case, '/' only.
std::string lookupKey(const std::string& name);

// What a surface script says about how its surface is lit: whether it has
// stages at all, whether one of them is the lightmap, and whether it is sky.
// A surface with stages but no lightmap stage is drawn full-bright.
struct ShaderLook {
    bool stages = false;
    bool lightmapStage = false;
    bool sky = false;
    // A fog volume's surface: the other engine tints what lies inside; a
    // sheet over it would hide the room, so it is not drawn. Its fogparms:
    // the fog's colour and the distance at which it hides everything (0 for
    // none given).
    bool fog = false;
    float fogColour[3] = {0.0f, 0.0f, 0.0f};
    float fogDistance = 0.0f;
    // How the first stage goes onto what lies behind: its blend function,
    // or an alpha test (only opaque, cutOut, blend, add, multiply and brighten).
    SurfaceDraw draw = SurfaceDraw::opaque;
    // A later stage multiplies what lies behind by the lightmap (water: what
    // lies below is lit as the surface is).
    bool lightsWhatLiesBehind = false;
    // A sky's far box as skyparms names it: the base of its six pictures
    // (NAME_rt, _bk, _lf, _ft, _up, _dn); empty for none ("-" or "full").
    std::string farBox;
    // How the stage that carries the picture moves it (its tcMod lines), and
    // the frames it cycles through (animMap: frames a second, up to
    // mostStageFrames pictures).
    StageMoves moves;
    float frameRate = 0.0f;
    std::vector<std::string> frames;
    // A second picture with its own moves: a later stage that adds a picture
    // over it (blendFunc add) and is not the lightmap nor a reflection, or
    // one the picture is drawn over again (see GlowKind); how it goes with
    // the picture, whether it reflects the surroundings (tcGen environment)
    // and its colour against the picture's (its rgbGen).
    std::string glow;
    StageMoves glowMoves;
    GlowKind glowKind = GlowKind::own;
    bool glowReflects = false;
    float glowBrightness = 1.0f;
};

// The draw a stage's blend function gives: one word ("add", "blend",
// "filter") or its source and destination factors (lookup keys, e.g.
// "gl_one"); `destination` is empty for the one-word form.
SurfaceDraw blendFunctionDraw(const std::string& source, const std::string& destination);

// Reads the shaders of one script text into `pictures` (lookupKey(shader name)
// to the picture its first image stage names that does not reflect the
// surroundings (tcGen environment), else its first image stage's; empty when
// no stage names one),
// only those in `wanted` when it is given, and into `looks` how each is lit.
// A shader already in `pictures` keeps its first definition.
void readShaderScript(const std::string& text, std::map<std::string, std::string>& pictures,
                      const std::set<std::string>* wanted = nullptr,
                      std::map<std::string, ShaderLook>* looks = nullptr);
