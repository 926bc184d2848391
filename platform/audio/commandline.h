// Encoder command lines: split into an argument vector (no shell ever sees
// them) and the program found on this system.
#pragma once

#include <string>
#include <vector>

namespace ondaudio {

// Splits at blanks and tabs; double quotes group (and are removed).
std::vector<std::string> splitCommandLine(const std::string &line);

// The program's base name in lower case, without a folder and ".exe"
// ("C:\\enc\\Lame.exe" gives "lame").
std::string programBaseName(const std::string &program);

// The executable to run for the program: the path itself when it names an
// executable file, else the program (or the name this system ships it
// under, e.g. oggenc for oggenc2) searched on PATH. Empty when none is found.
std::string resolveProgram(const std::string &program);

} // namespace ondaudio
