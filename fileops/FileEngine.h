// The file engine: directories and files that the installation creates and
// removes, with what it creates recorded in the install history.
#pragma once

// Creates every missing directory of path, from the first one below the
// drive down. With a history key, each directory created is recorded there
// (as "path\" with its trailing backslash). False for an empty path, when a
// directory cannot be made or when the path names a file; the system's last
// error then tells why.
bool CreateDirectoryChain(const char* path, const char* historyKey = nullptr);
