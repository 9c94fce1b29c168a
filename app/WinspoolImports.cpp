// The print spooler's functions, from the system directory's winspool.drv.
#include "app/SystemLibrary.h"

#include <winspool.h>

// Spooler is the name each entry below gives first. An entry lists the return type, the function's
// name, a number, the parameters, the arguments passed on, and last the value the call yields when
// the library cannot be used, as the sockets entries' byte-swap fallbacks show. Every entry
// returns FALSE, nullptr or 0 there, so callers see an ordinary failure. XcvDataW is the one
// wide-character entry; its data name is a PCWSTR.
HALVORN_SYSTEM_LIBRARY(Spooler, "winspool.drv")

HALVORN_SYSTEM_FUNCTION(Spooler, BOOL, AbortPrinter, 4, (HANDLE hPrinter), (hPrinter), FALSE)
HALVORN_SYSTEM_FUNCTION(Spooler, BOOL, AddMonitorA, 12, (LPSTR pName, DWORD Level, LPBYTE pMonitorInfo),
                        (pName, Level, pMonitorInfo), FALSE)
HALVORN_SYSTEM_FUNCTION(Spooler, HANDLE, AddPrinterA, 12, (LPSTR pName, DWORD Level, LPBYTE pPrinter),
                        (pName, Level, pPrinter), nullptr)
HALVORN_SYSTEM_FUNCTION(Spooler, BOOL, AddPrinterDriverExA, 16,
                        (LPSTR pName, DWORD Level, LPBYTE pDriverInfo, DWORD dwFileCopyFlags),
                        (pName, Level, pDriverInfo, dwFileCopyFlags), FALSE)
HALVORN_SYSTEM_FUNCTION(Spooler, BOOL, ClosePrinter, 4, (HANDLE hPrinter), (hPrinter), FALSE)
HALVORN_SYSTEM_FUNCTION(Spooler, BOOL, DeleteMonitorA, 12, (LPSTR pName, LPSTR pEnvironment, LPSTR pMonitorName),
                        (pName, pEnvironment, pMonitorName), FALSE)
HALVORN_SYSTEM_FUNCTION(Spooler, BOOL, DeletePrinter, 4, (HANDLE hPrinter), (hPrinter), FALSE)
HALVORN_SYSTEM_FUNCTION(Spooler, BOOL, DeletePrinterDriverA, 12, (LPSTR pName, LPSTR pEnvironment, LPSTR pDriverName),
                        (pName, pEnvironment, pDriverName), FALSE)
HALVORN_SYSTEM_FUNCTION(Spooler, BOOL, DeletePrinterDriverExA, 20,
                        (LPSTR pName, LPSTR pEnvironment, LPSTR pDriverName, DWORD dwDeleteFlag, DWORD dwVersionFlag),
                        (pName, pEnvironment, pDriverName, dwDeleteFlag, dwVersionFlag), FALSE)
HALVORN_SYSTEM_FUNCTION(Spooler, BOOL, EndDocPrinter, 4, (HANDLE hPrinter), (hPrinter), FALSE)
HALVORN_SYSTEM_FUNCTION(Spooler, BOOL, EndPagePrinter, 4, (HANDLE hPrinter), (hPrinter), FALSE)
HALVORN_SYSTEM_FUNCTION(Spooler, BOOL, EnumJobsA, 32,
                        (HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                         LPDWORD pcbNeeded, LPDWORD pcReturned),
                        (hPrinter, FirstJob, NoJobs, Level, pJob, cbBuf, pcbNeeded, pcReturned), FALSE)
HALVORN_SYSTEM_FUNCTION(Spooler, BOOL, EnumMonitorsA, 24,
                        (LPSTR pName, DWORD Level, LPBYTE pMonitor, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned),
                        (pName, Level, pMonitor, cbBuf, pcbNeeded, pcReturned), FALSE)
HALVORN_SYSTEM_FUNCTION(Spooler, BOOL, EnumPortsA, 24,
                        (LPSTR pName, DWORD Level, LPBYTE pPorts, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned),
                        (pName, Level, pPorts, cbBuf, pcbNeeded, pcReturned), FALSE)
HALVORN_SYSTEM_FUNCTION(Spooler, BOOL, EnumPrinterDriversA, 28,
                        (LPSTR pName, LPSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                         LPDWORD pcbNeeded, LPDWORD pcReturned),
                        (pName, pEnvironment, Level, pDriverInfo, cbBuf, pcbNeeded, pcReturned), FALSE)
HALVORN_SYSTEM_FUNCTION(Spooler, BOOL, EnumPrintersA, 28,
                        (DWORD Flags, LPSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                         LPDWORD pcReturned),
                        (Flags, Name, Level, pPrinterEnum, cbBuf, pcbNeeded, pcReturned), FALSE)
HALVORN_SYSTEM_FUNCTION(Spooler, BOOL, GetDefaultPrinterA, 8, (LPSTR pszBuffer, LPDWORD pcchBuffer),
                        (pszBuffer, pcchBuffer), FALSE)
HALVORN_SYSTEM_FUNCTION(Spooler, BOOL, GetPrinterA, 20,
                        (HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded),
                        (hPrinter, Level, pPrinter, cbBuf, pcbNeeded), FALSE)
HALVORN_SYSTEM_FUNCTION(Spooler, BOOL, GetPrinterDriverDirectoryA, 24,
                        (LPSTR pName, LPSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory, DWORD cbBuf,
                         LPDWORD pcbNeeded),
                        (pName, pEnvironment, Level, pDriverDirectory, cbBuf, pcbNeeded), FALSE)
HALVORN_SYSTEM_FUNCTION(Spooler, BOOL, OpenPrinterA, 12,
                        (LPSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSA pDefault),
                        (pPrinterName, phPrinter, pDefault), FALSE)
HALVORN_SYSTEM_FUNCTION(Spooler, BOOL, SetDefaultPrinterA, 4, (LPCSTR pszPrinter), (pszPrinter), FALSE)
HALVORN_SYSTEM_FUNCTION(Spooler, BOOL, SetPortA, 16, (LPSTR pName, LPSTR pPortName, DWORD dwLevel, LPBYTE pPortInfo),
                        (pName, pPortName, dwLevel, pPortInfo), FALSE)
HALVORN_SYSTEM_FUNCTION(Spooler, BOOL, SetPrinterA, 16, (HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command),
                        (hPrinter, Level, pPrinter, Command), FALSE)
HALVORN_SYSTEM_FUNCTION(Spooler, DWORD, StartDocPrinterA, 12, (HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo),
                        (hPrinter, Level, pDocInfo), 0)
HALVORN_SYSTEM_FUNCTION(Spooler, BOOL, StartPagePrinter, 4, (HANDLE hPrinter), (hPrinter), FALSE)
HALVORN_SYSTEM_FUNCTION(Spooler, BOOL, WritePrinter, 16, (HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten),
                        (hPrinter, pBuf, cbBuf, pcWritten), FALSE)
HALVORN_SYSTEM_FUNCTION(Spooler, BOOL, XcvDataW, 32,
                        (HANDLE hXcv, PCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData, PBYTE pOutputData,
                         DWORD cbOutputData, PDWORD pcbOutputNeeded, PDWORD pdwStatus),
                        (hXcv, pszDataName, pInputData, cbInputData, pOutputData, cbOutputData, pcbOutputNeeded,
                         pdwStatus),
                        FALSE)
