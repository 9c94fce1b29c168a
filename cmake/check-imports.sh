#!/bin/sh
# Checks that a program of ours is a 32-bit Windows GUI program that imports
# only system DLLs and none of the kernel functions newer than Windows 2000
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

allowed='^(KERNEL32|USER32|GDI32|ADVAPI32|SHELL32|COMCTL32|COMDLG32|OLE32|OLEAUT32|msvcrt|VERSION|WINSPOOL|SHLWAPI|MPR|NETAPI32|SETUPAPI|MSIMG32|RICHED20|WS2_32|IPHLPAPI|CFGMGR32|UXTHEME)\.(dll|DRV)$'
for dll in $(echo "$dump" | awk '/DLL Name:/ {print $3}'); do
  if ! echo "$dll" | grep -Eiq "$allowed"; then
    echo "FAIL: $program imports $dll, which is no system DLL"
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

[ $fail -eq 0 ] && echo "OK: $program is a PE32 $kind importing system DLLs only"
exit $fail
