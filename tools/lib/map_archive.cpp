/*
 * Opens zip archives through libzip, merges their directories into one map from lookup key to
 * entry, and answers questions from that map: which maps there are, what the surface scripts say,
 * which picture a texture gets. openArchives has to succeed first. The name lookups and
 * planTextures need only the map, while entrySize and readEntry go back to the open libzip handles
 * and so must run before closeArchives. Opening and reading report a failure as false plus one
 * line in `error`. writeArchive stands apart: it builds a new archive from bytes in memory and
 * uses no ArchiveSet.
 */
#include "tools/lib/map_archive.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

#include "assets/level.h"
#include "gfx/paths.h"

namespace {

// As many entries as a zip file can hold without the zip64 extension, far
// more than any map or texture pack has (Debian's largest has 1753). libzip
// keeps its whole directory in memory, a few hundred bytes an entry, so the
// count is checked before libzip reads it.
constexpr uint64_t mostEntries = 65535;

// Zip files store numbers lowest byte first, so the loop starts at the last byte and shifts
// upward: the bytes 0x34 0x12 give 0x12, then 0x1234. `count` may be at most 8, the bytes the
// result can hold.
uint64_t littleEndian(const unsigned char* bytes, int count) {
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

// The entry count a zip file's end record gives (its zip64 record when the
// plain one points there); false when no end record is found, which libzip
// then reports in its own words.
bool declaredEntryCount(const std::string& path, uint64_t& count) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    // The end record is 22 bytes plus a comment of at most 65535.
    std::vector<unsigned char> tail(22 + 65535 + 20);
    bool found = false;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        // A file shorter than the window is read from its start. The buffer is then cut to the
        // bytes there are, because the search below counts back from the end of the file.
        const long start = size > long(tail.size()) ? size - long(tail.size()) : 0;
        tail.resize(size_t(size - start));
        if (std::fseek(file, start, SEEK_SET) == 0 && std::fread(tail.data(), 1, tail.size(), file) == tail.size()) {
            // Searches backward from the last position where a 22-byte record fits, so the record
            // nearest the end wins and the count at offset 10 lies inside the buffer. The + 1
            // makes up for at-- running before the body: with 100 bytes, the first position tried
            // is 78. Below 22 bytes the loop does not run.
            for (size_t at = tail.size() >= 22 ? tail.size() - 22 + 1 : 0; at-- > 0 && !found;) {
                if (std::memcmp(&tail[at], "PK\5\6", 4) != 0) continue;
                found = true;
                count = littleEndian(&tail[at + 10], 2);
                // A zip64 locator just before it points at the zip64 end record.
                unsigned char record[56];
                // The locator is 20 bytes long, hence the extra 20 in the buffer. If the record it
                // points at cannot be read, the plain count stands; otherwise the larger of the
                // two is kept, so a small number in one cannot hide a large one in the other.
                if (at >= 20 && std::memcmp(&tail[at - 20], "PK\6\7", 4) == 0 &&
                    std::fseek(file, long(littleEndian(&tail[at - 20 + 8], 8)), SEEK_SET) == 0 &&
                    std::fread(record, 1, sizeof record, file) == sizeof record && std::memcmp(record, "PK\6\6", 4) == 0)
                    count = std::max(count, littleEndian(record + 32, 8));
            }
        }
    }
    std::fclose(file);
    return found;
}

// libzip's text for an error code.
std::string zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // Copied into a string here, because the text belongs to `error` and is gone after
    // zip_error_fini.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}


// The lower-case extension ".tga" or ".jpg" of a name, or empty for any other.
std::string pictureExtension(const std::string& name) {
    const std::string key = lookupKey(name);
    if (endsWith(key, ".tga")) return ".tga";
    if (endsWith(key, ".jpg")) return ".jpg";
    return std::string();
}

// The archive entry holding the picture `name` names: its own extension
// first when it has one, then .tga, then .jpg.
const ArchiveEntry* findPicture(const ArchiveSet& set, const std::string& name) {
    const std::string given = pictureExtension(name);
    // The extension is cut off before the key is made, so that each candidate extension can be
    // appended to the same base.
    const std::string base = lookupKey(name.substr(0, name.size() - given.size()));
    std::vector<std::string> extensions;
    if (!given.empty()) extensions.push_back(given);
    for (const char* e : {".tga", ".jpg"})
        if (given != e) extensions.push_back(e);
    // For "a.jpg" this tries a.jpg, then a.tga; for plain "a" it tries a.tga, then a.jpg. The
    // pointer returned leads into set.entries, so it lasts only as long as that map keeps the
    // entry.
    for (const std::string& e : extensions) {
        auto it = set.entries.find(base + e);
        if (it != set.entries.end()) return &it->second;
    }
    return nullptr;
}

}  // namespace

// Replaces the whole set without closing handles it may hold, so a set that is still open has to
// go through closeArchives first. Archives are read in the order of `paths`, which is what gives
// later ones precedence.
bool openArchives(const std::vector<std::string>& paths, ArchiveSet& set, std::string& error) {
    set = ArchiveSet{};
    for (size_t a = 0; a < paths.size(); ++a) {
        uint64_t declared = 0;
        if (declaredEntryCount(paths[a], declared) && declared > mostEntries) {
            error = printableName(paths[a]) + ": " + std::to_string(declared) + " entries, more than the " +
                    std::to_string(mostEntries) + " an archive may have";
            closeArchives(set);
            return false;
        }
        int code = 0;
        zip* archive = zip_open(paths[a].c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
        if (!archive) {
            error = printableName(paths[a]) + ": not a readable zip archive (" + zipErrorText(code) + ")";
            closeArchives(set);
            return false;
        }
        // Both vectors grow together, so `a` indexes either one. The handle is stored before the
        // entries are looked at, so that closeArchives also closes this archive when one of its
        // entries is refused.
        set.paths.push_back(paths[a]);
        set.archives.push_back(archive);
        const zip_int64_t count = zip_get_num_entries(archive, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            const char* raw = zip_get_name(archive, zip_uint64_t(i), 0);
            if (!raw) {
                error = printableName(paths[a]) + ": entry " + std::to_string(i) + " has no readable name";
                closeArchives(set);
                return false;
            }
            const std::string name = raw;
            std::string reason = unsafeEntryReason(name);
            zip_uint8_t system = 0;
            zip_uint32_t attributes = 0;
            // For entries made on Unix, the upper 16 bits of the external attributes hold the file
            // mode, whose type bits tell a link from a regular file. On other systems those bits
            // have no such meaning, so they are not looked at.
            if (reason.empty() &&
                zip_file_get_external_attributes(archive, zip_uint64_t(i), 0, &system, &attributes) == 0 &&
                system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK)
                reason = "it is a symbolic link";
            if (!reason.empty()) {
                error = printableName(paths[a]) + ": entry \"" + printableName(name) + "\" refused, " + reason;
                closeArchives(set);
                return false;
            }
            // Folder entries carry no data and are left out of the map, but only after their names
            // have passed the checks above.
            if (endsWith(name, "/")) continue;
            // Assignment overwrites, so the last entry with a key wins, both across archives and
            // within one. Names that differ only in case share a key; the stored spelling stays in
            // the entry.
            set.entries[lookupKey(name)] = ArchiveEntry{name, a, zip_uint64_t(i)};
        }
    }
    return true;
}

// Drops the handles without writing anything back. `paths` and `entries` stay filled, so names can
// still be looked up, but entrySize and readEntry would index an empty vector. A second call does
// nothing.
void closeArchives(ArchiveSet& set) {
    for (zip* archive : set.archives) zip_discard(archive);
    set.archives.clear();
}

bool entrySize(const ArchiveSet& set, const ArchiveEntry& entry, uint64_t& size, std::string& error) {
    zip_stat_t info;
    // libzip marks in `valid` which fields it filled in, so a successful call alone does not mean
    // that the size is known.
    if (zip_stat_index(set.archives[entry.archive], entry.index, 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE)) {
        error = printableName(set.paths[entry.archive]) + ": " + printableName(entry.name) + ": cannot read its size (" +
                zip_strerror(set.archives[entry.archive]) + ")";
        return false;
    }
    size = info.size;
    return true;
}

bool readEntry(const ArchiveSet& set, const ArchiveEntry& entry, std::string& bytes, std::string& error) {
    zip* archive = set.archives[entry.archive];
    const std::string where = printableName(set.paths[entry.archive]) + ": " + printableName(entry.name);
    uint64_t size = 0;
    if (!entrySize(set, entry, size, error)) return false;
    // Checked before the buffer is allocated, since the size comes from the archive itself.
    if (size > largestEntryBytes) {
        error = where + ": " + std::to_string(size) + " bytes is larger than the " +
                std::to_string(largestEntryBytes >> 20) + " MiB an entry may have";
        return false;
    }
    zip_file_t* file = zip_fopen_index(archive, entry.index, 0);
    if (!file) {
        error = where + ": cannot open (" + zip_strerror(archive) + ")";
        return false;
    }
    bytes.assign(size_t(size), '\0');
    zip_uint64_t done = 0;
    // One read may deliver less than asked for, so this repeats until the declared size is
    // reached. An early end or an error leaves `done` short, which is reported as damage below.
    while (done < size) {
        const zip_int64_t got = zip_fread(file, &bytes[size_t(done)], size - done);
        if (got <= 0) break;
        done += zip_uint64_t(got);
    }
    // A last read past the end lets libzip compare the CRC.
    char extra = 0;
    // 0 means the data ended where the directory said and the checksum matched; 1 means there is
    // more data than declared; -1 is an error or a short read before.
    const zip_int64_t tail = done == size ? zip_fread(file, &extra, 1) : -1;
    // Fetched before zip_fclose, which frees the file the text belongs to.
    const std::string reason = zip_file_strerror(file);
    zip_fclose(file);
    if (done != size || tail != 0) {
        error = where + ": damaged (" + reason + ")";
        return false;
    }
    return true;
}

std::vector<std::string> archiveMapNames(const ArchiveSet& set) {
    std::vector<std::string> names;
    // Only files directly in maps/ count, so a second slash rules a name out. The 9 is the 5
    // characters of "maps/" plus the 4 of ".bsp": "maps/Arena.bsp" has 14, which leaves the 5 of
    // "Arena", in its stored case.
    for (const auto& [key, entry] : set.entries)
        if (key.rfind("maps/", 0) == 0 && endsWith(key, ".bsp") && key.find('/', 5) == std::string::npos)
            names.push_back(entry.name.substr(5, entry.name.size() - 9));
    std::sort(names.begin(), names.end());
    return names;
}

// Reduces the name to its bare key and builds the full key again, so "arena", "maps/arena" and
// "arena.bsp" all find the same entry. A slash left after that would mean a subfolder, which
// archiveMapNames does not list either.
const ArchiveEntry* findMap(const ArchiveSet& set, const std::string& name) {
    std::string key = lookupKey(name);
    if (key.rfind("maps/", 0) == 0) key = key.substr(5);
    if (endsWith(key, ".bsp")) key.resize(key.size() - 4);
    if (key.empty() || key.find('/') != std::string::npos) return nullptr;
    auto it = set.entries.find("maps/" + key + ".bsp");
    return it == set.entries.end() ? nullptr : &it->second;
}


bool readShaderScripts(const ArchiveSet& set, const std::set<std::string>& wanted,
                       std::map<std::string, std::string>& pictures, std::map<std::string, ShaderLook>& looks,
                       std::vector<std::string>& notes, std::string& error) {
    // Later archives first, so that their shaders are the ones kept; within
    // an archive the scripts go in name order.
    std::vector<std::pair<size_t, const ArchiveEntry*>> scripts;
    for (const auto& [key, entry] : set.entries)
        if (key.rfind("scripts/", 0) == 0 && endsWith(key, ".shader")) scripts.push_back({entry.archive, &entry});
    // The map yields scripts in key order and the stable sort keeps that order within an archive.
    // With a and c in archive 0 and b in archive 1, the order becomes b, a, c.
    std::stable_sort(scripts.begin(), scripts.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [archive, entry] : scripts) {
        uint64_t size = 0;
        if (!entrySize(set, *entry, size, error)) return false;
        if (size > largestScriptBytes) {
            notes.push_back("skipped " + printableName(set.paths[archive]) + ": " + printableName(entry->name) + ", " +
                            std::to_string(size) + " bytes, larger than the " +
                            std::to_string(largestScriptBytes >> 20) + " MiB a surface script may have");
            continue;
        }
        std::string text;
        // Unlike an oversized script, one that cannot be read ends the whole call; `pictures` and
        // `looks` then keep what earlier scripts added.
        if (!readEntry(set, *entry, text, error)) return false;
        readShaderScript(text, pictures, &wanted, &looks);
    }
    return true;
}

std::vector<TexturePlan> planTextures(const std::vector<std::string>& names, const ArchiveSet& set,
                                      const std::map<std::string, std::string>& pictures) {
    std::vector<TexturePlan> plans;
    std::set<std::string> seen;
    for (const std::string& name : names) {
        // Compared exactly as the level spells them, so two spellings that differ in case get a
        // plan each.
        if (!seen.insert(name).second) continue;
        TexturePlan plan;
        plan.name = name;
        if (name.empty() || !texturePathAllowed(name) || hasControlCharacter(name)) {
            plan.source = hasControlCharacter(name) ? TextureSource::unsafeName : TextureSource::refused;
            plans.push_back(plan);
            continue;
        }
        const std::string own = pictureExtension(name);
        // Shaders are looked up without a picture extension, so "textures/a.tga" finds the script
        // for textures/a.
        const std::string shader = lookupKey(name.substr(0, name.size() - own.size()));
        const ArchiveEntry* found = nullptr;
        auto script = pictures.find(shader);
        if (script != pictures.end() && !script->second.empty()) {
            found = findPicture(set, script->second);
            if (found) plan.source = TextureSource::script;
        }
        // Also reached when a script names a picture that the archives lack. If this search fails
        // too, the plan keeps its default source, unresolved, and has no destination.
        if (!found) {
            found = findPicture(set, name);
            if (found) plan.source = TextureSource::direct;
        }
        if (found) {
            plan.picture = found->name;
            // Built from the level's name for the texture, not the script's, with the extension of
            // the picture found: texture a drawn with b.jpg gets a destination for a ending in
            // .jpg.
            plan.destination = hostPath(name) + pictureExtension(found->name);
        }
        plans.push_back(plan);
    }
    return plans;
}

bool writeArchive(const std::string& path, const std::vector<ArchiveFile>& files) {
    int code = 0;
    zip* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) return false;
    bool ok = true;
    for (const ArchiveFile& file : files) {
        // The final 0 tells libzip not to free the buffer. It is not copied either, so `files`
        // must stay unchanged until zip_close has written the archive.
        zip_source_t* source = zip_source_buffer(archive, file.bytes.data(), file.bytes.size(), 0);
        const zip_int64_t index = source ? zip_file_add(archive, file.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // A successful zip_file_add takes over the source; only after a failed one is it still
            // ours to free. Adding a name twice fails too, as no overwrite flag is given.
            if (source) zip_source_free(source);
            ok = false;
            break;
        }
        // The mode goes into the upper 16 bits, where openArchives looks for the link type.
        const zip_uint32_t mode = file.symlink ? (S_IFLNK | 0777) : (S_IFREG | 0644);
        ok = zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, mode << 16) == 0;
        if (!ok) break;
    }
    if (!ok) {
        zip_discard(archive);
        return false;
    }
    return zip_close(archive) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    // The length test comes first because the subtraction is unsigned and would wrap for a text
    // shorter than the suffix.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
