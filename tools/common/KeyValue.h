#pragma once
// The one way the tools write a value in their key=value lines: as it is, unless it holds a space,
// a tab, a double quote or a character that would break the line; then in double quotes, with each
// '"' and '\' inside preceded by '\', a line feed written "\n", a carriage return "\r" and any
// other control character but the tab "\xHH". So `gu="가람시 중구"` reads back whole where a reader
// splits a line at spaces outside quotes, and a value holding a line break stays on its line.
#include <string>
#include <string_view>

namespace velko {

std::string KeyValueText(std::string_view value);

} // namespace velko
