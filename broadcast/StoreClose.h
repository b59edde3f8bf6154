// Closing the broadcast content stores as a program ends: each writes its save file, and one that
// could not be written is told to the caller, which says it and fails the run.
#pragma once

#include <string>
#include <vector>

// Closes the receiver's six stores in the order they are opened: stock, traffic, short texts,
// weather, the frequency scanner and markup news (a store that was never opened writes nothing).
// Returns one line for each save file that could not be written, in that order: "the broadcast
// store PATH could not be written (reason)", PATH on the host.
std::vector<std::string> CloseContentStores();
