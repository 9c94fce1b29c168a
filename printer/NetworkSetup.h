// CNetworkSetup: what the network pages ask of the network side of printer
// setup (CNetPrinterInfo): the search for printers of this model, the
// found-printer list, and the ports made for a printer on the network or a
// shared printer.
//
// The found-printer list is written only by SearchPrinter, which runs on a
// page's worker thread while the page is disabled; the page reads it only
// after the worker has ended.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// One printer found by a search.
struct NET_PRINTER_ENTRY {
  std::string name;        // printer name; "MFG MDL" for a local port
  std::string address;     // "%d.%d.%d.%d"; for a local printer its port name
  std::string mac;         // 12 upper-case hexadecimal digits, no separators
  std::string subnetMask;  // "%d.%d.%d.%d"
  std::string gateway;     // "%d.%d.%d.%d"
  bool network = false;    // found on the network (else a local port)
  bool match = false;      // of this model (network: the address check passed; local: always)
};

// Results of CheckIP besides the description's own codes.
constexpr int kCheckIpMatch = 0;
constexpr int kCheckIpMismatch = 3;
constexpr int kCheckIpNoAnswer = 4096;  // MyGetPrinterDesc's fallback: the printer did not answer

// Results of CheckUNCPort.
constexpr int kUncError = 0;
constexpr int kUncSameModel = 1;
constexpr int kUncOtherModel = 2;

class CNetworkSetup {
 public:
  virtual ~CNetworkSetup() = default;

  // The owner of the message boxes the operations show (the main window).
  virtual void SetOwner(HWND owner) = 0;

  // Fills the found-printer list (network printers, then local ports); true
  // when it holds at least one entry.
  virtual bool SearchPrinter() = 0;
  virtual const std::vector<NET_PRINTER_ENTRY>& Entries() const = 0;
  // Entries found on the network; they come first in the list.
  virtual int NetworkCount() const = 0;
  virtual int TotalCount() const = 0;
  // At least one network entry of this model was found by the last search.
  virtual bool Matched() const = 0;

  // kCheckIpMatch, kCheckIpMismatch or the description's result (1, 2 and
  // kCheckIpNoAnswer: no answer). showMessages and not quiet: a printer
  // that does not answer is reported to the user.
  virtual int CheckIP(const char* ip, bool showMessages, bool quiet) = 0;
  // Makes the TCP/IP port (after the monitor files and the ports recorded
  // before); true when it was made and recorded.
  virtual bool CreateTCPIPPort(const char* port, const char* ip, const char* mac) = 0;
  // Checks the printer at ip, then makes the port; true when made.
  virtual bool SetTCPIPPort(const char* ip, const char* port, bool quiet) = 0;
  // The port "IP_<address>" for network entry index; its name in port.
  virtual bool CreatePortForEntry(int index, std::string& port) = 0;
  // Connects to the shared printer and makes the local port of its name;
  // true when the printer can be used.
  virtual bool ConnectUNC(const char* unc) = 0;
  // Sets a printer's address by its MAC address; false on any error.
  virtual bool SetPrinterIP(const char* mac, const char* ip, const char* mask, const char* gateway) = 0;
  // Removes the TCP/IP ports recorded in the registry (the list stays).
  virtual void DeleteNetworkPorts() = 0;
};
