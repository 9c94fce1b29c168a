// The one place where the program shows a message box. In a silent run
// nothing is shown: the text goes to the log and the default answer is
// given, so that a deployment never waits for a dialog nobody sees.
#pragma once

#include <windows.h>

class CLog;

void SetSilentMessages(bool silent, CLog* log);
// Right-to-left reading order for every message box from now on.
void SetMessageRightAlign(bool rightAlign);

int ShowUserMessage(HWND owner, const char* text, const char* caption, UINT type, int silentAnswer = IDOK);
