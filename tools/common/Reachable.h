#pragma once
// Why a TCP server cannot be reached, in words, for tools whose client library reports a failed
// exchange only as a result code.
#include <string>

namespace velko {

// Connects to host:port once (at most `seconds`): "" when the connection is made, else the reason
// ("Connection refused", "host not found", ...).
std::string ConnectError(const std::string& host, int port, int seconds = 5);

} // namespace velko
