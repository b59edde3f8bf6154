#pragma once
// The command-line habits every Velko program shares: --help, --version, --opt=value and a
// wrong option named. Each program keeps its own loop over the options; this runs first and
// hands it a line in the one form that loop reads (--opt value).
#include <cstdio>

namespace velko {

struct CommandLineSpec {
    const char* program; // the name the messages give, e.g. "velko-area"
    // The options the program takes, separated by spaces; one that takes a value ends in '=':
    // "--root= --gu --at=".
    const char* options;
    void (*usage)(std::FILE* to); // writes the usage lines
};

// Checks argv against spec before the program's own loop reads it:
// --help writes the usage on standard output (returns 0), --version the program's name and the
// project's version (returns 0); an option the program does not take, a value given to an option
// that takes none and an option missing its value are named on standard error with the usage
// (returns 2). Otherwise returns -1 with argc/argv replaced by the same line with each
// --opt=value split into --opt value (the strings live until the program ends).
// Words after an option that takes a value are that value, whatever they look like; words that
// do not start with "--" are left to the program.
int PrepareCommandLine(int& argc, char**& argv, const CommandLineSpec& spec);

// The project's version, e.g. "1.0.0".
const char* VelkoVersion();

} // namespace velko
