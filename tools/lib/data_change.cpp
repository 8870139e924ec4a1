/*
 * Replaces and removes files under one folder purely by renaming, and can reverse a half-done set
 * of renames. The steps share their state on disk: a staging folder with the subfolders "new" and
 * "old", and a text journal listing the moves. The calls build on each other: lockDataFolder,
 * recoverDataFolder, createStaging, stageFile or adoptStagedFiles, then commitChange. undoChange
 * serves both a commit that fails midway and the recovery of a later run, because it decides from
 * which files are present and not from remembered progress.
 */
#include "tools/lib/data_change.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "tools/lib/install_names.h"
#include "tools/lib/surface_textures.h"

namespace fs = std::filesystem;

namespace {

// parseJournal compares this line whole. After a change to it, a journal left by an earlier
// installer would count as damaged and be removed without an undo.
const char* const journalHeader = "quendorax data change 1";

std::string reasonOf(int err) {
    return std::strerror(err);
}

// True when something (a file, a folder or a link) is at `path`.
bool present(const fs::path& path) {
    // lstat looks at the link itself, so a link whose target is gone still counts as present and
    // gets moved aside like a file.
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

bool isFolder(const fs::path& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir -p, with the system's reason on failure.
bool makeFolders(const fs::path& folder, std::string& error) {
    // The recursion climbs until it meets an existing folder or the empty path that ends a
    // relative one, then makes the folders on its way back down.
    if (folder.empty() || isFolder(folder)) return true;
    if (!makeFolders(folder.parent_path(), error)) return false;
    // EEXIST is accepted because isFolder does not follow links: a link to a folder gets this far
    // although it is already usable as a parent.
    if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        error = "cannot make the folder " + printableName(folder.string()) + " (" + reasonOf(errno) + ")";
        return false;
    }
    return true;
}

// fsync of one file or folder, so that its data or its entries survive a
// power cut.
bool syncPath(const fs::path& path, std::string& error) {
    // Read-only is enough for fsync, and it is the only way a folder can be opened.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || fsync(fd) != 0) {
        error = "cannot sync " + printableName(path.string()) + " (" + reasonOf(errno) + ")";
        if (fd >= 0) close(fd);
        return false;
    }
    close(fd);
    return true;
}

// Writes `bytes` to a new file at `path` and syncs it.
bool writeSynced(const fs::path& path, const std::string& bytes, std::string& reason) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason = reasonOf(errno);
        return false;
    }
    size_t done = 0;
    // write may take fewer bytes than asked. With 10 bytes of which 4 are taken, `done` becomes 4
    // and the next round offers the remaining 6.
    while (done < bytes.size()) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        // A write of zero bytes sets no errno, so it is reported as a full disk; without this case
        // the loop could spin for ever.
        if (wrote <= 0) {
            reason = reasonOf(wrote < 0 ? errno : ENOSPC);
            close(fd);
            return false;
        }
        done += size_t(wrote);
    }
    // A full disk may only show at the sync or the close.
    if (fsync(fd) != 0 || close(fd) != 0) {
        reason = reasonOf(errno);
        return false;
    }
    return true;
}

// Moves `from` to `to` (replacing nothing: callers move existing files away
// first), making the folders above `to`.
bool moveFile(const fs::path& from, const fs::path& to, std::string& reason) {
    std::string error;
    // The target's folders are made on demand, which lets undoChange restore a file whose folder
    // has been removed in the meantime.
    if (!makeFolders(to.parent_path(), error)) {
        reason = error;
        return false;
    }
    if (rename(from.c_str(), to.c_str()) != 0) {
        reason = reasonOf(errno);
        return false;
    }
    return true;
}

// The folders below `root` that the placed files need and that are not
// there yet, parents first.
std::vector<std::string> missingFolders(const fs::path& root, const std::vector<std::string>& placed) {
    // For "maps/a/b.bsp" with only maps/ there, the result is "maps/a". The list goes into the
    // journal so that an undo removes just the folders the change made. `planned` keeps a folder
    // shared by several files from being listed twice.
    std::vector<std::string> folders;
    std::set<std::string> planned;
    for (const std::string& rel : placed) {
        fs::path folder;
        const fs::path parent = fs::path(rel).parent_path();
        for (const fs::path& part : parent) {
            folder /= part;
            const std::string name = folder.generic_string();
            if (planned.count(name) || present(root / folder)) continue;
            planned.insert(name);
            folders.push_back(name);
        }
    }
    return folders;
}

// A path a journal may name: below data/, and not the installer's own
// staging folders or journal.
bool validChangePath(const std::string& rel) {
    // The journal's own name begins with the staging prefix, so this one test covers both.
    return unsafeEntryReason(rel).empty() && rel.rfind(stagingPrefix, 0) != 0;
}

bool validStagingName(const std::string& name) {
    // The prefix has 13 characters and mkdtemp fills in 6, so a valid name has exactly 19. Without
    // a slash it can only name a direct child of data/, which matters because undoChange moves
    // files in and out of it.
    const size_t prefix = std::strlen(stagingPrefix);
    return name.size() == prefix + 6 && name.rfind(stagingPrefix, 0) == 0 && name.find('/') == std::string::npos &&
           !hasControlCharacter(name) && name != journalName;
}

// Writes the journal beside a temporary name, syncs it, renames it into
// place and syncs data/, so that it is either whole or not there at all.
bool writeJournal(const fs::path& root, const DataChange& change, std::string& error) {
    const fs::path temporary = root / (std::string(journalName) + ".new");
    std::string reason;
    if (!writeSynced(temporary, journalText(change), reason)) {
        unlink(temporary.c_str());
        error = "cannot write the journal " + printableName((root / journalName).string()) + " (" + reason + ")";
        return false;
    }
    if (rename(temporary.c_str(), (root / journalName).c_str()) != 0) {
        error = "cannot write the journal " + printableName((root / journalName).string()) + " (" + reasonOf(errno) + ")";
        unlink(temporary.c_str());
        return false;
    }
    // The rename is an entry of data/, so it lasts through a power cut only once that folder
    // itself is synced.
    return syncPath(root, error);
}

// Removes the journal: from here on the change is done (or fully undone).
bool closeJournal(const fs::path& root, std::string& error) {
    // A journal that is already gone counts as closed.
    if (unlink((root / journalName).c_str()) != 0 && errno != ENOENT) {
        error = "cannot remove the journal " + printableName((root / journalName).string()) + " (" + reasonOf(errno) + ")";
        return false;
    }
    return syncPath(root, error);
}

// Carries out the journalled moves; stops at the first failure.
bool applyChange(const fs::path& root, const DataChange& change, std::string& error) {
    // Both subfolders mirror the layout of data/, so the relative path alone tells where a file
    // came from and where it goes back to.
    const fs::path fresh = root / change.staging / "new", old = root / change.staging / "old";
    std::string reason;
    // Parents come first in the list, so a plain mkdir per entry is enough.
    for (const std::string& folder : change.folders)
        if (mkdir((root / folder).c_str(), 0777) != 0 && errno != EEXIST) {
            error = "cannot make the folder " + printableName(folder) + " in " + printableName(root.string()) + " (" +
                    reasonOf(errno) + ")";
            return false;
        }
    // Each file takes two renames: the old one out, then the new one in. Between them data/ has no
    // file of that name, but "old" and "new" hold one each, which is the state undoChange
    // recognises.
    for (const std::string& rel : change.placed) {
        if (present(root / rel) && !moveFile(root / rel, old / rel, reason)) {
            error = "cannot move " + printableName(rel) + " aside in " + printableName(root.string()) + " (" + reason + ")";
            return false;
        }
        if (!moveFile(fresh / rel, root / rel, reason)) {
            error = "cannot move " + printableName(rel) + " into " + printableName(root.string()) + " (" + reason + ")";
            return false;
        }
    }
    // A file that is not there is skipped, so a removal list may name files that are already gone.
    for (const std::string& rel : change.removed)
        if (present(root / rel) && !moveFile(root / rel, old / rel, reason)) {
            error = "cannot take " + printableName(rel) + " away from " + printableName(root.string()) + " (" + reason + ")";
            return false;
        }
    return true;
}

// Puts data/ back as it was before the change, from any state the moves of
// applyChange reached. Every step looks at what is there before it acts, so
// running it again after an interruption of its own is safe.
bool undoChange(const fs::path& root, const DataChange& change, std::string& error) {
    // Goes through the steps of applyChange backwards: removed files first, then placed files,
    // then folders.
    const fs::path fresh = root / change.staging / "new", old = root / change.staging / "old";
    std::string reason;
    for (auto it = change.removed.rbegin(); it != change.removed.rend(); ++it)
        if (present(old / *it) && !moveFile(old / *it, root / *it, reason)) {
            error = "cannot put " + printableName(*it) + " back (" + reason + ")";
            return false;
        }
    // Example: stopped between the two renames, the new file is still in staging, so nothing is
    // taken out of data/ and the old file is simply moved back. Stopped after both, the new file
    // first returns to staging, which frees the name for the old one.
    for (auto it = change.placed.rbegin(); it != change.placed.rend(); ++it) {
        // The new file is in data/ exactly when it has left the staging folder.
        if (!present(fresh / *it) && present(root / *it) && !moveFile(root / *it, fresh / *it, reason)) {
            error = "cannot take the new " + printableName(*it) + " back out (" + reason + ")";
            return false;
        }
        if (present(old / *it) && !moveFile(old / *it, root / *it, reason)) {
            error = "cannot put " + printableName(*it) + " back (" + reason + ")";
            return false;
        }
    }
    // Children go before their parents. The result of rmdir is ignored on purpose: it refuses a
    // folder that is not empty, so one that has gained other files stays.
    for (auto it = change.folders.rbegin(); it != change.folders.rend(); ++it) rmdir((root / *it).c_str());
    return true;
}

// Removes the folders above a removed file that it left empty, up to `root`.
void pruneEmptyParents(const fs::path& root, const std::string& rel) {
    // Stops at the first folder rmdir refuses, since no folder above that one can be empty either.
    // The relative path runs out before `root`, so `root` itself is not tried.
    for (fs::path p = fs::path(rel).parent_path(); !p.empty(); p = p.parent_path())
        if (rmdir((root / p).c_str()) != 0) return;
}

// The parent folders of the changed files that are still there.
std::set<fs::path> changedFolders(const fs::path& root, const DataChange& change) {
    std::set<fs::path> folders = {root};
    for (const auto* list : {&change.placed, &change.removed})
        for (const std::string& rel : *list) {
            // pruneEmptyParents may have removed the file's own folder. The nearest one still
            // standing is then where an entry vanished, so that is the one to sync.
            fs::path folder = (root / rel).parent_path();
            while (!isFolder(folder) && folder != root) folder = folder.parent_path();
            folders.insert(folder);
        }
    return folders;
}

}  // namespace

bool lockDataFolder(const fs::path& root, DataLock& lock, bool& busy, std::string& error) {
    busy = false;
    // The descriptor carries the lock and has to stay open as long as the lock is needed. With
    // O_CLOEXEC a program started through exec does not inherit it and cannot keep the lock alive.
    lock.fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock.fd < 0) {
        error = "cannot open the data folder " + printableName(root.string()) + " (" + reasonOf(errno) + ")";
        return false;
    }
    if (flock(lock.fd, LOCK_EX | LOCK_NB) != 0) {
        busy = errno == EWOULDBLOCK;
        error = busy ? "another install is running in " + printableName(root.string()) + "; nothing was changed"
                     : "cannot lock the data folder " + printableName(root.string()) + " (" + reasonOf(errno) + ")";
        close(lock.fd);
        lock.fd = -1;
        return false;
    }
    return true;
}

// Closing the descriptor releases the lock. The reset to -1 makes a second call harmless.
void unlockDataFolder(DataLock& lock) {
    if (lock.fd >= 0) close(lock.fd);
    lock.fd = -1;
}

bool createStaging(const fs::path& dataRoot, Staging& staging, std::string& error) {
    // mkdtemp overwrites the six X's in place, so the string has to be writable and holds the real
    // name afterwards.
    std::string pattern = (dataRoot / (std::string(stagingPrefix) + "XXXXXX")).string();
    if (!mkdtemp(&pattern[0])) {
        error = "cannot write into the data folder " + printableName(dataRoot.string()) + " (" + reasonOf(errno) + ")";
        return false;
    }
    staging = Staging{};
    staging.root = pattern;
    for (const char* part : {"new", "old"})
        if (mkdir((staging.root / part).c_str(), 0777) != 0) {
            // The message is built before discardStaging, which clears staging.root.
            error = "cannot write into " + printableName(staging.root.string()) + " (" + reasonOf(errno) + ")";
            discardStaging(staging);
            return false;
        }
    return true;
}

fs::path stagedFilesFolder(const Staging& staging) {
    return staging.root / "new";
}

bool stageFile(Staging& staging, const std::string& rel, const std::string& bytes, std::string& error) {
    const fs::path path = stagedFilesFolder(staging) / rel;
    std::string reason;
    if (!makeFolders(path.parent_path(), reason) || !writeSynced(path, bytes, reason)) {
        error = "cannot write " + printableName(rel) + " (" + reason + ")";
        return false;
    }
    // Recorded only after the write and sync succeeded, so commitChange does not plan a move for a
    // half-written file.
    staging.files.push_back(rel);
    return true;
}

// Rebuilds the list from what is on disk. Files recorded earlier by stageFile are found again by
// the walk, so replacing the list does not lose them.
bool adoptStagedFiles(Staging& staging, std::string& error) {
    const fs::path folder = stagedFilesFolder(staging);
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), folder).generic_string());
    if (ec) {
        error = "cannot read " + printableName(folder.string()) + " (" + ec.message() + ")";
        return false;
    }
    // Folder iteration has no fixed order; sorting makes the order of the moves and of the journal
    // repeatable.
    std::sort(files.begin(), files.end());
    for (const std::string& rel : files)
        if (!syncPath(folder / rel, error)) return false;
    staging.files = files;
    return true;
}

// Failures to delete are ignored, because recoverDataFolder sweeps up leftover staging folders.
// Call it only when no journal names the folder: undoChange needs the files inside.
void discardStaging(Staging& staging) {
    std::error_code ec;
    if (!staging.root.empty()) fs::remove_all(staging.root, ec);
    staging = Staging{};
}

// One step per line, a word and a path. The closing "end" lets parseJournal tell a whole journal
// from one cut short.
std::string journalText(const DataChange& change) {
    std::string text = std::string(journalHeader) + "\nstaging " + change.staging + "\n";
    for (const std::string& rel : change.folders) text += "folder " + rel + "\n";
    for (const std::string& rel : change.placed) text += "place " + rel + "\n";
    for (const std::string& rel : change.removed) text += "remove " + rel + "\n";
    return text + "end\n";
}

// On failure `change` may be partly filled and must not be used.
bool parseJournal(const std::string& text, DataChange& change, std::string& error) {
    change = DataChange{};
    std::istringstream lines(text);
    std::string line;
    bool ended = false;
    if (!std::getline(lines, line) || line != journalHeader) {
        error = "it does not start with \"" + std::string(journalHeader) + "\"";
        return false;
    }
    while (std::getline(lines, line)) {
        if (ended) {
            error = "it goes on after its end";
            return false;
        }
        // Splits at the first space only, so "place maps/my map.bsp" gives "place" and "maps/my
        // map.bsp". A line without a space is all word, with an empty path.
        const size_t space = line.find(' ');
        const std::string word = line.substr(0, space), rel = space == std::string::npos ? "" : line.substr(space + 1);
        if (line == "end") {
            ended = true;
        } else if (word == "staging" && change.staging.empty() && validStagingName(rel)) {
            change.staging = rel;
        } else if ((word == "folder" || word == "place" || word == "remove") && validChangePath(rel)) {
            (word == "folder" ? change.folders : word == "place" ? change.placed : change.removed).push_back(rel);
        } else {
            error = "the line \"" + printableName(line) + "\" is not a step it may hold";
            return false;
        }
    }
    if (!ended || change.staging.empty()) {
        error = ended ? "it names no staging folder" : "it has no end";
        return false;
    }
    return true;
}

bool commitChange(const fs::path& root, Staging& staging, const std::vector<std::string>& removals,
                  std::string& error) {
    DataChange change;
    // Only the last part of the path is kept and later joined to `root` again, so the staging
    // folder must lie directly in `root`.
    change.staging = staging.root.filename().string();
    change.placed = staging.files;
    change.removed = removals;
    // Has to be worked out before the first move, while data/ still shows which folders are
    // missing.
    change.folders = missingFolders(root, change.placed);
    // Every path is checked before the journal is written, so a refusal leaves data/ untouched.
    for (const auto* list : {&change.placed, &change.removed})
        for (const std::string& rel : *list)
            if (!validChangePath(rel) || !staysInside(root, rel)) {
                error = printableName(rel) + " would be written outside " + printableName(root.string()) +
                        " through a link; nothing was changed";
                discardStaging(staging);
                return false;
            }
    // What was staged reaches the disk before the journal that points at it.
    std::error_code ec;
    // The files were synced when staged; this pass syncs the folders that hold their entries.
    for (fs::recursive_directory_iterator it(staging.root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && !syncPath(it->path(), error)) break;
    // `error` doubles as the sign that the loop above stopped early, so it must be empty when
    // commitChange is called.
    if (!error.empty() || !syncPath(staging.root, error) || !writeJournal(root, change, error)) {
        discardStaging(staging);
        return false;
    }
    std::string moveError;
    if (!applyChange(root, change, moveError)) {
        std::string undoError;
        // The journal is closed before the staging folder is deleted. The other way round, an
        // interruption would leave a journal whose "new" files are missing, and undoChange would
        // take the files in data/ for the new ones. If the undo fails, staging is kept, as it
        // still holds the old files.
        if (!undoChange(root, change, undoError) || !closeJournal(root, undoError)) {
            error = moveError + "; putting the data folder back failed too (" + undoError +
                    "); the next run of the installer tries again";
            return false;
        }
        discardStaging(staging);
        error = moveError + "; nothing was changed";
        return false;
    }
    for (const std::string& rel : change.removed) pruneEmptyParents(root, rel);
    // The moves must be on disk before the journal goes; after that nothing could repair a rename
    // lost in a power cut.
    for (const fs::path& folder : changedFolders(root, change))
        if (!syncPath(folder, error)) break;
    if (!error.empty() || !closeJournal(root, error)) return false;
    discardStaging(staging);
    return true;
}

// Needs the lock held: it treats any journal or staging folder as abandoned and would pull the
// files from under a running installer.
bool recoverDataFolder(const fs::path& root, std::vector<std::string>& report, std::string& error) {
    const fs::path journal = root / journalName;
    // The undo comes before the sweep below, because the staging folder to be swept holds the old
    // files the undo puts back. A failed undo returns early and so spares them.
    if (present(journal)) {
        std::ifstream in(journal, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        DataChange change;
        std::string damage;
        if (!parseJournal(text, change, damage)) {
            // It is written whole or not at all, so only someone else's hand damages it.
            report.push_back("The journal " + printableName(journal.string()) + " of an interrupted install is damaged (" +
                             damage + "); removed it without undoing anything");
        } else {
            if (!undoChange(root, change, error)) {
                error = "undoing an interrupted install in " + printableName(root.string()) + " failed: " + error;
                return false;
            }
            report.push_back("Undid an interrupted install in " + printableName(root.string()) + ": " +
                             std::to_string(change.placed.size() + change.removed.size()) + " files as they were");
        }
        if (!closeJournal(root, error)) return false;
    }
    // A temporary journal that was not renamed means no move had begun, so it can be dropped.
    // Usually there is none, and the failure is ignored.
    unlink((root / (std::string(journalName) + ".new")).c_str());
    std::error_code ec;
    // Collected first and deleted afterwards, since deleting entries during the iteration could
    // disturb it.
    std::vector<fs::path> leftovers;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(stagingPrefix, 0) == 0 && name != journalName && isFolder(it->path()))
            leftovers.push_back(it->path());
    }
    for (const fs::path& folder : leftovers) {
        fs::remove_all(folder, ec);
        if (ec) {
            error = "cannot remove the leftover folder " + printableName(folder.string()) + " (" + ec.message() + ")";
            return false;
        }
        report.push_back("Removed the leftover folder " + printableName(folder.string()) + " of an interrupted install");
    }
    return true;
}

bool staysInside(const fs::path& root, const std::string& rel) {
    if (!unsafeEntryReason(rel).empty()) return false;
    std::error_code ec;
    const fs::path base = fs::canonical(root, ec);
    if (ec) return false;
    // Resolves links in the part of the path that exists and accepts the rest as written, so
    // folders still to be made pass. Only the parent is resolved, not the file itself.
    const fs::path parent = fs::weakly_canonical((root / rel).parent_path(), ec);
    if (ec) return false;
    // Compares whole components. For the base /g/data, a parent /g/data2 fails at "data2", where a
    // comparison of plain strings would have accepted it.
    auto b = base.begin(), p = parent.begin();
    for (; b != base.end(); ++b, ++p)
        if (p == parent.end() || *p != *b) return false;
    return true;
}

bool gameOwnsPath(const std::string& rel) {
    // Normalising first keeps a detour from hiding the real folder: "maps/../fonts/a" is judged as
    // "fonts/a".
    const std::string path = fs::path(rel).lexically_normal().generic_string();
    // Must come before the rule for "maps" below, which would otherwise claim this file too.
    if (path == installedLevelFile) return false;
    // Without a slash the whole path is `top`, and `slash + 1` further down wraps round to 0, so a
    // bare "models" still counts as the game's. "models/a.md3" does too, but "models/x/a.md3" does
    // not.
    const size_t slash = path.find('/');
    const std::string top = path.substr(0, slash);
    // The leading dot covers the installer's own files as well as a path that climbs out with
    // "..".
    if (top.empty() || top[0] == '.') return true;
    if (top == "fonts" || top == "shader" || top == "sounds" || top == "maps") return true;
    // The game's models lie directly in models/; maps' own models live in subfolders.
    if (top == "models" && path.find('/', slash + 1) == std::string::npos) return true;
    return path.rfind(defaultTextureFolder, 0) == 0;
}
