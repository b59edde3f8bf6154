#include "tools/common/CommandLine.h"

#include <string>
#include <string_view>
#include <vector>

namespace velko {
namespace {

// How spec.options names `name`: 0 not at all, 1 as a flag, 2 as an option with a value.
int Kind(const char* options, std::string_view name) {
    std::string_view rest(options);
    while (!rest.empty()) {
        const std::size_t space = rest.find(' ');
        std::string_view word = rest.substr(0, space);
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        const bool takesValue = !word.empty() && word.back() == '=';
        if (takesValue) word.remove_suffix(1);
        if (!word.empty() && word == name) return takesValue ? 2 : 1;
    }
    return 0;
}

int Refuse(const CommandLineSpec& spec, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", spec.program, what.c_str());
    spec.usage(stderr);
    return 2;
}

} // namespace

const char* VelkoVersion() {
    return VELKO_VERSION;
}

int PrepareCommandLine(int& argc, char**& argv, const CommandLineSpec& spec) {
    static std::vector<std::string> words;
    static std::vector<char*> pointers;
    words.assign(argv, argv + (argc > 0 ? 1 : 0));
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word.rfind("--", 0) != 0 || word == "--") {
            words.emplace_back(word);
            continue;
        }
        const std::size_t equals = word.find('=');
        const std::string_view name = word.substr(0, equals);
        const int kind = Kind(spec.options, name);
        if (kind == 0 && equals == std::string_view::npos && name == "--help") {
            spec.usage(stdout);
            return 0;
        }
        if (kind == 0 && equals == std::string_view::npos && name == "--version") {
            std::printf("%s %s\n", spec.program, VelkoVersion());
            return 0;
        }
        if (kind == 0) return Refuse(spec, "unknown option " + std::string(name));
        if (kind == 1 && equals != std::string_view::npos)
            return Refuse(spec, "option " + std::string(name) + " takes no value");
        words.emplace_back(name);
        if (kind == 2) {
            if (equals != std::string_view::npos) {
                words.emplace_back(word.substr(equals + 1));
            } else if (i + 1 < argc) {
                words.emplace_back(argv[++i]);
            } else {
                return Refuse(spec, "option " + std::string(name) + " needs a value");
            }
        }
    }
    pointers.clear();
    for (std::string& w : words) pointers.push_back(w.data());
    pointers.push_back(nullptr);
    argc = static_cast<int>(words.size());
    argv = pointers.data();
    return -1;
}

} // namespace velko
