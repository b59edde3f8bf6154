// velko-search's --ui: the program that holds the search screens runs in this one's place, with
// the same command line (SearchScreens.h).
#include "platform/files/ProgramFolder.h"
#include "tools/common/CommandLine.h"
#include "tools/search/SearchScreens.h"

#include <cstdio>
#include <string>

int RunSearchScreen(char** argv, const SearchPaths& /*p*/, const UiOptions& /*o*/) {
    const std::string prefix = programfolder::Prefix();
    if (prefix.empty()) {
        std::fprintf(stderr, "velko-search: --ui: the program's own folder cannot be read, so neither can "
                             "its screens (libexec/velko-search-screens beside bin/)\n");
        return velko::kExitFailed;
    }
    const std::string program = prefix + "/libexec/velko-search-screens";
    std::string why;
    programfolder::RunInstead(program, argv, why);
    std::fprintf(stderr, "velko-search: --ui runs %s, which cannot be started: %s\n", program.c_str(),
                 why.c_str());
    return velko::kExitFailed;
}
