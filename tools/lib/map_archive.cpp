#include "tools/lib/map_archive.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

#include "assets/level.h"
#include "gfx/paths.h"

namespace {

// No real map, picture or script comes near this; a larger entry is a damaged
// or hostile archive, and reading it whole would only exhaust memory.
constexpr uint64_t largestEntryBytes = 512ull * 1024 * 1024;

// libzip's text for an error code.
std::string zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// True when `text` ends with `suffix`.
bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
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
    const std::string base = lookupKey(name.substr(0, name.size() - given.size()));
    std::vector<std::string> extensions;
    if (!given.empty()) extensions.push_back(given);
    for (const char* e : {".tga", ".jpg"})
        if (given != e) extensions.push_back(e);
    for (const std::string& e : extensions) {
        auto it = set.entries.find(base + e);
        if (it != set.entries.end()) return &it->second;
    }
    return nullptr;
}

// Splits a script into tokens the way the format's own parser does: quoted
// strings, braces, and words between white space; // and /* */ are comments.
std::vector<std::string> scriptTokens(const std::string& text) {
    std::vector<std::string> tokens;
    size_t i = 0;
    const size_t n = text.size();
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
            tokens.push_back(text.substr(i + 1, (end == std::string::npos ? n : end) - i - 1));
            i = end == std::string::npos ? n : end + 1;
        } else if (c == '{' || c == '}') {
            tokens.push_back(std::string(1, c));
            ++i;
        } else {
            const size_t start = i;
            while (i < n && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != '{' && text[i] != '}')
                ++i;
            tokens.push_back(text.substr(start, i - start));
        }
    }
    return tokens;
}

// True for a token that can name a picture: not a brace and not one of the
// renderer's built-in images ($lightmap, $whiteimage).
bool pictureToken(const std::string& token) {
    return !token.empty() && token != "{" && token != "}" && token[0] != '$';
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

std::string unsafeEntryReason(const std::string& name) {
    if (name.empty()) return "it has an empty name";
    if (name[0] == '/' || name[0] == '\\' || (name.size() >= 2 && name[1] == ':'))
        return "it is an absolute path";
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return "it has a \"..\" component";
        start = end + 1;
    }
    return std::string();
}

bool openArchives(const std::vector<std::string>& paths, ArchiveSet& set, std::string& error) {
    set = ArchiveSet{};
    for (size_t a = 0; a < paths.size(); ++a) {
        int code = 0;
        zip* archive = zip_open(paths[a].c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
        if (!archive) {
            error = paths[a] + ": not a readable zip archive (" + zipErrorText(code) + ")";
            closeArchives(set);
            return false;
        }
        set.paths.push_back(paths[a]);
        set.archives.push_back(archive);
        const zip_int64_t count = zip_get_num_entries(archive, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            const char* raw = zip_get_name(archive, zip_uint64_t(i), 0);
            if (!raw) {
                error = paths[a] + ": entry " + std::to_string(i) + " has no readable name";
                closeArchives(set);
                return false;
            }
            const std::string name = raw;
            std::string reason = unsafeEntryReason(name);
            zip_uint8_t system = 0;
            zip_uint32_t attributes = 0;
            if (reason.empty() &&
                zip_file_get_external_attributes(archive, zip_uint64_t(i), 0, &system, &attributes) == 0 &&
                system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK)
                reason = "it is a symbolic link";
            if (!reason.empty()) {
                error = paths[a] + ": entry \"" + name + "\" refused, " + reason;
                closeArchives(set);
                return false;
            }
            if (endsWith(name, "/")) continue;
            set.entries[lookupKey(name)] = ArchiveEntry{name, a, zip_uint64_t(i)};
        }
    }
    return true;
}

void closeArchives(ArchiveSet& set) {
    for (zip* archive : set.archives) zip_discard(archive);
    set.archives.clear();
}

bool readEntry(const ArchiveSet& set, const ArchiveEntry& entry, std::string& bytes, std::string& error) {
    zip* archive = set.archives[entry.archive];
    const std::string where = set.paths[entry.archive] + ": " + entry.name;
    zip_stat_t info;
    if (zip_stat_index(archive, entry.index, 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE)) {
        error = where + ": cannot read its size (" + zip_strerror(archive) + ")";
        return false;
    }
    if (info.size > largestEntryBytes) {
        error = where + ": " + std::to_string(info.size) + " bytes is too large";
        return false;
    }
    zip_file_t* file = zip_fopen_index(archive, entry.index, 0);
    if (!file) {
        error = where + ": cannot open (" + zip_strerror(archive) + ")";
        return false;
    }
    bytes.assign(size_t(info.size), '\0');
    zip_uint64_t done = 0;
    while (done < info.size) {
        const zip_int64_t got = zip_fread(file, &bytes[size_t(done)], info.size - done);
        if (got <= 0) break;
        done += zip_uint64_t(got);
    }
    // A last read past the end lets libzip compare the CRC.
    char extra = 0;
    const zip_int64_t tail = done == info.size ? zip_fread(file, &extra, 1) : -1;
    const std::string reason = zip_file_strerror(file);
    zip_fclose(file);
    if (done != info.size || tail != 0) {
        error = where + ": damaged (" + reason + ")";
        return false;
    }
    return true;
}

std::vector<std::string> archiveMapNames(const ArchiveSet& set) {
    std::vector<std::string> names;
    for (const auto& [key, entry] : set.entries)
        if (key.rfind("maps/", 0) == 0 && endsWith(key, ".bsp") && key.find('/', 5) == std::string::npos)
            names.push_back(entry.name.substr(5, entry.name.size() - 9));
    std::sort(names.begin(), names.end());
    return names;
}

const ArchiveEntry* findMap(const ArchiveSet& set, const std::string& name) {
    std::string key = lookupKey(name);
    if (key.rfind("maps/", 0) == 0) key = key.substr(5);
    if (endsWith(key, ".bsp")) key.resize(key.size() - 4);
    if (key.empty() || key.find('/') != std::string::npos) return nullptr;
    auto it = set.entries.find("maps/" + key + ".bsp");
    return it == set.entries.end() ? nullptr : &it->second;
}

void readShaderScript(const std::string& text, std::map<std::string, std::string>& pictures) {
    const std::vector<std::string> tokens = scriptTokens(text);
    size_t i = 0;
    while (i < tokens.size()) {
        const std::string name = tokens[i++];
        if (name == "}") continue;
        if (name == "{" || i >= tokens.size() || tokens[i] != "{") {
            // A stray block or a name without one: skip to the block's end.
            int depth = name == "{" ? 1 : 0;
            while (depth > 0 && i < tokens.size()) {
                if (tokens[i] == "{") ++depth;
                if (tokens[i] == "}") --depth;
                ++i;
            }
            continue;
        }
        ++i;
        int depth = 1;
        std::string picture;
        while (depth > 0 && i < tokens.size()) {
            const std::string& token = tokens[i++];
            if (token == "{") {
                ++depth;
            } else if (token == "}") {
                --depth;
            } else if (depth == 2 && picture.empty()) {
                const std::string keyword = lookupKey(token);
                // animMap's first argument is its frame rate, its second the first frame.
                size_t argument = i;
                if (keyword == "animmap") ++argument;
                if ((keyword == "map" || keyword == "clampmap" || keyword == "animmap") &&
                    argument < tokens.size() && pictureToken(tokens[argument]))
                    picture = tokens[argument];
            }
        }
        pictures.emplace(lookupKey(name), picture);
    }
}

bool readShaderScripts(const ArchiveSet& set, std::map<std::string, std::string>& pictures, std::string& error) {
    // Later archives first, so that their shaders are the ones kept; within
    // an archive the scripts go in name order.
    std::vector<std::pair<size_t, const ArchiveEntry*>> scripts;
    for (const auto& [key, entry] : set.entries)
        if (key.rfind("scripts/", 0) == 0 && endsWith(key, ".shader")) scripts.push_back({entry.archive, &entry});
    std::stable_sort(scripts.begin(), scripts.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [archive, entry] : scripts) {
        std::string text;
        if (!readEntry(set, *entry, text, error)) return false;
        readShaderScript(text, pictures);
    }
    return true;
}

std::vector<TexturePlan> planTextures(const std::vector<std::string>& names, const ArchiveSet& set,
                                      const std::map<std::string, std::string>& pictures) {
    std::vector<TexturePlan> plans;
    std::set<std::string> seen;
    for (const std::string& name : names) {
        if (!seen.insert(name).second) continue;
        TexturePlan plan;
        plan.name = name;
        if (name.empty() || !texturePathAllowed(name)) {
            plan.source = TextureSource::refused;
            plans.push_back(plan);
            continue;
        }
        const std::string own = pictureExtension(name);
        const std::string shader = lookupKey(name.substr(0, name.size() - own.size()));
        const ArchiveEntry* found = nullptr;
        auto script = pictures.find(shader);
        if (script != pictures.end() && !script->second.empty()) {
            found = findPicture(set, script->second);
            if (found) plan.source = TextureSource::script;
        }
        if (!found) {
            found = findPicture(set, name);
            if (found) plan.source = TextureSource::direct;
        }
        if (found) {
            plan.picture = found->name;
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
        zip_source_t* source = zip_source_buffer(archive, file.bytes.data(), file.bytes.size(), 0);
        const zip_int64_t index = source ? zip_file_add(archive, file.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source) zip_source_free(source);
            ok = false;
            break;
        }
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
