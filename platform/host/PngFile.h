// A picture written as a PNG file through the tools' output writer (platform/files/OutputFile.h),
// with its draw log beside it (NAME.draw.txt) while the draw log is on, as GdiSavePng writes it;
// a failure comes back with its reason, to be said.
#pragma once

#include "platform/gdi/Gdi.h"

#include <string>

// False with error set ("PATH: cannot be written (No space left on device)", "PATH: is a pipe, not
// a file") when the picture or its draw log could not be written whole.
bool WritePngFile(HBITMAP bitmap, const std::string& path, std::string& error);
