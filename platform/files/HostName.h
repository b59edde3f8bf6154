// File names as the host holds them (a run of bytes) and as the API names them (UTF-16), each
// the other's exact image. A name is most often UTF-8, but a file copied from another system may
// be named in another encoding (code page 949): each byte that is not part of a well-formed UTF-8
// sequence stands in the UTF-16 name as the lone low surrogate U+DC80..U+DCFF (0xDC00 plus the
// byte), which no well-formed text holds, and goes back to the disk as that very byte. So a name
// read from a folder opens, moves and is written again byte for byte, whatever its encoding.
#pragma once

#include <string>
#include <string_view>

// The API's name for the host's bytes.
std::u16string NameFromHost(std::string_view bytes);
// The host's bytes for an API name: NameToHost(NameFromHost(b)) == b for every run of bytes b. A
// unit that stands for nothing (a lone surrogate outside the bytes' range) gives U+FFFD in UTF-8.
std::string NameToHost(std::u16string_view name);
