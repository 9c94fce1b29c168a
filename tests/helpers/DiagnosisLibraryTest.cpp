// The test-page and diagnosis library (Hvdiag.dll) as setup.exe calls it:
// loaded from the build tree, printing on a printer of the test's own whose
// port is a file in a folder of the test's own (FILE: would have the system
// ask for a file name on every page printed through GDI). The printer, its
// driver and every file made are removed afterwards.
#include "helpers/HelperApi.h"

#include "support/TestPrinterDriver.h"
#include "support/TestSupport.h"

#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

using testing_support::ReadFileBytes;
using testing_support::TempDir;

namespace {

constexpr int kPrinted = 0;
constexpr int kNotPrinted = -1;

class DiagnosisLibrary {
 public:
  DiagnosisLibrary() : m_module(LoadLibraryA(testing_support::BuildTreeFile("helpers\\Hvdiag.dll").c_str())) {}
  ~DiagnosisLibrary() {
    if (m_module != nullptr) FreeLibrary(m_module);
  }
  DiagnosisLibrary(const DiagnosisLibrary&) = delete;
  DiagnosisLibrary& operator=(const DiagnosisLibrary&) = delete;
  template <typename Function>
  Function Get(const char* name) const {
    return m_module != nullptr ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(m_module, name)))
                               : nullptr;
  }

 private:
  HMODULE m_module;
};

// The bytes of a 24-bit bottom-up BMP file, width x height, all one colour.
std::string BitmapFile(int width, int height) {
  const int stride = (width * 3 + 3) & ~3;
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  info.biSizeImage = static_cast<DWORD>(stride * height);
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + info.biSizeImage;
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
  std::string row(static_cast<size_t>(stride), '\0');
  for (int x = 0; x < width; ++x) row.replace(static_cast<size_t>(x * 3), 3, "\x20\x40\xC0", 3);
  for (int y = 0; y < height; ++y) bytes += row;
  return bytes;
}

size_t Count(const std::string& text, const char* word) {
  size_t count = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

// What a report window showed, read before it was closed by its OK button.
struct ReportSeen {
  bool found = false;
  bool closedByOk = false;
  std::string title;
  std::string text;
};

struct DiagnosisCall {
  PFN_DiagnosisEx diagnosisEx = nullptr;
  PFN_Diagnosis diagnosis = nullptr;
  std::string printer;
  int result = -100;
};

DWORD WINAPI RunDiagnosis(void* parameter) {
  auto* call = static_cast<DiagnosisCall*>(parameter);
  call->result = call->diagnosisEx != nullptr
                     ? call->diagnosisEx("Halvorn", call->printer.c_str(), "RX-100", "VID_1234&PID_5678", 0)
                     : call->diagnosis("Halvorn", call->printer.c_str(), "RX-100", "VID_1234&PID_5678");
  return 0;
}

// Runs the call on a thread of its own, waits for its report window, reads
// it and clicks its OK button; the call must then return.
ReportSeen WatchReport(DiagnosisCall* call) {
  ReportSeen seen;
  HANDLE thread = CreateThread(nullptr, 0, RunDiagnosis, call, 0, nullptr);
  if (thread == nullptr) return seen;
  HWND window = nullptr;
  for (int wait = 0; wait < 200 && window == nullptr; ++wait) {
    if (WaitForSingleObject(thread, 50) == WAIT_OBJECT_0) break;
    window = FindWindowA(kDiagnosisWindowClass, nullptr);
  }
  if (window != nullptr) {
    seen.found = true;
    char text[4096] = {};
    GetWindowTextA(window, text, sizeof text);
    seen.title = text;
    GetDlgItemTextA(window, kDiagnosisReportId, text, sizeof text);
    seen.text = text;
    SendMessageA(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
    seen.closedByOk = WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0 && !IsWindow(window);
  }
  if (WaitForSingleObject(thread, 0) != WAIT_OBJECT_0) {
    // Not closed by its button: do not leave it behind.
    if (window != nullptr) PostMessageA(window, WM_CLOSE, 0, 0);
    WaitForSingleObject(thread, 10000);
  }
  CloseHandle(thread);
  return seen;
}

class DiagnosisLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_unique = std::to_string(GetCurrentProcessId());
    GetCurrentDirectoryA(MAX_PATH, m_previousFolder);
    ASSERT_TRUE(SetCurrentDirectoryA(m_output.Path().c_str()));
    printTestPage = library.Get<PFN_PrintTestPage>("PrintTestPage");
    metaTestPage = library.Get<PFN_PrinterFile>("MetaTestPage");
    printPrnFile = library.Get<PFN_PrinterFile>("PrintPrnFile");
    diagnosis = library.Get<PFN_Diagnosis>("Diagnosis");
    diagnosisEx = library.Get<PFN_DiagnosisEx>("DiagnosisEx");
    ASSERT_NE(printTestPage, nullptr);
    ASSERT_NE(metaTestPage, nullptr);
    ASSERT_NE(printPrnFile, nullptr);
    ASSERT_NE(diagnosis, nullptr);
    ASSERT_NE(diagnosisEx, nullptr);
    AddDriver();
    MakePrinter();
  }

  void TearDown() override {
    if (!printer.empty()) {
      char dataType[] = "RAW";
      PRINTER_DEFAULTSA defaults = {dataType, nullptr, PRINTER_ALL_ACCESS};
      HANDLE handle = nullptr;
      if (OpenPrinterA(const_cast<char*>(printer.c_str()), &handle, &defaults)) {
        DeletePrinter(handle);
        ClosePrinter(handle);
      }
    }
    if (!m_driver.empty()) {
      DeletePrinterDriverExA(nullptr, nullptr, const_cast<char*>(m_driver.c_str()), DPD_DELETE_UNUSED_FILES, 0);
      // Wine leaves the files it copied into the driver folder; its own
      // PostScript driver stays when it was there before.
      const std::string folder = DriverFolder();
      if (m_driverFileWasCopied) DeleteFileA((folder + "\\3\\wineps.drv").c_str());
      DeleteFileA((folder + "\\3\\" + DataFileName()).c_str());
    }
    SetCurrentDirectoryA(m_previousFolder);
  }

  static std::string DriverFolder() {
    char folder[MAX_PATH] = {};
    DWORD size = 0;
    GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder), sizeof folder, &size);
    return folder;
  }
  std::string DataFileName() const { return "hvd" + m_unique + ".ppd"; }

  // Wine's own 32-bit build of its PostScript driver: drawing on a printer
  // loads the driver file into this process, so the 64-bit copy that the
  // prefix keeps among its drivers does not do here.
  static std::string WinePostScriptDriver() {
    for (const char* path :
         {"Z:\\usr\\lib\\i386-linux-gnu\\wine\\i386-windows\\wineps.drv",
          "Z:\\usr\\lib\\wine\\i386-windows\\wineps.drv", "Z:\\usr\\local\\lib\\wine\\i386-windows\\wineps.drv"}) {
      if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) return path;
    }
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    return std::string(system) + "\\spool\\drivers\\x64\\3\\wineps.drv";
  }

  // A driver of the test's own on a copy of Wine's PostScript driver.
  void AddDriver() {
    m_driverFileWasCopied = GetFileAttributesA((DriverFolder() + "\\3\\wineps.drv").c_str()) == INVALID_FILE_ATTRIBUTES;
    const std::string driverPath = m_driverFiles.File("wineps.drv");
    ASSERT_TRUE(CopyFileA(WinePostScriptDriver().c_str(), driverPath.c_str(), FALSE));
    const std::string dataFile = m_driverFiles.Write(DataFileName(), "*PPD-Adobe: \"4.3\"\r\n");
    const std::string name = "Halvorn Diagnosis Driver " + m_unique;
    DWORD error = 0;
    ASSERT_TRUE(testing_support::AddTestPrinterDriver(name, driverPath, dataFile, &error)) << error;
    m_driver = name;
  }

  void MakePrinter() {
    const std::string name = "Halvorn Diagnosis " + m_unique;
    port = m_output.File("printer.out");
    DWORD error = 0;
    HANDLE handle = testing_support::AddTestPrinter(name, port, m_driver, &error);
    ASSERT_NE(handle, nullptr) << error;
    ClosePrinter(handle);
    printer = name;
  }

  // What the spooler wrote to the printer's port since the last call: the
  // files in the port's folder (which is also the current folder, where a
  // spooler may put a port name it takes for a file of its host).
  std::vector<std::string> TakeOutput() {
    std::vector<std::string> outputs;
    WIN32_FIND_DATAA found = {};
    HANDLE search = FindFirstFileA(m_output.File("*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return outputs;
    std::vector<std::string> names;
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    for (const std::string& name : names) {
      outputs.push_back(ReadFileBytes(m_output.File(name)));
      DeleteFileA(m_output.File(name).c_str());
    }
    return outputs;
  }

  void SetAttributes(DWORD add) {
    char dataType[] = "RAW";
    PRINTER_DEFAULTSA defaults = {dataType, nullptr, PRINTER_ALL_ACCESS};
    HANDLE handle = nullptr;
    ASSERT_TRUE(OpenPrinterA(const_cast<char*>(printer.c_str()), &handle, &defaults));
    DWORD needed = 0;
    GetPrinterA(handle, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterA(handle, 2, buffer.data(), needed, &needed));
    auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buffer.data());
    info->Attributes |= add;
    EXPECT_TRUE(SetPrinterA(handle, 2, buffer.data(), 0)) << GetLastError();
    ClosePrinter(handle);
  }

  DiagnosisLibrary library;
  PFN_PrintTestPage printTestPage = nullptr;
  PFN_PrinterFile metaTestPage = nullptr;
  PFN_PrinterFile printPrnFile = nullptr;
  PFN_Diagnosis diagnosis = nullptr;
  PFN_DiagnosisEx diagnosisEx = nullptr;
  std::string printer;
  std::string port;
  TempDir files;

 private:
  std::string m_unique;
  std::string m_driver;
  bool m_driverFileWasCopied = false;
  char m_previousFolder[MAX_PATH] = {};
  TempDir m_output;
  TempDir m_driverFiles;
};

// ---------------------------------------------------------------------------
// Printer-ready files

TEST_F(DiagnosisLibraryTest, PrnFileReachesThePortByteForByte) {
  // Every byte value, control codes and line ends, over several write chunks.
  std::string bytes = "\x1B%-12345X@PJL\r\n";
  for (int i = 0; bytes.size() < 150000; ++i) bytes += static_cast<char>(i * 7 % 256);
  const std::string prn = files.Write("page.prn", bytes);
  ASSERT_EQ(printPrnFile(printer.c_str(), prn.c_str()), kPrinted);
  const std::vector<std::string> outputs = TakeOutput();
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0].size(), bytes.size());
  EXPECT_TRUE(outputs[0] == bytes) << "the spooled bytes differ from the file's";
}

TEST_F(DiagnosisLibraryTest, PrnFileNotPrintedMakesNoJob) {
  const std::string prn = files.Write("page.prn", "data");
  const std::string empty = files.Write("empty.prn", "");
  const struct {
    const char* what;
    std::string printer;
    std::string file;
  } cases[] = {
      {"no such printer", "Halvorn No Such Printer", prn},
      {"no printer name", "", prn},
      {"no such file", printer, files.File("missing.prn")},
      {"empty file", printer, empty},
      {"no file name", printer, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(printPrnFile(c.printer.c_str(), c.file.c_str()), kNotPrinted) << c.what;
    EXPECT_TRUE(TakeOutput().empty()) << c.what;
  }
}

// ---------------------------------------------------------------------------
// The family's test page and metafile pages

TEST_F(DiagnosisLibraryTest, TestPageIsPrintedAsPostScriptNamingThePrinter) {
  ASSERT_EQ(printTestPage(printer.c_str(), "Your printer works.", "http://www.example.com/support", "", ""), kPrinted);
  std::vector<std::string> outputs = TakeOutput();
  ASSERT_EQ(outputs.size(), 1u);
  const std::string plain = outputs[0];
  EXPECT_EQ(plain.compare(0, 4, "%!PS"), 0) << plain.substr(0, 40);
  EXPECT_NE(plain.find(printer), std::string::npos) << "the document is not named after the printer";
  EXPECT_NE(plain.find("showpage"), std::string::npos);

  // The same page with a picture from a file carries the picture's image.
  const std::string bitmap = files.Write("logo.bmp", BitmapFile(64, 32));
  ASSERT_EQ(printTestPage(printer.c_str(), "Your printer works.", "http://www.example.com/support", "", bitmap.c_str()),
            kPrinted);
  outputs = TakeOutput();
  ASSERT_EQ(outputs.size(), 1u);
  // The prolog defines image procedures either way: the picture adds uses.
  EXPECT_GT(Count(outputs[0], "image"), Count(plain, "image")) << "no image in the page";

  // A picture that cannot be loaded leaves the page without it, still printed.
  ASSERT_EQ(printTestPage(printer.c_str(), "text", "", "", files.File("missing.bmp").c_str()), kPrinted);
  outputs = TakeOutput();
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(Count(outputs[0], "image"), Count(plain, "image"));
}

TEST_F(DiagnosisLibraryTest, PagesForAPrinterThatDoesNotExistAreNotPrinted) {
  const std::string metafile = files.File("page.emf");
  HDC recorder = CreateEnhMetaFileA(nullptr, metafile.c_str(), nullptr, "test page");
  ASSERT_NE(recorder, nullptr);
  Rectangle(recorder, 10, 10, 200, 100);
  DeleteEnhMetaFile(CloseEnhMetaFile(recorder));
  for (const char* name : {"Halvorn No Such Printer", ""}) {
    EXPECT_EQ(printTestPage(name, "text", "url", "", ""), kNotPrinted) << name;
    EXPECT_EQ(metaTestPage(name, metafile.c_str()), kNotPrinted) << name;
  }
  EXPECT_TRUE(TakeOutput().empty());
}

TEST_F(DiagnosisLibraryTest, MetafilePlaysOntoAPage) {
  const std::string metafile = files.File("page.emf");
  HDC recorder = CreateEnhMetaFileA(nullptr, metafile.c_str(), nullptr, "test page");
  ASSERT_NE(recorder, nullptr);
  Rectangle(recorder, 10, 10, 400, 300);
  MoveToEx(recorder, 10, 10, nullptr);
  LineTo(recorder, 400, 300);
  DeleteEnhMetaFile(CloseEnhMetaFile(recorder));

  ASSERT_EQ(metaTestPage(printer.c_str(), metafile.c_str()), kPrinted);
  std::vector<std::string> outputs = TakeOutput();
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0].compare(0, 4, "%!PS"), 0);
  EXPECT_NE(outputs[0].find("page.emf"), std::string::npos) << "the document is not named after the file";
  // The played rectangle and line are drawn as paths.
  EXPECT_NE(outputs[0].find("lineto"), std::string::npos);
  EXPECT_NE(outputs[0].find("stroke"), std::string::npos);

  // Not a metafile, or no file: nothing printed.
  const std::string text = files.Write("page.txt", "not a metafile");
  for (const std::string& file : {text, files.File("missing.emf"), std::string()}) {
    EXPECT_EQ(metaTestPage(printer.c_str(), file.c_str()), kNotPrinted) << file;
    EXPECT_TRUE(TakeOutput().empty()) << file;
  }
}

// ---------------------------------------------------------------------------
// Diagnosis

TEST_F(DiagnosisLibraryTest, ReportNamesThePrinterItsPortAndStateUntilClosed) {
  for (bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "DiagnosisEx" : "Diagnosis");
    DiagnosisCall call;
    if (extended) call.diagnosisEx = diagnosisEx;
    if (!extended) call.diagnosis = diagnosis;
    call.printer = printer;
    const ReportSeen seen = WatchReport(&call);
    ASSERT_TRUE(seen.found) << "no report window";
    EXPECT_TRUE(seen.closedByOk) << "the call did not return when OK was clicked";
    EXPECT_EQ(call.result, 0);
    EXPECT_NE(seen.title.find(printer), std::string::npos) << seen.title;
    for (const std::string& line : {"Printer: " + printer, std::string("Model: Halvorn RX-100"), "Port: " + port,
                                    std::string("State: Ready"), std::string("Jobs waiting: 0")})
      EXPECT_NE(seen.text.find(line), std::string::npos) << line << " not in:\n" << seen.text;
  }
  EXPECT_EQ(diagnosisEx("Halvorn", printer.c_str(), "RX-100", "", kDiagnosisCheckOnly), 0);
  EXPECT_EQ(FindWindowA(kDiagnosisWindowClass, nullptr), nullptr);
}

TEST_F(DiagnosisLibraryTest, ReportShowsAPrinterWorkingOffline) {
  SetAttributes(PRINTER_ATTRIBUTE_WORK_OFFLINE);
  DiagnosisCall call;
  call.diagnosis = diagnosis;
  call.printer = printer;
  const ReportSeen seen = WatchReport(&call);
  ASSERT_TRUE(seen.found);
  EXPECT_TRUE(seen.closedByOk);
  EXPECT_EQ(call.result, 0);
  EXPECT_NE(seen.text.find("State: Working offline"), std::string::npos) << seen.text;
  EXPECT_EQ(diagnosisEx("Halvorn", printer.c_str(), "RX-100", "", kDiagnosisCheckOnly), 2);
}

TEST_F(DiagnosisLibraryTest, PrinterThatDoesNotExist) {
  // DiagnosisEx does not handle it and shows nothing; Diagnosis says so.
  const char* missing = "Halvorn No Such Printer";
  EXPECT_EQ(diagnosisEx("Halvorn", missing, "RX-100", "", 0), 1);
  EXPECT_EQ(diagnosisEx("Halvorn", missing, "RX-100", "", kDiagnosisCheckOnly), 1);
  EXPECT_EQ(diagnosisEx("Halvorn", "", "RX-100", "", 0), 1);
  EXPECT_EQ(FindWindowA(kDiagnosisWindowClass, nullptr), nullptr);

  DiagnosisCall call;
  call.diagnosis = diagnosis;
  call.printer = missing;
  const ReportSeen seen = WatchReport(&call);
  ASSERT_TRUE(seen.found);
  EXPECT_TRUE(seen.closedByOk);
  EXPECT_EQ(call.result, 1);
  EXPECT_NE(seen.text.find(std::string("Printer: ") + missing), std::string::npos) << seen.text;
  EXPECT_NE(seen.text.find("Not found"), std::string::npos) << seen.text;
}

}  // namespace
