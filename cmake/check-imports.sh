#!/bin/sh
# Checks that a program of ours is a 32-bit Windows GUI program that imports
# only known DLLs and none of the kernel functions newer than Windows 2000
# that toolchains are known to pull in.
# Usage: check-imports.sh OBJDUMP PROGRAM [dll]
# With "dll" the file is a library: its subsystem is not checked.
set -eu
objdump=$1
program=$2
kind=${3:-program}
dump=$("$objdump" -p "$program")
fail=0

echo "$dump" | grep -q 'file format pei-i386' || { echo "FAIL: $program is not a PE32 (i386) file"; fail=1; }
if [ "$kind" != dll ]; then
  echo "$dump" | grep -Eq '^Subsystem[[:space:]]+00000002' || { echo "FAIL: $program is not a GUI-subsystem program"; fail=1; }
fi

# Static imports are searched in the program's own folder first unless the
# system maps them itself, so only these are allowed; every other system
# library is loaded at run time by its full path (app/SystemLibrary.h).
# - Known DLLs on every supported Windows (KnownDLLs of 2000 and XP: advapi32,
#   comdlg32, gdi32, imagehlp, kernel32, lz32, ole32, oleaut32, olecli32,
#   olecnv32, olesvr32, olethk32, rpcrt4, shell32, url, urlmon, user32,
#   version, wininet, wldap32; Vista to 10 keep those we allow and add,
#   among others, setupapi, shlwapi, ws2_32, psapi, msvcrt, but drop
#   version): kernel32, user32, gdi32, advapi32, shell32, comdlg32, ole32,
#   oleaut32.
# - msvcrt: the C run time of the toolchain itself, needed before any of our
#   code runs, so it cannot be loaded later. A known DLL from Vista on; on
#   2000 and XP it is not in the KnownDLLs list, but the system maps it with
#   the known DLLs that import it (shell32, ole32, comdlg32) into
#   \KnownDlls at start, which is what the loader consults there. That
#   mapping, not the list, is what protects it on those systems.
# - comctl32: version 6 comes from the side-by-side store through the
#   manifest (XP on). Windows 2000 has no side-by-side store and takes it by
#   the ordinary search: the one residual exposure there.
allowed='^(KERNEL32|USER32|GDI32|ADVAPI32|SHELL32|COMDLG32|OLE32|OLEAUT32|msvcrt|COMCTL32)\.dll$'
for dll in $(echo "$dump" | awk '/DLL Name:/ {print $3}'); do
  if ! echo "$dll" | grep -Eiq "$allowed"; then
    echo "FAIL: $program imports $dll statically, which is no known DLL"
    fail=1
  fi
done

newer='GetTickCount64|AddVectoredExceptionHandler|RemoveVectoredExceptionHandler|InitializeConditionVariable|SleepConditionVariableCS|SleepConditionVariableSRW|WakeConditionVariable|WakeAllConditionVariable|InitializeSRWLock|AcquireSRWLockExclusive|AcquireSRWLockShared|ReleaseSRWLockExclusive|ReleaseSRWLockShared|TryAcquireSRWLockExclusive|InitOnceExecuteOnce|GetSystemTimePreciseAsFileTime|FlsAlloc|FlsGetValue|FlsSetValue|FlsFree|CreateSymbolicLinkA|GetFinalPathNameByHandleA|IsWow64Process|Wow64DisableWow64FsRedirection|Wow64RevertWow64FsRedirection|GetNativeSystemInfo|RegDeleteKeyExA|RegGetValueA|SetDefaultDllDirectories|SetDllDirectoryA|GetLogicalProcessorInformation|CancelIoEx|GetProcessId|GetThreadId|AttachConsole'
# Rows of the import table: "<vma> <hint> <name>" after each "DLL Name:".
imports=$(echo "$dump" | awk '/DLL Name:/ {inside = 1; next} /^[^\t ]/ {inside = 0} inside && NF == 3 && $1 ~ /^[0-9a-f]+$/ && $2 ~ /^[0-9]+$/ {print $3}')
[ -n "$imports" ] || { echo "FAIL: no imports read from $program"; fail=1; }
bad=$(echo "$imports" | grep -Ex "$newer" || true)
if [ -n "$bad" ]; then
  echo "FAIL: $program imports functions that Windows 2000 lacks: $(echo $bad)"
  fail=1
fi

[ $fail -eq 0 ] && echo "OK: $program is a PE32 $kind importing known DLLs only"
exit $fail
