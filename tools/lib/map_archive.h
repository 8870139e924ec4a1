#pragma once
// Quake 3 map archives (.pk3, zip files) read through libzip: the maps they
// hold, their surface scripts (read by tools/lib/surface_script.h), and
// which picture of the archives each texture of a level gets. Nothing here
// writes files.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assets/level.h"
#include "tools/lib/install_names.h"
#include "tools/lib/surface_script.h"

struct zip;

// One file of an archive set, found by its lower-case name.
struct ArchiveEntry {
    std::string name;     // as stored in the archive
    size_t archive = 0;   // index into ArchiveSet.paths
    uint64_t index = 0;   // libzip's index within that archive
};

// Several archives seen as one tree; a later archive's file hides an
// earlier one of the same name, as the format's own search order does.
struct ArchiveSet {
    std::vector<std::string> paths;
    std::vector<zip*> archives;
    std::map<std::string, ArchiveEntry> entries;  // key: lookupKey(name)
};

// No real map or picture comes near this (the largest of Debian's OpenArena
// packages is a 10 MiB level); a larger entry is a damaged or hostile
// archive, and reading it whole would only exhaust memory.
constexpr uint64_t largestEntryBytes = 64ull << 20;
// Real surface scripts are a few hundred KiB at most.
constexpr uint64_t largestScriptBytes = 4ull << 20;

// How a texture of the level gets its picture, or why it gets none.
enum class TextureSource {
    direct,      // a picture of its own name
    script,      // the picture its surface script names
    unresolved,  // the archives hold no picture for it
    refused,     // a path the game never opens (absolute, "..")
    unsafeName,  // the name holds a control character
    gameFile,    // the picture would replace a file of the game
};

// The plan for one texture name of the level.
struct TexturePlan {
    std::string name;         // as the level names it
    TextureSource source = TextureSource::unresolved;
    std::string picture;      // archive entry name of the picture, when resolved
    std::string destination;  // path below data/ the game opens, when resolved
};

// True when `text` ends with `suffix`.
bool endsWith(const std::string& text, const std::string& suffix);

// Opens every archive with a consistency check of its directory. On failure
// `error` holds one line naming the archive or entry, and nothing stays open.
bool openArchives(const std::vector<std::string>& paths, ArchiveSet& set, std::string& error);

// Closes every archive of the set.
void closeArchives(ArchiveSet& set);

// The uncompressed size the archive's directory gives for the entry.
bool entrySize(const ArchiveSet& set, const ArchiveEntry& entry, uint64_t& size, std::string& error);

// Reads one entry completely (refusing one over largestEntryBytes); libzip
// checks its CRC on the way.
bool readEntry(const ArchiveSet& set, const ArchiveEntry& entry, std::string& bytes, std::string& error);

// The map names of the set (maps/NAME.bsp), sorted, without folder or extension.
std::vector<std::string> archiveMapNames(const ArchiveSet& set);

// The entry of maps/NAME.bsp for a name given with or without "maps/" and ".bsp"; null when absent.
const ArchiveEntry* findMap(const ArchiveSet& set, const std::string& name);

// Every scripts/*.shader of the set, read so that a later archive's shader
// replaces an earlier archive's one of the same name; only the shaders named
// in `wanted` (lookup keys) are kept. A script over largestScriptBytes is
// skipped with a line in `notes`.
bool readShaderScripts(const ArchiveSet& set, const std::set<std::string>& wanted,
                       std::map<std::string, std::string>& pictures, std::map<std::string, ShaderLook>& looks,
                       std::vector<std::string>& notes, std::string& error);

// Decides each texture's picture: the one its script names when the archives
// hold it, else a picture of its own name; .tga before .jpg, as the format
// searches. Duplicate names are planned once.
std::vector<TexturePlan> planTextures(const std::vector<std::string>& names, const ArchiveSet& set,
                                      const std::map<std::string, std::string>& pictures);

// One file to put into an archive; a link stores `bytes` as its target.
struct ArchiveFile {
    std::string name;
    std::string bytes;
    bool symlink = false;
};

// Writes a zip archive through libzip with every name stored exactly as
// given, so that tests can build the archives a player might be handed.
bool writeArchive(const std::string& path, const std::vector<ArchiveFile>& files);
