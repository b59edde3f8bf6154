// How the tools write a value in a key=value line: bare unless a space, tab or double quote would
// split or confuse it, then quoted with '"' and '\' escaped, so that a shell-word reader gets it back.
#include "tools/common/KeyValue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char* value;
    const char* written;
};

TEST(KeyValueText, QuotesWhatASpaceOrALineBreakWouldSplit) {
    const Case cases[] = {
        {"", ""},
        {"시청동", "시청동"},
        {"\\Storage\\x.bin", "\\Storage\\x.bin"}, // a backslash alone needs no quotes
        {"가람시 중구", "\"가람시 중구\""},       // a space inside
        {" lead", "\" lead\""},                   // a space at either end is kept
        {"tab\there", "\"tab\there\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""}, // quotes inside are escaped
        {"\"", "\"\\\"\""},
        {"\\My Documents\\a", "\"\\\\My Documents\\\\a\""}, // and so are backslashes once quoted
        // A line break never reaches the line: a path with one is quoted with the break escaped.
        {"/tmp/a\nsaved=x", "\"/tmp/a\\nsaved=x\""},
        {"a\r\nb", "\"a\\r\\nb\""},
        {"a\\nb", "a\\nb"}, // a backslash before an n is no line break
        {"bell\x07 \x7f\x0b", "\"bell\\x07 \\x7f\\x0b\""},
    };
    for (const Case& c : cases) EXPECT_EQ(velko::KeyValueText(c.value), c.written) << "value: " << c.value;
}

} // namespace
