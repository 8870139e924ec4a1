#pragma once
// The one way a critical start-up failure is reported: the font, a picture,
// or a strict shader program. Start-up then ends with exit code 2.

#include <string>

// Prints an empty line, "Kritischer Fehler:", the reason and an empty line.
// Returns 2, the exit code start-up ends with.
int reportCriticalError(const std::string& reason);

// The critical error for a file that could not be loaded, naming it as `shownName`.
int reportUnloadableFile(const std::string& shownName);
