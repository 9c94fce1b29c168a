// A network side of printer setup that the test scripts: the entries a
// search finds, the result of each operation, and a search that can be held
// until the test lets it go. Every call is written down.
#pragma once

#include "printer/NetworkSetup.h"

#include "profile/Win32Holders.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace testing_support {

class FakeNetworkSetup : public CNetworkSetup {
 public:
  // A manual-reset event created signalled, so searches go straight through until Hold is called.
  FakeNetworkSetup() : m_release(CreateEventA(nullptr, TRUE, TRUE, nullptr)) {}

  // What the next searches find.
  std::vector<NET_PRINTER_ENTRY> found;
  // Returned by Matched whether or not any search has run.
  bool matched = false;  // Matched() before and after a search
  int checkResult = kCheckIpMatch;
  bool portResult = true;
  bool uncResult = true;
  bool setIpResult = true;
  std::string entryPort = "IP_10.0.0.5";

  // SearchPrinter waits for Release() from now on.
  void Hold() { ResetEvent(m_release.get()); }
  void Release() { SetEvent(m_release.get()); }
  // True from a search's start until it has copied its entries, so a test can wait until a held
  // search has begun.
  bool Searching() const { return m_searching; }
  int Searches() const { return m_searches; }
  // Returns a copy taken under the mutex, so the test can read it while a search thread is still
  // recording.
  std::vector<std::string> Calls() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
  }

  void SetOwner(HWND) override {}
  bool SearchPrinter() override {
    m_searching = true;
    Record("SearchPrinter");
    WaitForSingleObject(m_release.get(), INFINITE);
    // Copied after the wait, so any change a test makes to found while the search is held is what
    // this search returns.
    m_entries = found;
    // Counted only once a search has finished, so a held search does not count yet.
    ++m_searches;
    m_searching = false;
    return !m_entries.empty();
  }
  // Holds only what the last finished search copied; it is empty before any search.
  const std::vector<NET_PRINTER_ENTRY>& Entries() const override { return m_entries; }
  int NetworkCount() const override {
    int count = 0;
    for (const NET_PRINTER_ENTRY& entry : m_entries) count += entry.network ? 1 : 0;
    return count;
  }
  int TotalCount() const override { return static_cast<int>(m_entries.size()); }
  bool Matched() const override { return matched; }
  int CheckIP(const char* ip, bool messages, bool quiet) override {
    Record(std::string("CheckIP ") + ip + (messages ? " messages" : "") + (quiet ? " quiet" : ""));
    return checkResult;
  }
  bool CreateTCPIPPort(const char* port, const char* ip, const char* mac) override {
    Record(std::string("CreateTCPIPPort ") + port + " " + ip + " " + mac);
    return portResult;
  }
  bool SetTCPIPPort(const char* ip, const char* port, bool quiet) override {
    Record(std::string("SetTCPIPPort ") + ip + " " + port + (quiet ? " quiet" : ""));
    return portResult;
  }
  // Answers the scripted entryPort whatever the index is, and whether portResult is true or false.
  bool CreatePortForEntry(int index, std::string& port) override {
    Record("CreatePortForEntry " + std::to_string(index));
    port = entryPort;
    return portResult;
  }
  bool ConnectUNC(const char* unc) override {
    Record(std::string("ConnectUNC ") + unc);
    return uncResult;
  }
  bool SetPrinterIP(const char* mac, const char* ip, const char* mask, const char* gateway) override {
    Record(std::string("SetPrinterIP ") + mac + " " + ip + " " + mask + " " + gateway);
    return setIpResult;
  }
  void DeleteNetworkPorts() override { Record("DeleteNetworkPorts"); }

 private:
  // Every override that records goes through here, appending under m_mutex.
  void Record(const std::string& call) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(call);
  }
  UniqueHandle m_release;
  std::vector<NET_PRINTER_ENTRY> m_entries;
  std::atomic<bool> m_searching{false};
  std::atomic<int> m_searches{0};
  mutable std::mutex m_mutex;
  std::vector<std::string> m_calls;
};

}  // namespace testing_support
