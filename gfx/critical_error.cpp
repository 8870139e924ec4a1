#include "gfx/critical_error.h"

#include <iostream>

// Every line ends with a flush, so the block is out before the process ends.
int reportCriticalError(const std::string& reason) {
    std::cout << std::endl;
    std::cout << "Kritischer Fehler:" << std::endl;
    std::cout << reason << std::endl;
    std::cout << std::endl;
    return 2;
}

// The reason names the file as the player knows it.
int reportUnloadableFile(const std::string& shownName) {
    return reportCriticalError("Datei '" + shownName + "' konnte nicht geladen werden.");
}
