/*
 * Splits a command line into arguments and maps a program name, which may be a Windows path, to an
 * executable on this system. resolveProgram tries a path as given, then a bare name on PATH, then
 * the lower-case base name on PATH. An empty string means that nothing was found. No state is kept
 * between calls.
 */
#include "audio/commandline.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace ondaudio {

namespace {

bool isExecutableFile(const std::string &path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string searchPath(const std::string &name)
{
    const char *env = std::getenv("PATH");
    std::string path = env && *env ? env : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // The <= lets an empty last entry count: for "/a:" the second round starts at 3, the size, and
    // gives an empty dir, which means the current folder.
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        std::string dir = path.substr(start, end - start);
        if (dir.empty())
            dir = ".";
        std::string candidate = dir + "/" + name;
        if (isExecutableFile(candidate))
            return candidate;
        start = end + 1;
    }
    return std::string();
}

} // namespace

std::vector<std::string> splitCommandLine(const std::string &line)
{
    std::vector<std::string> args;
    std::string current;
    // inArg tells an empty quoted argument from none: a "" b gives three arguments, while a run of
    // blanks adds nothing.
    bool inArg = false, quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inArg = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
            if (inArg)
                args.push_back(current);
            current.clear();
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (inArg)
        args.push_back(current);
    return args;
}

std::string programBaseName(const std::string &program)
{
    size_t slash = program.find_last_of("/\\");
    std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0)
        name.resize(name.size() - 4);
    return name;
}

std::string resolveProgram(const std::string &program)
{
    if (program.empty())
        return std::string();
    const bool hasFolder = program.find('/') != std::string::npos;
    if (hasFolder && isExecutableFile(program))
        return program;
    // A name with a backslash is taken as a Windows path and goes straight to its base name:
    // C:\enc\OggEnc2.exe becomes oggenc2, then oggenc.
    if (!hasFolder && program.find('\\') == std::string::npos) {
        std::string found = searchPath(program);
        if (!found.empty())
            return found;
    }
    // The names the player knows its encoders by, as this system ships them.
    std::string base = programBaseName(program);
    if (base == "oggenc2")
        base = "oggenc";
    if (base.empty() || base.find_first_of("/\\") != std::string::npos)
        return std::string();
    return searchPath(base);
}

} // namespace ondaudio
