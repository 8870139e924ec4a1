#pragma once
// Names that come from archives and levels are outside input: they may hold
// anything a zip entry or a 64-byte texture field can hold. These checks
// decide which of them may become paths below data/, and how any of them is
// printed.

#include <string>

// Why a name cannot become a path below data/ (absolute, "..", a control
// character); empty when it can.
std::string unsafeEntryReason(const std::string& name);

// True when the name holds a byte below 0x20 or the byte 0x7F.
bool hasControlCharacter(const std::string& name);

// The name with every control character written as \xNN, so that printing
// it never starts a new line or sends a terminal command.
std::string printableName(const std::string& name);
