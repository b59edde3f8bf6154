#pragma once
// The one way the tools write a value in their key=value lines: as it is, unless it holds a space,
// a tab or a double quote; then in double quotes, with each '"' and '\' inside preceded by '\'.
// So `gu="가람시 중구"` reads back whole where a reader splits a line at spaces outside quotes.
#include <string>
#include <string_view>

namespace velko {

std::string KeyValueText(std::string_view value);

} // namespace velko
