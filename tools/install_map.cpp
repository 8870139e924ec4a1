// Installs a level from Quake 3 format archives (.pk3) as the level the game
// plays, data/maps/q3dm1.bsp, with every picture of it the archives hold at
// the path the game opens; or puts the generated default level back.
//
//   install_map [--data DIR] ARCHIVE...               lists the maps
//   install_map [--data DIR] --map NAME ARCHIVE...    installs one
//   install_map [--data DIR] --restore                the default level again
//
// Every change to the data folder is journalled and happens whole or not at
// all, even when the installer is killed (tools/lib/data_change.h); the next
// run of any command first undoes an interrupted one. One installer at a time
// holds a lock on the data folder. Files of an earlier install that the new
// one does not write again are taken away, listed in the data folder's
// .installed-map; an install never writes or takes away a file of the game
// itself, nor one that no install wrote.

#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "assets/brush_entities.h"
#include "assets/level.h"
#include "gfx/paths.h"
#include "assets/model.h"
#include "tools/lib/bsp_space.h"
#include "tools/lib/data_change.h"
#include "tools/lib/map_archive.h"
#include "tools/lib/bsp_writer.h"
#include "tools/lib/map_light.h"
#include "tools/lib/surface_marks.h"
#include "tools/lib/map_places.h"
#include "tools/lib/map_fog.h"
#include "tools/lib/map_view.h"
#include "tools/lib/patch_mesh.h"
#include "tools/lib/tga_upright.h"

namespace fs = std::filesystem;

namespace {

const char* const manifestName = installListName;
const char* const levelFile = installedLevelFile;

// A bound on what one install writes, far above any real map with all its
// pictures, so that a hostile archive cannot fill the disk.
constexpr uint64_t largestInstallBytes = 1ull << 30;

// What the command line asks for.
struct Options {
    std::string dataDir = "data";
    std::string mapName;
    bool mapGiven = false;
    bool restore = false;
    std::vector<std::string> archives;
};

// Prints one error line and gives the exit code every failure ends with.
int fail(const std::string& message) {
    std::cerr << "install_map: " << message << std::endl;
    return 1;
}

// Prints how the tool is called.
void printUsage(std::ostream& out) {
    out << "usage: install_map [--data DIR] ARCHIVE.pk3...             (lists the maps)\n"
           "       install_map [--data DIR] --map NAME ARCHIVE.pk3...  (installs NAME as the game's level)\n"
           "       install_map [--data DIR] --restore                  (puts the default level back)\n"
           "Later archives override earlier ones. DIR is \"data\" unless given.\n";
}

// Reads the command line; false with a message for a wrong one.
bool parseArguments(int argc, char** argv, Options& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--data" || arg == "--map") && i + 1 < argc) {
            (arg == "--data" ? options.dataDir : options.mapName) = argv[++i];
            options.mapGiven = options.mapGiven || arg == "--map";
        } else if (arg == "--restore") {
            options.restore = true;
        } else if (arg.rfind("--", 0) == 0) {
            error = "unknown or incomplete option " + arg;
            return false;
        } else {
            options.archives.push_back(arg);
        }
    }
    if (options.restore && (!options.archives.empty() || options.mapGiven))
        error = "--restore takes no archives and no map";
    else if (!options.restore && options.archives.empty())
        error = "no archive given";
    return error.empty();
}

// The files the previous install wrote, from its list: only names an install
// may write, so that a damaged or hand-edited list cannot take away a file
// of the game.
std::vector<std::string> previousInstall(const fs::path& root) {
    std::vector<std::string> files;
    std::ifstream in(root / manifestName);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#' && unsafeEntryReason(line).empty() && !gameOwnsPath(line) &&
            staysInside(root, line))
            files.push_back(line);
    return files;
}

// The files of the previous install (`listed`) that the new set of files
// does not replace, and the list itself when the new set has none.
std::vector<std::string> leftovers(const std::vector<std::string>& listed, const std::vector<std::string>& written) {
    const std::set<std::string> kept(written.begin(), written.end());
    std::vector<std::string> removals;
    for (const std::string& rel : listed)
        if (!kept.count(rel)) removals.push_back(rel);
    if (!kept.count(manifestName)) removals.push_back(manifestName);
    return removals;
}

// Parses a level the way the game does, keeping its log quiet; on refusal
// `error` carries the loader's last line.
bool levelAccepted(const std::string& bytes, const std::string& what, Level& level, std::string& error) {
    std::ostringstream log;
    std::streambuf* saved = std::cout.rdbuf(log.rdbuf());
    parseLevel(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), what, level);
    std::cout.rdbuf(saved);
    if (!level.failed) return true;
    std::string last, line;
    std::istringstream lines(log.str());
    while (std::getline(lines, line))
        if (!line.empty()) last = line;
    error = printableName(what) + " is refused by the game's level loader: " + printableName(last);
    return false;
}

// The game's character model from the data folder, parsed quietly; its box
// is the one the game collides enemies and the player with.
bool readCharacterModel(const fs::path& root, Model& model) {
    std::string obj, mtl;
    if (!readGameFile((root / "models/char1.obj").string(), obj) || !readGameFile((root / "models/char1.mtl").string(), mtl))
        return false;
    std::ostringstream log;
    std::streambuf* saved = std::cout.rdbuf(log.rdbuf());
    parseModel(&mtl, "char1.mtl", &obj, "char1.obj", model);
    std::cout.rdbuf(saved);
    return model.numFaces > 0;
}

// Chooses the enemies' and the item's places for the map and writes them
// into its entity text; says in `summary` what it found. The level stays as
// it is when the map offers too few places.
void placeThingsInLevel(const fs::path& root, std::string& bsp, Level& level, std::string& summary) {
    Model character;
    BspSpace space;
    if (!readCharacterModel(root, character)) {
        summary = "Places: the default level's (the game's model " + printableName((root / "models/char1.obj").string()) +
                  " is missing)";
        return;
    }
    if (!readBspSpace(reinterpret_cast<const uint8_t*>(bsp.data()), bsp.size(), space)) {
        summary = "Places: the default level's (the map's tree lies outside its file)";
        return;
    }
    const MapPlaces places = chooseMapPlaces(level, space, character, character);
    if (placesChangeLevel(places)) bsp = levelWithPlaces(bsp, level, places);
    const std::string among = " among the map's " + std::to_string(places.candidates) + " spawn and item entities";
    const std::string start = places.startEntity >= 0 ? "; the start moved to another spawn, with room for the player, a view ahead and the places around it" : "";
    if (!placesComplete(places)) {
        summary = "Places: only " + std::to_string(places.enemiesFound) + " of " + std::to_string(enemyTotal) +
                  " enemy places and " + std::to_string(places.itemPlacesFound) + " of " +
                  std::to_string(itemPlaceTotal) + " item places found" + among +
                  " and on the floor the player reaches; the enemies and the item stand at the default level's places" +
                  start;
        return;
    }
    const int fromFloor = enemyTotal - places.enemiesFromEntities + itemPlaceTotal - places.itemPlacesFromEntities;
    const std::string floors = " on " + std::to_string(places.floorsUsed) +
                               (places.floorsUsed == 1 ? " floor" : " floors");
    summary = "Places: " + std::to_string(enemyTotal) + " enemies and " + std::to_string(itemPlaceTotal) +
              " item places chosen" + among + floors +
              (fromFloor > 0 ? " (" + std::to_string(fromFloor) + " of them on the open floor the player reaches)" : "") +
              start;
}

// Names joined by spaces, each printable.
std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : " ") + printableName(name);
    return text;
}

// Lists the maps of the archives, one per line.
int listMaps(const ArchiveSet& set) {
    const std::vector<std::string> names = archiveMapNames(set);
    if (names.empty()) return fail("the archives hold no maps/*.bsp");
    for (const std::string& name : names) std::cout << printableName(name) << "\n";
    return 0;
}

// The shader names the level's textures may be defined by, as scripts key them.
std::set<std::string> scriptKeys(const std::vector<std::string>& names) {
    std::set<std::string> keys;
    for (const std::string& name : names) {
        const std::string key = lookupKey(name);
        keys.insert(key);
        for (const char* extension : {".tga", ".jpg"})
            if (key.size() > 4 && key.compare(key.size() - 4, 4, extension) == 0) keys.insert(key.substr(0, key.size() - 4));
    }
    return keys;
}

// Turns away every planned picture that would replace a file of the game or
// a file of data/ that no install wrote; the texture then has none.
void keepGameFiles(const fs::path& root, const std::vector<std::string>& listed, std::vector<TexturePlan>& plans) {
    const std::set<std::string> ours(listed.begin(), listed.end());
    for (TexturePlan& plan : plans) {
        if (plan.destination.empty()) continue;
        plan.destination = fs::path(plan.destination).lexically_normal().generic_string();
        struct stat info;
        const bool there = lstat((root / plan.destination).c_str(), &info) == 0;
        if (gameOwnsPath(plan.destination) || (there && !ours.count(plan.destination))) {
            plan.source = TextureSource::gameFile;
            plan.destination.clear();
            plan.picture.clear();
        }
    }
}

// A map of the archives made over for the game: its level file, the
// pictures it asks for, and a line on each change for the report.
struct MadeOverMap {
    const ArchiveEntry* entry = nullptr;
    std::string bsp;
    std::vector<TexturePlan> textures;  // the level's own textures' pictures
    std::vector<TexturePlan> extras;    // the stages' and the sky box's pictures
    std::string curves, light, surfaces, view, brushes, places;
};

// Reads the map and its surface scripts from the archives and makes the
// level over for the game: curves into meshes, its light, its surfaces'
// marks, its places, its view, sky, stages and fog; then plans each
// texture's picture. Every step's level goes through the game's loader.
bool makeOverMap(const fs::path& root, const ArchiveSet& set, const std::string& mapName, MadeOverMap& made,
                 std::string& error) {
    const ArchiveEntry* map = findMap(set, mapName);
    if (!map) {
        error = "no map \"" + printableName(mapName) + "\" in the archives; they hold: " + joined(archiveMapNames(set));
        return false;
    }
    made.entry = map;
    std::string& bsp = made.bsp;
    if (!readEntry(set, *map, bsp, error)) {
        error += "; nothing was installed";
        return false;
    }
    Level level;
    if (!levelAccepted(bsp, map->name, level, error)) return false;
    std::vector<std::string> names;
    for (const BspTexture& texture : level.textures) names.push_back(texture.name);
    std::map<std::string, std::string> pictures;
    std::map<std::string, ShaderLook> looks;
    std::vector<std::string> notes;
    if (!readShaderScripts(set, scriptKeys(names), pictures, looks, notes, error)) {
        error += "; nothing was installed";
        return false;
    }
    for (const std::string& note : notes) std::cerr << "install_map: warning: " << note << std::endl;

    // The game draws and collides with meshes only, so curved surfaces become meshes here.
    const PatchTessellation patches = tessellatePatches(level);
    made.curves = "Curves: " + std::to_string(patches.patches) + " curved surfaces made into " +
                  std::to_string(patches.triangles) + " triangles" +
                  (patches.refused ? ", " + std::to_string(patches.refused) + " refused (their grids are damaged)" : "");
    std::vector<bool> fullBright;
    for (const std::string& name : names) {
        auto look = looks.find(lookupKey(name));
        fullBright.push_back(look != looks.end() && look->second.stages && !look->second.lightmapStage &&
                             !look->second.sky);
    }
    const Relighting relit = relightLevel(level, fullBright);
    made.light = "Light: " + std::to_string(relit.lightmapped) + " lightmapped, " + std::to_string(relit.vertexLit) +
                 " vertex-lit and " + std::to_string(relit.fullBright) +
                 " full-bright faces brought to their engine's brightness";
    const SurfaceMarking marked = markSurfaces(level, looks);
    made.surfaces = "Surfaces: " + std::to_string(marked.sky) + " sky, " + std::to_string(marked.cutOut) +
                    " cut-out and " + std::to_string(marked.blended) + " see-through textures";
    bsp = withLevelLumps(bsp, level, {lumpTextures, lumpVertices, lumpMeshVerts, lumpFaces, lumpLightmaps});
    placeThingsInLevel(root, bsp, level, made.places);
    if (!levelAccepted(bsp, map->name + " with its places", level, error)) return false;

    made.textures = planTextures(names, set, pictures);
    MapSky sky = chooseMapSky(level, looks, set, pictures);
    const MapStages stages = mapStages(level, looks);
    // The sky box's and the stages' pictures come after the textures' own
    // and are not counted with them; one the archives lack is left out (the
    // game then shows the face's own picture, or its night sky).
    made.extras = planTextures(stages.pictures, set, {});
    planAsStagePictures(made.extras);
    // A layer needs the sky's own picture installed.
    for (const TexturePlan& plan : made.textures)
        if (sky.layer && plan.destination.empty() && plan.name == sky.layerTexture) sky.layer = false;
    made.extras.insert(made.extras.end(), sky.pictures.begin(), sky.pictures.end());
    // What the game will draw of the map's doors, buttons and lifts.
    const BrushEntityCount brushes = countBrushEntities(level);
    made.brushes = "Brush models: " + std::to_string(brushes.drawn) + " drawn and solid at rest (" +
                   std::to_string(brushes.lowered) + " lifts lowered), " + std::to_string(brushes.left) +
                   " left out";
    const float viewDistance = mapViewDistance(level);
    const MapFogs fogs = mapFogs(bsp, looks);
    bsp = withEntityLump(bsp, level.entities, viewEntityText(viewDistance, sky) + stages.text + fogs.text);
    if (!levelAccepted(bsp, map->name + " with its view", level, error)) return false;
    made.view = "View: to " + std::to_string(int(viewDistance)) + " units, the world's diagonal; sky: " +
                (!sky.box.empty() ? "the box " + printableName(sky.box)
                 : sky.layer      ? "its own picture over the eye"
                                  : "the game's night sky") +
                "; stages: " + std::to_string(stages.moving) + " moving, " + std::to_string(stages.animated) +
                " animated, " + std::to_string(stages.glowing) + " glowing, " + std::to_string(stages.litSecond) +
                " with a second picture in their light; fog volumes: " + std::to_string(fogs.volumes);
    return true;
}

// The files an install writes into the data folder, checked against it.
struct InstallPlan {
    std::vector<std::string> listed;  // the previous install's files
    // The textures' pictures (the first texturePlans), then the extras
    // that have a destination.
    std::vector<TexturePlan> plans;
    size_t texturePlans = 0;
    uint64_t total = 0;  // the bytes of the level and the pictures' entries
};

// Plans the level's and its pictures' files in the data folder: none of
// the game's, none written through a link out of the folder, and all of
// them within the bound on what one install may write.
bool planInstall(const fs::path& root, const ArchiveSet& set, const MadeOverMap& made, InstallPlan& plan,
                 std::string& error) {
    plan.listed = previousInstall(root);
    plan.plans = made.textures;
    std::vector<TexturePlan> extras = made.extras;
    keepGameFiles(root, plan.listed, plan.plans);
    keepGameFiles(root, plan.listed, extras);
    plan.texturePlans = plan.plans.size();
    for (const TexturePlan& extra : extras)
        if (!extra.destination.empty()) plan.plans.push_back(extra);

    std::vector<std::string> destinations = {levelFile, manifestName};
    plan.total = made.bsp.size();
    std::set<std::string> planned;
    for (const TexturePlan& picture : plan.plans) {
        if (picture.destination.empty() || !planned.insert(picture.destination).second) continue;
        destinations.push_back(picture.destination);
        uint64_t size = 0;
        if (!entrySize(set, set.entries.at(lookupKey(picture.picture)), size, error)) {
            error += "; nothing was installed";
            return false;
        }
        plan.total += size;
    }
    for (const std::string& rel : destinations)
        if (!staysInside(root, rel)) {
            error = printableName(rel) + " would be written outside " + printableName(root.string()) +
                    " through a link; nothing was installed";
            return false;
        }
    if (plan.total > largestInstallBytes) {
        error = "the level and its pictures come to " + std::to_string(plan.total >> 20) + " MiB, more than the " +
                std::to_string(largestInstallBytes >> 20) + " MiB one install may write; nothing was installed";
        return false;
    }
    return true;
}

// What writing an install did to its TGA pictures.
struct InstallWrite {
    int turned = 0;    // stored bottom-up, written top-down
    int unpacked = 0;  // of those, unpacked from run-length
};

// Stages the level (taken from `bsp`, whose memory goes at once), each
// planned picture (TGA turned upright) and the install's list, then commits
// them in one journalled change that takes away the previous install's
// leftovers. Nothing changes in the data folder when it fails.
bool writeInstall(const fs::path& root, const ArchiveSet& set, const Options& options, std::string& bsp,
                  const InstallPlan& plan, InstallWrite& write, std::string& error) {
    Staging staging;
    if (!createStaging(root, staging, error)) {
        error += "; nothing was installed";
        return false;
    }
    bool ok = stageFile(staging, levelFile, bsp, error);
    bsp.clear();
    bsp.shrink_to_fit();
    std::set<std::string> staged;
    // Unpacking a run-length picture makes it larger than its entry: the
    // bound counts what is really written.
    uint64_t written = plan.total;
    for (const TexturePlan& picture : plan.plans) {
        if (picture.destination.empty() || !ok || !staged.insert(picture.destination).second) continue;
        std::string bytes;
        ok = readEntry(set, set.entries.at(lookupKey(picture.picture)), bytes, error);
        if (ok && endsWith(picture.destination, ".tga")) {
            const uint64_t before = bytes.size();
            const TgaTurn turn = uprightTga(bytes);
            write.turned += turn != TgaTurn::leftAsItWas;
            write.unpacked += turn == TgaTurn::unpackedTopDown;
            written += bytes.size() - before;
            if (written > largestInstallBytes) {
                error = "the level and its pictures come to more than the " +
                        std::to_string(largestInstallBytes >> 20) + " MiB one install may write";
                ok = false;
            }
        }
        ok = ok && stageFile(staging, picture.destination, bytes, error);
    }
    std::string manifest = "# Written by install_map: map " + printableName(options.mapName) + " from " +
                           joined(options.archives) +
                           ". \"install_map --restore\" takes these away and puts the default level back.\n";
    for (const std::string& rel : staging.files) manifest += rel + "\n";
    ok = ok && stageFile(staging, manifestName, manifest, error);
    if (!ok) {
        discardStaging(staging);
        error += "; nothing was installed";
        return false;
    }
    const std::vector<std::string> removals = leftovers(plan.listed, staging.files);
    // The game opens NAME.jpg before NAME.tga, so an older .jpg of someone
    // else's would hide a new .tga; ours are in the removals already.
    for (const TexturePlan& picture : plan.plans) {
        if (!endsWith(picture.destination, ".tga")) continue;
        const std::string jpg = picture.destination.substr(0, picture.destination.size() - 4) + ".jpg";
        std::error_code ec;
        if (fs::exists(root / jpg, ec) && std::find(removals.begin(), removals.end(), jpg) == removals.end())
            std::cerr << "install_map: warning: " << printableName((root / jpg).string()) << " hides the installed .tga"
                      << std::endl;
    }
    return commitChange(root, staging, removals, error);
}

// Reports an install: the level, how each texture got its picture or why
// it got none, and the changes made to the map.
void reportInstall(const fs::path& root, const ArchiveSet& set, const MadeOverMap& made, const InstallPlan& plan,
                   const InstallWrite& write) {
    int direct = 0, scripted = 0;
    std::vector<std::string> unresolved, refused, unsafe, kept;
    for (size_t p = 0; p < plan.texturePlans; ++p) {
        const TexturePlan& texture = plan.plans[p];
        if (texture.source == TextureSource::unresolved) unresolved.push_back(texture.name);
        if (texture.source == TextureSource::refused) refused.push_back(texture.name);
        if (texture.source == TextureSource::unsafeName) unsafe.push_back(texture.name);
        if (texture.source == TextureSource::gameFile) kept.push_back(texture.name);
        if (!texture.destination.empty()) (texture.source == TextureSource::script ? scripted : direct) += 1;
    }
    std::cout << "Installed " << printableName(made.entry->name) << " from "
              << printableName(set.paths[made.entry->archive]) << " as "
              << printableName((root / levelFile).string()) << "\n";
    std::cout << "Textures: " << plan.texturePlans << " named, " << direct + scripted << " installed (" << direct
              << " own pictures, " << scripted << " through scripts), "
              << unresolved.size() + refused.size() + unsafe.size() + kept.size() << " unresolved\n";
    if (write.turned > 0)
        std::cout << "Upright: " << write.turned << " TGA pictures stored bottom-up written top-down ("
                  << write.unpacked << " of them unpacked)\n";
    if (!unresolved.empty()) std::cout << "Unresolved: " << joined(unresolved) << "\n";
    if (!refused.empty()) std::cout << "Refused names (the game never opens them): " << joined(refused) << "\n";
    if (!unsafe.empty()) std::cout << "Refused names (they hold control characters): " << joined(unsafe) << "\n";
    if (!kept.empty())
        std::cout << "Not installed (each would replace a file of the game or one no install wrote): " << joined(kept)
                  << "\n";
    std::cout << made.curves << "\n" << made.light << "\n" << made.surfaces << "\n" << made.view << "\n"
              << made.brushes << "\n" << made.places << "\n";
}

// Installs one map of the archives with its pictures.
int installMap(const Options& options, const fs::path& root, const ArchiveSet& set) {
    std::string error;
    MadeOverMap made;
    if (!makeOverMap(root, set, options.mapName, made, error)) return fail(error);
    InstallPlan plan;
    if (!planInstall(root, set, made, plan, error)) return fail(error);
    InstallWrite write;
    if (!writeInstall(root, set, options, made.bsp, plan, write, error)) return fail(error);
    reportInstall(root, set, made, plan, write);
    return 0;
}

// Runs the level generator built next to this tool into `folder`.
bool runLevelGenerator(const fs::path& folder, std::string& error) {
    std::error_code ec;
    const fs::path generator = fs::read_symlink("/proc/self/exe", ec).parent_path() / "make_level";
    if (ec || !fs::exists(generator, ec)) {
        error = "make_level not found next to install_map (" + printableName(generator.string()) + "); build it first";
        return false;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // It dies with the installer, so that no orphan writes on into a
        // staging folder the next run removes.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        // Its report names the staging folder, which would only confuse.
        if (!freopen("/dev/null", "w", stdout)) _exit(127);
        execl(generator.c_str(), generator.c_str(), folder.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = printableName(generator.string()) + " failed" +
                (pid > 0 && WIFEXITED(status) ? " with exit code " + std::to_string(WEXITSTATUS(status)) : "");
        return false;
    }
    return true;
}

// Regenerates the default level and its textures into the data folder and
// takes away what the last install wrote.
int restoreDefault(const fs::path& root) {
    std::string error;
    Staging staging;
    if (!createStaging(root, staging, error)) return fail(error + "; nothing was changed");
    bool ok = runLevelGenerator(stagedFilesFolder(staging), error) && adoptStagedFiles(staging, error);
    if (ok) {
        std::string bsp;
        Level level;
        ok = readGameFile((stagedFilesFolder(staging) / levelFile).string(), bsp) &&
             levelAccepted(bsp, "the generated level", level, error);
        if (!ok && error.empty()) error = "the level generator wrote no " + std::string(levelFile);
    }
    if (!ok) {
        discardStaging(staging);
        return fail(error + "; nothing was changed");
    }
    const size_t written = staging.files.size();
    const std::vector<std::string> removals = leftovers(previousInstall(root), staging.files);
    if (!commitChange(root, staging, removals, error)) return fail(error);
    std::cout << "Restored the default level " << printableName((root / levelFile).string()) << " and its "
              << written - 1 << " textures";
    if (removals.size() > 1) std::cout << "; took away " << removals.size() - 1 << " installed files";
    std::cout << "\n";
    return 0;
}

// Takes the lock on the data folder and finishes whatever an interrupted
// installer left there. `required`: a command that writes; a listing only
// tidies up when nobody else is at work.
bool prepareDataFolder(const fs::path& root, bool required, DataLock& lock, std::string& error) {
    bool busy = false;
    if (!lockDataFolder(root, lock, busy, error)) return !required;
    std::vector<std::string> report;
    const bool ok = recoverDataFolder(root, report, error);
    for (const std::string& line : report) std::cout << line << "\n";
    return ok;
}

}  // namespace

// Reads the command line, checks the data folder and runs the one job asked for.
int main(int argc, char** argv) {
    Options options;
    std::string error;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            printUsage(std::cout);
            return 0;
        }
    if (!parseArguments(argc, argv, options, error)) {
        std::cerr << "install_map: " << printableName(error) << "\n";
        printUsage(std::cerr);
        return 2;
    }
    if (options.mapGiven && options.mapName.empty()) return fail("--map needs a map name; nothing was installed");
    // Listing reads the archives only, so it works without a data folder.
    const fs::path root = options.dataDir;
    std::error_code ec;
    const bool writes = options.restore || options.mapGiven;
    if (writes && !fs::is_directory(root, ec))
        return fail("data folder " + printableName(root.string()) + " not found");
    DataLock lock;
    if (fs::is_directory(root, ec) && !prepareDataFolder(root, writes, lock, error)) return fail(error);
    if (options.restore) return restoreDefault(root);

    ArchiveSet set;
    if (!openArchives(options.archives, set, error)) return fail(error + "; nothing was installed");
    const int result = options.mapGiven ? installMap(options, root, set) : listMaps(set);
    closeArchives(set);
    return result;
}
