// Where velko-mkdevice keeps its spoken clips when --voice-cache is not given: the folder the
// environment names, else the user's cache folder, never one fixed when the program was built.
#include "tools/mkdevice/VoiceStage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets (or, with nullopt, removes) an environment variable for the life of the object.
class EnvValue {
public:
    EnvValue(const char* name, const std::optional<std::string>& value) : m_name(name) {
        if (const char* was = std::getenv(name)) m_was = was;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~EnvValue() {
        if (m_was)
            ::setenv(m_name, m_was->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    EnvValue(const EnvValue&) = delete;
    EnvValue& operator=(const EnvValue&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_was;
};

TEST(VoiceCacheFolder, TheNamedFolderElseTheUsersCacheFolder) {
    const std::nullopt_t unset = std::nullopt;
    struct Case {
        const char* what;
        std::optional<std::string> voiceCache, xdgCache, home;
        std::string folder;
    } cases[] = {
        {"the named folder first", "/clips", "/xdg", "/home/u", "/clips"},
        {"an empty name is no name", "", "/xdg", "/home/u", "/xdg/velko/voice"},
        {"the user's cache folder", unset, "/xdg", "/home/u", "/xdg/velko/voice"},
        // A cache folder given as a relative path is not taken (it would depend on where the
        // builder is started); the home folder's is.
        {"a relative cache folder", unset, "cache", "/home/u", "/home/u/.cache/velko/voice"},
        {"no cache folder named", unset, unset, "/home/u", "/home/u/.cache/velko/voice"},
        {"nothing known: no cache", unset, unset, unset, ""},
        {"a relative home: no cache", unset, "", "home", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EnvValue voiceCache("VELKO_VOICE_CACHE", c.voiceCache);
        const EnvValue xdgCache("XDG_CACHE_HOME", c.xdgCache);
        const EnvValue home("HOME", c.home);
        EXPECT_EQ(mkdev::VoiceCacheFolder(), c.folder);
    }
}

TEST(VoiceCacheFolder, ACacheThatCannotBeMadeOnlyCostsTime) {
    // A file stands where the cache folder would be made: the speaker still starts.
    EXPECT_NO_THROW(mkdev::Speaker("/dev/null/velko/voice"));
}

} // namespace
