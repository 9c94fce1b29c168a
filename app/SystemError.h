// Texts of the system's error codes.
#pragma once

#include <windows.h>

#include <string>

// The system's message for code in the system's default language, without
// its closing line break; empty when the system has no text for it.
std::string GetSystemErrorText(DWORD code);
