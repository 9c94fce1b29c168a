// The folders that deletion never takes: drive and share roots, the
// folders of the system and the users' own known folders.
#pragma once

#include <string>

// Why a directory must never be deleted with its contents, or removed as an
// emptied parent: a drive or share root, the Windows, system or program-files
// directories, the temporary directory, a user's profile folder or one of the
// shell's known folders themselves (desktop, documents and the like). Empty
// when it may be deleted. Folders below them are not protected.
std::string ProtectedDirectoryReason(const char* path);
