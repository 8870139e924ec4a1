#pragma once
// Changes to the game's data folder that happen whole or not at all, even
// when the installer is killed at any instant (or the machine loses power):
//
//   1. every new file is written and synced into a staging folder inside
//      data/ (so that each later move is a rename on one file system);
//   2. the planned moves are written and synced as a journal in data/;
//   3. only then are files moved: a file being replaced or taken away goes
//      into the staging folder rather than being deleted;
//   4. removing the journal is the moment the change counts as done.
//
// A run that finds a journal undoes its moves, step by step from whatever
// state they reached; a staging folder without a journal is a leftover and
// goes. One installer at a time holds an exclusive lock on data/ itself, so
// nothing is left behind in data/ by the lock.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Names the installer keeps directly inside data/. Constants of the format,
// not state: nothing in the process changes them.
constexpr char installListName[] = ".installed-map";
constexpr char journalName[] = ".install-map.journal";
constexpr char stagingPrefix[] = ".install-map.";
// The level the game plays, the one file of the game an install replaces.
constexpr char installedLevelFile[] = "maps/q3dm1.bsp";

// The exclusive lock on data/ held while an installer runs.
struct DataLock {
    int fd = -1;
};

// Takes the lock without waiting. False with `busy` set when another
// installer holds it, else with `error` holding the system's reason.
bool lockDataFolder(const std::filesystem::path& root, DataLock& lock, bool& busy, std::string& error);
void unlockDataFolder(DataLock& lock);

// The new files of one change, written before anything in data/ moves.
struct Staging {
    std::filesystem::path root;      // data/.install-map.XXXXXX
    std::vector<std::string> files;  // below root/new, relative, in write order
};

// Creates the staging folder with its "new" and "old" folders.
bool createStaging(const std::filesystem::path& dataRoot, Staging& staging, std::string& error);

// The folder below which new files are written.
std::filesystem::path stagedFilesFolder(const Staging& staging);

// Writes one new file into the staging folder and syncs it; `error` names
// `rel` with the system's reason (a full disk says "No space left on device").
bool stageFile(Staging& staging, const std::string& rel, const std::string& bytes, std::string& error);

// Records and syncs files another program wrote below stagedFilesFolder().
bool adoptStagedFiles(Staging& staging, std::string& error);

// Removes the staging folder and everything in it.
void discardStaging(Staging& staging);

// The moves of one change, as its journal holds them.
struct DataChange {
    std::string staging;               // the staging folder's name inside data/
    std::vector<std::string> folders;  // made in data/ for new files, parents first
    std::vector<std::string> placed;   // staged files moved into data/
    std::vector<std::string> removed;  // files of data/ taken away
};

// The journal as text, and back; parsing checks every name it holds.
std::string journalText(const DataChange& change);
bool parseJournal(const std::string& text, DataChange& change, std::string& error);

// Moves every staged file into data/ and takes `removals` away, journalled
// as above. On a failure everything is put back as it was and `error` says
// what failed and why; the staging folder is gone either way.
bool commitChange(const std::filesystem::path& root, Staging& staging, const std::vector<std::string>& removals,
                  std::string& error);

// Finishes what an interrupted installer left: undoes its journalled change
// and removes leftover staging folders. One line per thing done goes into
// `report`. False when an undo step fails (the journal then stays, so the
// next run tries again).
bool recoverDataFolder(const std::filesystem::path& root, std::vector<std::string>& report, std::string& error);

// True when `rel` below `root` names a place inside `root` even after
// following every link on the way (the file itself may be a link: a move
// replaces the link, not what it points to).
bool staysInside(const std::filesystem::path& root, const std::string& rel);

// True for files of the game itself that no install may write or remove:
// its fonts, models, shader sources and sounds, the default level's own
// textures, every level file but the one an install replaces, and the
// installer's own files.
bool gameOwnsPath(const std::string& rel);
