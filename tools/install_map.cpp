// Installs a level from Quake 3 format archives (.pk3) as the level the game
// plays, data/maps/q3dm1.bsp, with every picture of it the archives hold at
// the path the game opens; or puts the generated default level back.
//
//   install_map [--data DIR] ARCHIVE...               lists the maps
//   install_map [--data DIR] --map NAME ARCHIVE...    installs one
//   install_map [--data DIR] --restore                the default level again
//
// Everything is written into a folder inside the data folder first and moved
// into place only when all of it is there; a failed move puts back what was
// moved. Files of an earlier install that the new one does not write again
// are taken away, listed in the data folder's .installed-map.

#include <stdlib.h>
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

#include "assets/level.h"
#include "tools/lib/map_archive.h"

namespace fs = std::filesystem;

namespace {

const char* const manifestName = ".installed-map";
const char* const levelFile = "maps/q3dm1.bsp";

// What the command line asks for.
struct Options {
    std::string dataDir = "data";
    std::string mapName;
    bool restore = false;
    std::vector<std::string> archives;
};

// The folder the new files are written to before they move into data/, and
// where replaced files wait until the move has succeeded.
struct Staging {
    fs::path root;
    fs::path fresh;
    fs::path old;
    std::vector<std::string> files;  // below `fresh`, relative, in write order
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
        } else if (arg == "--restore") {
            options.restore = true;
        } else if (arg.rfind("--", 0) == 0) {
            error = "unknown or incomplete option " + arg;
            return false;
        } else {
            options.archives.push_back(arg);
        }
    }
    if (options.restore && (!options.archives.empty() || !options.mapName.empty()))
        error = "--restore takes no archives and no map";
    else if (!options.restore && options.archives.empty())
        error = "no archive given";
    return error.empty();
}

// True when `rel` below `root` lands in `root` even after following every
// link on the way (the file itself may be a link: a move replaces the link).
bool insideData(const fs::path& root, const std::string& rel) {
    if (!unsafeEntryReason(rel).empty()) return false;
    std::error_code ec;
    const fs::path base = fs::canonical(root, ec);
    if (ec) return false;
    const fs::path parent = fs::weakly_canonical((root / rel).parent_path(), ec);
    if (ec) return false;
    auto b = base.begin(), p = parent.begin();
    for (; b != base.end(); ++b, ++p)
        if (p == parent.end() || *p != *b) return false;
    return true;
}

// Creates the staging folder inside the data folder, so that every later
// move is a rename on the same file system.
bool makeStaging(const fs::path& root, Staging& staging, std::string& error) {
    std::string pattern = (root / ".install-map.XXXXXX").string();
    if (!mkdtemp(&pattern[0])) {
        error = "cannot write into the data folder " + root.string();
        return false;
    }
    staging.root = pattern;
    staging.fresh = staging.root / "new";
    staging.old = staging.root / "old";
    std::error_code ec;
    fs::create_directories(staging.fresh, ec);
    fs::create_directories(staging.old, ec);
    if (ec) error = "cannot write into " + staging.root.string();
    return !ec;
}

// Writes one new file into the staging folder.
bool stageFile(Staging& staging, const std::string& rel, const std::string& bytes, std::string& error) {
    const fs::path path = staging.fresh / rel;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (ec || !out) {
        error = "cannot write " + path.string();
        return false;
    }
    staging.files.push_back(rel);
    return true;
}

// Creates the folders above `path` that are missing, remembering each.
bool makeParents(const fs::path& path, std::vector<fs::path>& made) {
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path p = path.parent_path(); !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path())
        missing.push_back(p);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (!fs::create_directory(*it, ec) || ec) return false;
        made.push_back(*it);
    }
    return true;
}

// Removes the folders above a removed file that are left empty, up to `root`.
void pruneEmptyParents(const fs::path& root, const std::string& rel) {
    std::error_code ec;
    for (fs::path p = (root / rel).parent_path(); p != root && p.has_relative_path(); p = p.parent_path())
        if (!fs::is_empty(p, ec) || ec || !fs::remove(p, ec)) return;
}

// Moves the staged files into the data folder and takes `removals` away. Any
// failed move undoes all earlier ones, so the data folder ends either fully
// changed or as it was. The staging folder is gone afterwards either way.
bool commitStaged(const fs::path& root, const Staging& staging, const std::vector<std::string>& removals,
                  std::string& error) {
    std::vector<std::string> saved, placed;
    std::vector<fs::path> madeDirs;
    std::error_code ec;
    auto saveOld = [&](const std::string& rel) {
        const fs::path dest = root / rel;
        if (!fs::exists(fs::symlink_status(dest, ec))) return true;
        fs::create_directories((staging.old / rel).parent_path(), ec);
        fs::rename(dest, staging.old / rel, ec);
        if (ec) return false;
        saved.push_back(rel);
        return true;
    };
    bool ok = true;
    for (const std::string& rel : staging.files) {
        if (!makeParents(root / rel, madeDirs) || !saveOld(rel)) {
            ok = false;
            break;
        }
        fs::rename(staging.fresh / rel, root / rel, ec);
        if (ec) {
            ok = false;
            break;
        }
        placed.push_back(rel);
    }
    for (size_t i = 0; ok && i < removals.size(); ++i) ok = saveOld(removals[i]);
    if (!ok) {
        error = "moving the files into " + root.string() + " failed (" + ec.message() + "); nothing was changed";
        std::error_code undo;
        for (auto it = placed.rbegin(); it != placed.rend(); ++it) fs::rename(root / *it, staging.fresh / *it, undo);
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) fs::rename(staging.old / *it, root / *it, undo);
        for (auto it = madeDirs.rbegin(); it != madeDirs.rend(); ++it) fs::remove(*it, undo);
    } else {
        for (const std::string& rel : removals) pruneEmptyParents(root, rel);
    }
    fs::remove_all(staging.root, ec);
    return ok;
}

// The files the previous install wrote, from its list; empty without one.
std::vector<std::string> previousInstall(const fs::path& root) {
    std::vector<std::string> files;
    std::ifstream in(root / manifestName);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#' && insideData(root, line)) files.push_back(line);
    return files;
}

// The files of the previous install that the new set of files does not
// replace, and the list itself when the new set has none.
std::vector<std::string> leftovers(const fs::path& root, const std::vector<std::string>& written) {
    const std::set<std::string> kept(written.begin(), written.end());
    std::vector<std::string> removals;
    for (const std::string& rel : previousInstall(root))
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
    error = what + " is refused by the game's level loader: " + last;
    return false;
}

// Names joined by spaces.
std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
    return text;
}

// Lists the maps of the archives, one per line.
int listMaps(const ArchiveSet& set) {
    const std::vector<std::string> names = archiveMapNames(set);
    if (names.empty()) return fail("the archives hold no maps/*.bsp");
    for (const std::string& name : names) std::cout << name << "\n";
    return 0;
}

// Installs one map of the archives with its pictures.
int installMap(const Options& options, const fs::path& root, const ArchiveSet& set) {
    const ArchiveEntry* map = findMap(set, options.mapName);
    if (!map)
        return fail("no map \"" + options.mapName + "\" in the archives; they hold: " + joined(archiveMapNames(set)));
    std::string error, bsp;
    if (!readEntry(set, *map, bsp, error)) return fail(error);
    Level level;
    if (!levelAccepted(bsp, map->name, level, error)) return fail(error);

    std::map<std::string, std::string> pictures;
    if (!readShaderScripts(set, pictures, error)) return fail(error);
    std::vector<std::string> names;
    for (const BspTexture& texture : level.textures) names.push_back(texture.name);
    const std::vector<TexturePlan> plans = planTextures(names, set, pictures);

    std::vector<std::string> destinations = {levelFile, manifestName};
    for (const TexturePlan& plan : plans)
        if (!plan.destination.empty()) destinations.push_back(plan.destination);
    for (const std::string& rel : destinations)
        if (!insideData(root, rel)) return fail(rel + " would be written outside " + root.string() + " through a link; nothing was installed");

    Staging staging;
    if (!makeStaging(root, staging, error)) return fail(error);
    bool ok = stageFile(staging, levelFile, bsp, error);
    std::set<std::string> staged;
    int direct = 0, scripted = 0;
    std::vector<std::string> unresolved, refused;
    for (const TexturePlan& plan : plans) {
        if (plan.source == TextureSource::refused) refused.push_back(plan.name);
        if (plan.source == TextureSource::unresolved) unresolved.push_back(plan.name);
        if (plan.destination.empty()) continue;
        (plan.source == TextureSource::script ? scripted : direct) += 1;
        if (!ok || !staged.insert(plan.destination).second) continue;
        std::string bytes;
        ok = readEntry(set, set.entries.at(lookupKey(plan.picture)), bytes, error) &&
             stageFile(staging, plan.destination, bytes, error);
    }
    std::string manifest = "# Written by install_map: map " + options.mapName + " from " + joined(options.archives) +
                           ". \"install_map --restore\" takes these away and puts the default level back.\n";
    for (const std::string& rel : staging.files) manifest += rel + "\n";
    ok = ok && stageFile(staging, manifestName, manifest, error);
    if (!ok) {
        std::error_code ec;
        fs::remove_all(staging.root, ec);
        return fail(error + "; nothing was installed");
    }
    const std::vector<std::string> removals = leftovers(root, staging.files);
    // The game opens NAME.jpg before NAME.tga, so an older .jpg of someone
    // else's would hide a new .tga; ours are in the removals already.
    for (const TexturePlan& plan : plans) {
        if (plan.destination.size() < 4 || plan.destination.compare(plan.destination.size() - 4, 4, ".tga") != 0) continue;
        const std::string jpg = plan.destination.substr(0, plan.destination.size() - 4) + ".jpg";
        std::error_code ec;
        if (fs::exists(root / jpg, ec) && std::find(removals.begin(), removals.end(), jpg) == removals.end())
            std::cerr << "install_map: warning: " << (root / jpg).string() << " hides the installed .tga" << std::endl;
    }
    if (!commitStaged(root, staging, removals, error)) return fail(error);

    const size_t named = plans.size();
    std::cout << "Installed " << map->name << " from " << set.paths[map->archive] << " as "
              << (root / levelFile).string() << "\n";
    std::cout << "Textures: " << named << " named, " << direct + scripted << " installed (" << direct
              << " own pictures, " << scripted << " through scripts), " << unresolved.size() + refused.size()
              << " unresolved\n";
    if (!unresolved.empty()) std::cout << "Unresolved: " << joined(unresolved) << "\n";
    if (!refused.empty()) std::cout << "Refused names (the game never opens them): " << joined(refused) << "\n";
    return 0;
}

// Runs the level generator built next to this tool into `folder`.
bool runLevelGenerator(const fs::path& folder, std::string& error) {
    std::error_code ec;
    const fs::path generator = fs::read_symlink("/proc/self/exe", ec).parent_path() / "make_level";
    if (ec || !fs::exists(generator, ec)) {
        error = "make_level not found next to install_map (" + generator.string() + "); build it first";
        return false;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // Its report names the staging folder, which would only confuse.
        if (!freopen("/dev/null", "w", stdout)) _exit(127);
        execl(generator.c_str(), generator.c_str(), folder.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = generator.string() + " failed";
        return false;
    }
    return true;
}

// Lists every file below `folder` as relative paths, sorted.
std::vector<std::string> filesBelow(const fs::path& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) files.push_back(fs::relative(it->path(), folder).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

// Regenerates the default level and its textures into the data folder and
// takes away what the last install wrote.
int restoreDefault(const fs::path& root) {
    std::string error;
    Staging staging;
    if (!makeStaging(root, staging, error)) return fail(error);
    bool ok = runLevelGenerator(staging.fresh, error);
    if (ok) {
        staging.files = filesBelow(staging.fresh);
        std::ifstream in(staging.fresh / levelFile, std::ios::binary);
        const std::string bsp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Level level;
        ok = levelAccepted(bsp, "the generated level", level, error);
        for (size_t i = 0; ok && i < staging.files.size(); ++i)
            if (!insideData(root, staging.files[i])) {
                error = staging.files[i] + " would be written outside " + root.string() + " through a link";
                ok = false;
            }
    }
    if (!ok) {
        std::error_code ec;
        fs::remove_all(staging.root, ec);
        return fail(error + "; nothing was changed");
    }
    const std::vector<std::string> removals = leftovers(root, staging.files);
    if (!commitStaged(root, staging, removals, error)) return fail(error);
    std::cout << "Restored the default level " << (root / levelFile).string() << " and its "
              << staging.files.size() - 1 << " textures";
    if (removals.size() > 1) std::cout << "; took away " << removals.size() - 1 << " installed files";
    std::cout << "\n";
    return 0;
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
        std::cerr << "install_map: " << error << "\n";
        printUsage(std::cerr);
        return 2;
    }
    // Listing reads the archives only, so it works without a data folder.
    const fs::path root = options.dataDir;
    std::error_code ec;
    const bool writes = options.restore || !options.mapName.empty();
    if (writes && !fs::is_directory(root, ec)) return fail("data folder " + root.string() + " not found");
    if (options.restore) return restoreDefault(root);

    ArchiveSet set;
    if (!openArchives(options.archives, set, error)) return fail(error + "; nothing was installed");
    const int result = options.mapName.empty() ? listMaps(set) : installMap(options, root, set);
    closeArchives(set);
    return result;
}
