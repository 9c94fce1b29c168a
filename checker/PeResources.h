// The names of the bitmap resources of a Windows program or library, read
// from its file: the pages' bitmaps are resources of the resource library
// or of the setup program, loaded by name.
#pragma once

#include <set>
#include <string>

// Reads the file's resource table. False when the file cannot be read or
// is no Windows program or library; an image without resources gives an
// empty set. Names are upper case; a bitmap numbered N is "#N".
bool ReadBitmapNames(const std::string& path, std::set<std::string>& names);
