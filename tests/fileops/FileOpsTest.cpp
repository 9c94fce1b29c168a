// The directory chain and the install history against real directories and
// the real registry (each test under its own history key).
#include "fileops/CopyFile.h"
#include "fileops/FileEngine.h"
#include "fileops/InstallHistory.h"

#include "app/Log.h"
#include "profile/Registry.h"
#include "support/TestSupport.h"

#include <setupapi.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

using testing_support::TempDir;
using testing_support::TestKey;

namespace {

std::string Entry(const std::string& key, const char* name) {
  char text[CRegistry::kMaxString] = {};
  return CRegistry::GetValue(key.c_str(), name, text, HKEY_LOCAL_MACHINE) == ERROR_SUCCESS ? text : "<none>";
}

DWORD Count(const std::string& key, const char* name) {
  DWORD count = 0;
  return CRegistry::GetValue(key.c_str(), name, &count, HKEY_LOCAL_MACHINE) == ERROR_SUCCESS ? count : 999;
}

// Have exists before the call, so only New and Newer are made. Each is recorded parent first, with
// a trailing backslash, under its own Dir index.
TEST(FileEngineTest, DirectoryChainRecordsWhatItCreates) {
  TempDir dir;
  TestKey history(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(CreateDirectoryA(dir.File("Have").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryChain(dir.File("Have\\New\\Newer").c_str(), history.Path().c_str()));
  EXPECT_TRUE(testing_support::FileExists(dir.File("Have\\New\\Newer")));
  EXPECT_EQ(Count(history.Path(), "NumOfDirs"), 2u);
  EXPECT_EQ(Entry(history.Path(), "Dir0"), dir.File("Have\\New\\"));
  EXPECT_EQ(Entry(history.Path(), "Dir1"), dir.File("Have\\New\\Newer\\"));

  // Nothing new: nothing recorded.
  ASSERT_TRUE(CreateDirectoryChain(dir.File("Have\\New\\").c_str(), history.Path().c_str()));
  // The chain already exists, so nothing is created and no Dir2 entry appears. The trailing
  // backslash in the request makes no difference to that.
  EXPECT_EQ(Count(history.Path(), "NumOfDirs"), 2u);

  // A plain file named "file" stands where a directory would have to go, so the chain below it
  // cannot be made. An empty path fails as well.
  dir.Write("file", "x");
  EXPECT_FALSE(CreateDirectoryChain(dir.File("file\\below").c_str()));
  EXPECT_FALSE(CreateDirectoryChain(""));
}

// Each RecordHistory call adds one entry of its kind and raises that kind's counter by one. Three
// files therefore leave NumOfFiles at 3 and File0..File2.
TEST(InstallHistoryTest, RecordAppendsNumberedEntries) {
  TestKey history(HKEY_LOCAL_MACHINE);
  const std::string key = history.Path();
  for (const char* file : {"C:\\a.txt", "C:\\b.txt", "C:\\windows\\system32\\x.dll"})
    ASSERT_TRUE(RecordHistory(file, HISTORY_FILE, key.c_str()));
  EXPECT_EQ(Count(key, "NumOfFiles"), 3u);
  // Under 64-bit Windows file paths are kept as the 64-bit system sees them.
  EXPECT_EQ(Entry(key, "File0"), "C:\\A.TXT");
  EXPECT_EQ(Entry(key, "File2"), "C:\\WINDOWS\\SYSWOW64\\X.DLL");

  // A registry value entry is stored unchanged, without upper-casing. It has its own counter, so
  // it becomes Value0 even though three file entries came before it.
  ASSERT_TRUE(RecordHistory("HKEY_CURRENT_USER\\Software\\A\\Name", HISTORY_VALUE, key.c_str()));
  EXPECT_EQ(Entry(key, "Value0"), "HKEY_CURRENT_USER\\Software\\A\\Name");
  // Kinds outside the known set, here 6 and -1, are refused.
  EXPECT_FALSE(RecordHistory("x", 6, key.c_str()));
  EXPECT_FALSE(RecordHistory("x", -1, key.c_str()));
}

// The values a batched writer leaves are those of RecordHistory, entry by
// entry, and nothing reaches the registry before the batch is written.
TEST(InstallHistoryTest, WriterStoresWhatRecordStoresOnceItsBatchIsWritten) {
  // Both histories are subkeys of one test key, so they are removed together. Single is filled by
  // RecordHistory and Batched by the writer, and the results are compared entry by entry.
  TestKey keys(HKEY_LOCAL_MACHINE);
  const std::string single = keys.Path("Single");
  const std::string batched = keys.Path("Batched");
  // The list covers every kind. HISTORY_DIR appears twice with other kinds between, so numbering
  // per kind across interleaved kinds is checked (Dir0, then Dir1).
  const struct {
    const char* text;
    int kind;
  } entries[] = {
      {"C:\\a.txt", HISTORY_FILE},
      {"C:\\Out\\", HISTORY_DIR},
      {"C:\\windows\\system32\\x.dll", HISTORY_FILE},
      {"HKEY_LOCAL_MACHINE\\Software\\A", HISTORY_KEY},
      {"HKEY_CURRENT_USER\\Software\\A\\Name", HISTORY_VALUE},
      {"C:\\Menu\\Link.lnk", HISTORY_SHORTCUT},
      {"C:\\Dest\\", HISTORY_DEST_DIR},
      {"C:\\Out\\Sub\\", HISTORY_DIR},
  };
  // Both keys start with one file already recorded. The writer must then continue at File1 rather
  // than overwrite File0.
  ASSERT_TRUE(RecordHistory("C:\\EARLIER.TXT", HISTORY_FILE, single.c_str()));
  ASSERT_TRUE(RecordHistory("C:\\EARLIER.TXT", HISTORY_FILE, batched.c_str()));
  for (const auto& e : entries) ASSERT_TRUE(RecordHistory(e.text, e.kind, single.c_str()));
  {
    // The writer lives in its own scope so that its destructor, which writes the batch, runs
    // before the comparison below.
    CHistoryWriter writer(batched);
    for (const auto& e : entries) ASSERT_TRUE(writer.Add(e.text, e.kind));
    // An unknown kind and a null text are refused and not queued. Waiting therefore equals the
    // eight valid entries exactly.
    EXPECT_FALSE(writer.Add("x", 6));
    EXPECT_FALSE(writer.Add(nullptr, HISTORY_FILE));
    EXPECT_EQ(writer.Waiting(), std::size(entries));
    // Before the batch is written, NumOfFiles still shows only the earlier entry and NumOfDirs
    // does not exist (999). Queued entries have not touched the registry.
    EXPECT_EQ(Count(batched, "NumOfFiles"), 1u);
    EXPECT_EQ(Count(batched, "NumOfDirs"), 999u);
  }  // the destructor writes the batch
  // The loop walks every kind from HISTORY_FILE to HISTORY_DEST_DIR as consecutive integers.
  // HistoryCountName gives the counter's value name, and HistoryEntryFormat gives a format for
  // entry names, expanded with wsprintfA into names such as "File2".
  for (int kind = HISTORY_FILE; kind <= HISTORY_DEST_DIR; ++kind) {
    SCOPED_TRACE(HistoryCountName(kind));
    // This is an ASSERT, so a count mismatch stops the kind before entries are compared one by
    // one.
    ASSERT_EQ(Count(batched, HistoryCountName(kind)), Count(single, HistoryCountName(kind)));
    for (DWORD i = 0; i < Count(single, HistoryCountName(kind)); ++i) {
      char name[32];
      wsprintfA(name, HistoryEntryFormat(kind), static_cast<int>(i));
      EXPECT_EQ(Entry(batched, name), Entry(single, name)) << name;
    }
  }
  EXPECT_EQ(Entry(batched, "File2"), "C:\\WINDOWS\\SYSWOW64\\X.DLL");
  EXPECT_EQ(Entry(batched, "Dir1"), "C:\\Out\\Sub\\");
  // A writer built for an empty key name refuses any entry.
  EXPECT_FALSE(CHistoryWriter("").Add("x", HISTORY_FILE));
}

// What waits is bounded: a full batch and an entry that waited its time are
// written at once, each after what another writer added meanwhile.
TEST(InstallHistoryTest, WriterWritesAFullBatchAndALateEntryAfterOtherWriters) {
  // This case checks the two triggers that flush a writer's queue: reaching kBatch entries, and an
  // entry older than kMaxWaitMs.
  TestKey history(HKEY_LOCAL_MACHINE);
  const std::string key = history.Path();
  CHistoryWriter writer(key);
  // Queue one entry fewer than a full batch. NumOfFiles stays absent (999) because nothing has
  // been written yet.
  for (size_t i = 0; i + 1 < CHistoryWriter::kBatch; ++i) ASSERT_TRUE(writer.Add("C:\\BATCH.TXT", HISTORY_FILE));
  EXPECT_EQ(Count(key, "NumOfFiles"), 999u);
  // The entry that fills the batch writes the whole queue at once. With a batch of n, the entries
  // become File0..File(n-1), and LAST.TXT, queued last, lands at File(n-1).
  ASSERT_TRUE(writer.Add("C:\\LAST.TXT", HISTORY_FILE));
  EXPECT_EQ(writer.Waiting(), 0u);
  const DWORD full = static_cast<DWORD>(CHistoryWriter::kBatch);
  EXPECT_EQ(Count(key, "NumOfFiles"), full);
  char last[32];
  wsprintfA(last, "File%d", static_cast<int>(full - 1));
  EXPECT_EQ(Entry(key, last), "C:\\LAST.TXT");

  // WAITED is queued first, and then OTHER is written straight away by RecordHistory, taking index
  // full. The writer's numbering is read when it writes, not when it queues.
  ASSERT_TRUE(writer.Add("C:\\WAITED.TXT", HISTORY_FILE));
  ASSERT_TRUE(RecordHistory("C:\\OTHER.TXT", HISTORY_FILE, key.c_str()));
  // Waiting 50 ms past kMaxWaitMs makes the next Add find the queued entry too old and write it
  // together with the new one.
  Sleep(CHistoryWriter::kMaxWaitMs + 50);
  ASSERT_TRUE(writer.Add("C:\\AFTER.TXT", HISTORY_FILE));
  EXPECT_EQ(writer.Waiting(), 0u);
  // Three more entries follow the batch. OTHER is at full, WAITED at full+1 and AFTER at full+2,
  // so the late entry comes after what the other writer added meanwhile.
  EXPECT_EQ(Count(key, "NumOfFiles"), full + 3);
  for (const auto& expected : {std::make_pair(full, "C:\\OTHER.TXT"), std::make_pair(full + 1, "C:\\WAITED.TXT"),
                               std::make_pair(full + 2, "C:\\AFTER.TXT")}) {
    char name[32];
    wsprintfA(name, "File%d", static_cast<int>(expected.first));
    EXPECT_EQ(Entry(key, name), expected.second) << name;
  }
}

// Source and target are nested as Installing\InstHistory and Installed\InstHistory under one test
// key, so the removal of the Installing parent can be checked.
TEST(InstallHistoryTest, MoveAppendsToTheTargetAndRemovesTheSource) {
  TestKey keys(HKEY_LOCAL_MACHINE);
  const std::string source = keys.Path("Installing\\InstHistory");
  const std::string target = keys.Path("Installed\\InstHistory");
  // The target already holds OLD as File0, so the two moved files append as File1 and File2
  // instead of replacing it.
  ASSERT_TRUE(RecordHistory("C:\\OLD.TXT", HISTORY_FILE, target.c_str()));
  ASSERT_TRUE(RecordHistory("C:\\ONE.TXT", HISTORY_FILE, source.c_str()));
  ASSERT_TRUE(RecordHistory("C:\\TWO.TXT", HISTORY_FILE, source.c_str()));
  ASSERT_TRUE(RecordHistory("C:\\Dest\\", HISTORY_DEST_DIR, source.c_str()));

  // Files are appended to the target's numbering, while the destination directory keeps its own
  // counter and becomes DestDir0. The whole Installing key goes, not only its InstHistory subkey.
  ASSERT_TRUE(MoveHistory(source.c_str(), target.c_str()));
  EXPECT_EQ(Count(target, "NumOfFiles"), 3u);
  EXPECT_EQ(Entry(target, "File1"), "C:\\ONE.TXT");
  EXPECT_EQ(Entry(target, "File2"), "C:\\TWO.TXT");
  EXPECT_EQ(Entry(target, "DestDir0"), "C:\\Dest\\");
  EXPECT_FALSE(keys.Exists("Installing"));
}

}  // namespace

namespace {

// Loads shell32 and looks up SHGetFolderPathA at run time. It returns an empty string when the
// function is missing or the call fails, which callers catch with their non-empty asserts.
std::string KnownFolder(int csidl) {
  char path[MAX_PATH] = {};
  HMODULE shell = LoadLibraryA("shell32.dll");
  using FolderPath = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPSTR);
  const auto folderPath =
      reinterpret_cast<FolderPath>(reinterpret_cast<void*>(GetProcAddress(shell, "SHGetFolderPathA")));
  if (folderPath == nullptr || FAILED(folderPath(nullptr, csidl | 0x4000, nullptr, 0, path))) path[0] = '\0';
  // The folder path is already copied into the local buffer, so the library can be released before
  // returning.
  FreeLibrary(shell);
  return path;
}

// Upper-cases the copy in place with the system's rules, so a result can be compared with paths
// the code under test upper-cases.
std::string Upper(std::string text) {
  CharUpperBuffA(&text[0], static_cast<DWORD>(text.size()));
  return text;
}

// ProtectedDirectoryReason returns an empty string for a folder that may be deleted and a
// non-empty reason otherwise. Each case states which it expects.
TEST(FileEngineTest, FoldersOfTheSystemAndItsUsersAreProtected) {
  char windows[MAX_PATH] = {};
  char system[MAX_PATH] = {};
  char temp[MAX_PATH] = {};
  // Windows, system and temp folders come from the API, and the profile and program folders from
  // environment variables. The cases use whatever paths this machine has.
  GetWindowsDirectoryA(windows, MAX_PATH);
  GetSystemDirectoryA(system, MAX_PATH);
  GetTempPathA(MAX_PATH, temp);
  char profile[MAX_PATH] = {};
  GetEnvironmentVariableA("USERPROFILE", profile, MAX_PATH);
  char programFiles[MAX_PATH] = {};
  GetEnvironmentVariableA("ProgramFiles", programFiles, MAX_PATH);
  const std::string desktop = KnownFolder(0x0010);    // CSIDL_DESKTOPDIRECTORY
  const std::string documents = KnownFolder(0x0005);  // CSIDL_PERSONAL
  // Both known folders must resolve, or their two cases would test an empty path instead.
  ASSERT_FALSE(desktop.empty());
  ASSERT_FALSE(documents.empty());
  TempDir dir;
  struct Case {
    std::string path;
    bool protectedFolder;
  };
  // Drive roots count with or without a backslash, even a drive that may not exist, as does a
  // share root. Folders below a protected one are not protected, which is why the TempDir under
  // the protected temp folder is allowed.
  const Case cases[] = {
      {"C:\\", true},
      {"c:", true},
      {"Z:\\", true},
      {"\\\\server\\share\\", true},
      {windows, true},
      {Upper(windows) + "\\", true},  // any case, with its backslash
      {system, true},
      {temp, true},
      {profile, true},
      {programFiles, true},
      {desktop, true},
      {documents, true},
      {std::string(windows) + "\\Halvorn", false},  // below them: not the folder itself
      {desktop + "\\Halvorn Setup", false},
      {dir.Path(), false},
      {"\\\\server\\share\\folder", false},
  };
  for (const Case& c : cases) {
    const std::string reason = ProtectedDirectoryReason(c.path.c_str());
    // On a mismatch the message shows the path and whatever reason came back.
    EXPECT_EQ(!reason.empty(), c.protectedFolder) << c.path << " : " << reason;
  }
}

// Deleting App with its contents also removes each parent left empty, and stops at the first
// parent that still holds something.
TEST(FileEngineTest, DeletingATreeTakesItsContentsAndEmptiedParentsOnly) {
  TempDir dir;
  dir.Write("keep.txt", "the test's own folder stays");
  const std::string app = dir.File("Prog\\Vendor\\App");
  ASSERT_TRUE(CreateDirectoryChain((app + "\\sub\\deeper").c_str()));
  ASSERT_TRUE(CreateDirectoryChain((app + "\\empty").c_str()));
  dir.Write("Prog\\Vendor\\App\\a.txt", "a");
  dir.Write("Prog\\Vendor\\App\\sub\\deeper\\b.txt", "b");
  const std::string readOnly = dir.Write("Prog\\Vendor\\App\\sub\\read-only.txt", "r");
  // A read-only file inside the tree must not stop the deletion.
  ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  dir.Write("Prog\\other.txt", "Prog is not empty afterwards");

  ASSERT_TRUE(DeleteDirectory(app.c_str(), true));
  EXPECT_FALSE(testing_support::FileExists(app));
  // Vendor held nothing but App, so it goes too. Prog still holds other.txt, so the climb stops
  // there.
  EXPECT_FALSE(testing_support::FileExists(dir.File("Prog\\Vendor")));  // emptied: gone too
  EXPECT_TRUE(testing_support::FileExists(dir.File("Prog\\other.txt")));  // not empty: stays

  // Once Prog is emptied as well, it goes; the test's folder holds a file and stays.
  ASSERT_TRUE(CreateDirectoryChain(dir.File("Prog\\Last").c_str()));
  // With other.txt gone, Prog holds only Last. Deleting Last, given with a trailing backslash,
  // leaves Prog empty so it is removed, and the climb stops at the test folder, which still holds
  // keep.txt.
  ASSERT_TRUE(DeleteFileNowOrAtRestart(dir.File("Prog\\other.txt").c_str()));
  ASSERT_TRUE(DeleteDirectory(dir.File("Prog\\Last\\").c_str(), true));
  EXPECT_FALSE(testing_support::FileExists(dir.File("Prog")));
  EXPECT_TRUE(testing_support::FileExists(dir.File("keep.txt")));

  // A file that is not there counts as deleted; a directory that is not there does not.
  EXPECT_TRUE(DeleteFileNowOrAtRestart(("\"" + dir.File("absent.txt") + "\" ").c_str()));
  EXPECT_FALSE(DeleteDirectory(dir.File("absent").c_str(), true));
  // An empty path is refused.
  EXPECT_FALSE(DeleteDirectory("", true));
}

// A known folder and a drive root are both refused, and the log names the reason for each.
TEST(FileEngineTest, AKnownFolderIsRefusedAndNothingInItIsDeleted) {
  // Only in the test run's own prefix, whose user folders are sealed folders
  // of the prefix (never links to a real home): the sealing leaves its mark.
  const std::string desktop = KnownFolder(0x0010);  // CSIDL_DESKTOPDIRECTORY
  // The test runs only when the marker file is present, so the canary is never written to a real
  // user's desktop.
  if (!testing_support::FileExists(desktop + "\\halvorn-sealed-prefix.txt"))
    GTEST_SKIP() << "not in a sealed test prefix: " << desktop;
  TempDir logs;
  const std::string canary = desktop + "\\canary.txt";
  HANDLE file = CreateFileA(canary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  {
    // The log sits in its own temp folder. Its text is read while the log object is still alive.
    CLog log("FileEngineTest", (logs.Path() + "\\").c_str());
    EXPECT_FALSE(DeleteDirectory((desktop + "\\").c_str(), true, &log));
    EXPECT_FALSE(DeleteDirectory("C:\\", true, &log));
    const std::string text = testing_support::ReadFileBytes(log.GetPath());
    // The message names the desktop path without the trailing backslash that was passed in.
    EXPECT_NE(text.find("Delete directory refused : " + desktop + " is a known folder of the shell"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Delete directory refused : C:\\ is a drive root"), std::string::npos) << text;
  }
  EXPECT_TRUE(testing_support::FileExists(canary));
  // The canary is removed by hand because the desktop is not a TempDir.
  DeleteFileA(canary.c_str());
}

// A directory link inside a tree is deleted as a link, and the directory it points to keeps its
// contents.
TEST(FileEngineTest, ALinkInATreeIsRemovedNotFollowed) {
  TempDir dir;
  const std::string outside = dir.File("outside");
  ASSERT_TRUE(CreateDirectoryA(outside.c_str(), nullptr));
  const std::string canary = dir.Write("outside\\canary.txt", "must survive");
  const std::string tree = dir.File("tree");
  ASSERT_TRUE(CreateDirectoryA(tree.c_str(), nullptr));
  dir.Write("tree\\own.txt", "goes");
  using CreateLink = BOOLEAN(WINAPI*)(LPCSTR, LPCSTR, DWORD);
  const auto createLink = reinterpret_cast<CreateLink>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "CreateSymbolicLinkA")));
  const std::string link = tree + "\\link";
  // A link is recognised by its reparse-point attribute, which is what distinguishes it from a
  // plain directory.
  auto isLink = [](const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  };
  // The test is skipped when links cannot be made or are not visible as reparse points. Without a
  // real link the canary would prove nothing.
  if (createLink == nullptr || !createLink(link.c_str(), outside.c_str(), 1 /* directory */) || !isLink(link))
    GTEST_SKIP() << "this system makes no directory links the program can see as such";
  // Deleting the tree removes its own file and the link entry, but nothing reached through the
  // link.
  ASSERT_TRUE(DeleteDirectory(tree.c_str(), true));
  EXPECT_FALSE(testing_support::FileExists(tree));
  EXPECT_TRUE(testing_support::FileExists(canary));

  // Asked to delete a link with its contents: the link goes, what it points to stays.
  const std::string holder = dir.File("holder");
  ASSERT_TRUE(CreateDirectoryA(holder.c_str(), nullptr));
  dir.Write("holder\\keep.txt", "holder stays");
  const std::string direct = holder + "\\link";
  ASSERT_TRUE(createLink(direct.c_str(), outside.c_str(), 1));
  ASSERT_TRUE(isLink(direct));
  // Here the link itself is the directory asked for. It disappears entirely, and
  // outside\canary.txt is untouched.
  ASSERT_TRUE(DeleteDirectory(direct.c_str(), true));
  EXPECT_EQ(GetFileAttributesA(direct.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(testing_support::FileExists(canary));
}

}  // namespace

namespace {

// The system's list of renames for the next start, as one text (its
// NUL-separated entries joined by '|').
std::string PendingRenames() {
  // Opens the Session Manager key for reading. If it cannot be opened, the result is an empty
  // text.
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return std::string();
  // A 64 KB buffer is used. A larger value makes the query fail, and the function then returns an
  // empty text.
  std::string text(64 * 1024, '\0');
  DWORD size = static_cast<DWORD>(text.size());
  DWORD type = 0;
  const LONG result = RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, &type,
                                       reinterpret_cast<BYTE*>(&text[0]), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return std::string();
  // The string is cut to the bytes actually returned. Its terminating NULs are kept and become
  // trailing '|' characters.
  text.resize(size);
  for (char& c : text)
    if (c == '\0') c = '|';
  return text;
}

// CopyFileOver replaces read-only targets, creates missing directories and records them, and
// treats a copy onto the same file as done.
TEST(FileEngineTest, CopyOverReadOnlyMissingAndIdenticalTargets) {
  TempDir dir;
  TestKey history(HKEY_LOCAL_MACHINE);
  const std::string source = dir.Write("source.txt", "new");

  // A read-only target is replaced and left with normal attributes.
  const std::string readOnly = dir.Write("read-only.txt", "old");
  ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  // The read-only attribute does not stop the copy, and it is gone afterwards.
  ASSERT_TRUE(CopyFileOver(source.c_str(), readOnly.c_str()));
  EXPECT_EQ(testing_support::ReadFileBytes(readOnly), "new");
  EXPECT_EQ(GetFileAttributesA(readOnly.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);

  // Into a missing chain: both directories and the file recorded.
  const std::string deep = dir.File("A\\B\\copy.txt");
  // With a history key, both missing directories are created and recorded parent first, followed
  // by the file. The file is compared case-insensitively because file entries may be upper-cased.
  ASSERT_TRUE(CopyFileOver(source.c_str(), deep.c_str(), history.Path().c_str()));
  EXPECT_EQ(testing_support::ReadFileBytes(deep), "new");
  EXPECT_EQ(Count(history.Path(), "NumOfDirs"), 2u);
  EXPECT_EQ(Entry(history.Path(), "Dir0"), dir.File("A\\"));
  EXPECT_EQ(Entry(history.Path(), "Dir1"), dir.File("A\\B\\"));
  EXPECT_EQ(Count(history.Path(), "NumOfFiles"), 1u);
  EXPECT_EQ(lstrcmpiA(Entry(history.Path(), "File0").c_str(), deep.c_str()), 0);

  // The same file in another case: nothing copied, nothing touched.
  FILETIME before = {};
  // The source's last-write time is taken before the copy. The 20 ms pause lets any rewrite show
  // up as a changed time.
  HANDLE file = CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  GetFileTime(file, nullptr, nullptr, &before);
  CloseHandle(file);
  Sleep(20);
  // The target is the source under another case, so it is the same file. The call returns true
  // without writing, and the time stays equal.
  EXPECT_TRUE(CopyFileOver(source.c_str(), Upper(source).c_str()));
  FILETIME after = {};
  file = CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  GetFileTime(file, nullptr, nullptr, &after);
  CloseHandle(file);
  EXPECT_EQ(CompareFileTime(&before, &after), 0);
  // An empty target is refused.
  EXPECT_FALSE(CopyFileOver(source.c_str(), ""));
}

// Whatever the source's attributes, the copy keeps none that would stop an
// uninstall or hide the file; over an existing target as well.
TEST(FileEngineTest, CopyOverLeavesNoReadOnlyHiddenOrSystemAttribute) {
  TempDir dir;
  // These three attributes are the ones the copy must not carry over.
  const DWORD kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  const struct {
    const char* name;
    DWORD attributes;
  } cases[] = {
      {"plain", FILE_ATTRIBUTE_NORMAL},
      {"read-only", FILE_ATTRIBUTE_READONLY},
      {"hidden", FILE_ATTRIBUTE_HIDDEN},
      {"system", FILE_ATTRIBUTE_SYSTEM},
      {"all", kept},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = dir.Write(std::string(c.name) + ".src", c.name);
    ASSERT_TRUE(SetFileAttributesA(source.c_str(), c.attributes));
    // Proves that the file system keeps them: else the case shows nothing.
    ASSERT_EQ(GetFileAttributesA(source.c_str()) & kept, c.attributes & kept);
    const std::string target = dir.File(std::string(c.name) + ".txt");
    // The first copy creates the target. The second writes over that now-existing target and must
    // still leave none of the three attributes.
    for (int copy = 0; copy < 2; ++copy) {
      ASSERT_TRUE(CopyFileOver(source.c_str(), target.c_str()));
      EXPECT_EQ(testing_support::ReadFileBytes(target), c.name);
      EXPECT_EQ(GetFileAttributesA(target.c_str()) & kept, 0u) << "copy " << copy;
    }
    // The source's attributes are reset so that TempDir can remove the file afterwards.
    SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// A target that cannot be opened for writing is queued for replacement at the next start, and the
// call still reports success.
TEST(FileEngineTest, TargetHeldOpenIsReplacedAtTheNextStart) {
  TempDir dir;
  const std::string source = dir.Write("new.dll", "the new version");
  const std::string target = dir.Write("busy.dll", "the old version");
  // Held open without any sharing, as a program that has it open would.
  HANDLE busy = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(busy, INVALID_HANDLE_VALUE);
  // This proves the target really is locked; otherwise CopyFileOver would simply overwrite it.
  ASSERT_FALSE(CopyFileA(source.c_str(), target.c_str(), FALSE));  // the system refuses a plain copy

  EXPECT_TRUE(CopyFileOver(source.c_str(), target.c_str()));  // never reported as a failure
  CloseHandle(busy);
  // The handle is closed before reading, and the old content remains until the system restarts.
  EXPECT_EQ(testing_support::ReadFileBytes(target), "the old version");  // until the next start
  // The new file waits beside the target, listed to take its place: the
  // list pairs a source with its target ("!" where it replaces one).
  const std::string renames = PendingRenames();
  std::vector<std::string> names;
  for (size_t pos = 0; pos <= renames.size();) {
    const size_t bar = renames.find('|', pos);
    std::string name = renames.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos);
    if (!name.empty() && name[0] == '!') name.erase(0, 1);
    if (name.compare(0, 4, "\\??\\") == 0) name.erase(0, 4);
    names.push_back(name);
    if (bar == std::string::npos) break;
    pos = bar + 1;
  }
  std::string waiting;
  // A name equal to the target, ignoring case, marks the name just before it as the waiting
  // source. Starting at 1 makes sure a predecessor exists, and if several match, the last one
  // wins.
  for (size_t i = 1; i < names.size(); ++i)
    if (lstrcmpiA(names[i].c_str(), target.c_str()) == 0) waiting = names[i - 1];
  ASSERT_FALSE(waiting.empty()) << renames;
  // The waiting source lies in the test folder, beside the target, and already holds the new
  // content.
  EXPECT_EQ(lstrcmpiA(waiting.substr(0, dir.Path().size()).c_str(), dir.Path().c_str()), 0) << waiting;
  EXPECT_EQ(testing_support::ReadFileBytes(waiting), "the new version") << renames;
}

TEST(FileEngineTest, CopyDirectoryWithAndWithoutSubdirectories) {
  TempDir dir;
  ASSERT_TRUE(CreateDirectoryChain(dir.File("from\\sub").c_str()));
  dir.Write("from\\one.txt", "1");
  dir.Write("from\\sub\\two.txt", "2");
  // With false, only the files at the top level are copied and sub is left out. With true,
  // subfolders are copied and the missing deep\copy chain is created.
  ASSERT_TRUE(CopyDirectory(dir.File("from").c_str(), dir.File("flat").c_str(), false));
  EXPECT_EQ(testing_support::ReadFileBytes(dir.File("flat\\one.txt")), "1");
  EXPECT_FALSE(testing_support::FileExists(dir.File("flat\\sub")));
  ASSERT_TRUE(CopyDirectory(dir.File("from").c_str(), dir.File("deep\\copy").c_str(), true));
  EXPECT_EQ(testing_support::ReadFileBytes(dir.File("deep\\copy\\sub\\two.txt")), "2");
}

}  // namespace

namespace {

// Each numbered subkey of the list gives Src, Dest, Description, CopySubDir and Delete. CopyAll
// copies them all, skips missing sources, and records only entries whose Delete is set.
TEST(CopyFileTest, CopyListFromTheRegistrySkipsMissingSourcesAndRecordsWhatItIsAsked) {
  TempDir dir;
  TempDir logs;
  TestKey list(HKEY_LOCAL_MACHINE);
  TestKey history(HKEY_LOCAL_MACHINE);
  const std::string file = dir.Write("driver.inf", "inf");
  ASSERT_TRUE(CreateDirectoryChain(dir.File("tools\\sub").c_str()));
  dir.Write("tools\\tool.exe", "tool");
  dir.Write("tools\\sub\\help.txt", "help");
  struct ListEntry {
    const char* name;
    std::string source;
    std::string target;
    DWORD subdirectories;
    DWORD record;
  };
  // Entry 2 names a source that does not exist. It is skipped without failing the whole list.
  const ListEntry entries[] = {
      {"1", file, dir.File("out\\driver.inf"), 0, 1},
      {"2", dir.File("absent.dll"), dir.File("out\\absent.dll"), 0, 1},  // skipped
      {"3", dir.File("tools"), dir.File("out\\tools"), 1, 0},
  };
  for (const ListEntry& e : entries) {
    const std::string key = list.Path(e.name);
    ASSERT_EQ(CRegistry::SetValue(key.c_str(), "Src", e.source.c_str()), ERROR_SUCCESS);
    ASSERT_EQ(CRegistry::SetValue(key.c_str(), "Dest", e.target.c_str()), ERROR_SUCCESS);
    ASSERT_EQ(CRegistry::SetValue(key.c_str(), "Description", "Copying"), ERROR_SUCCESS);
    ASSERT_EQ(CRegistry::SetValue(key.c_str(), "CopySubDir", e.subdirectories), ERROR_SUCCESS);
    ASSERT_EQ(CRegistry::SetValue(key.c_str(), "Delete", e.record), ERROR_SUCCESS);
  }
  CLog log("CopyFileTest", (logs.Path() + "\\").c_str());
  CCopyFile copies(history.Path(), &log);
  // CopyAll succeeds despite the missing source. There is one record per copied file: driver.inf
  // plus the two files of the tools directory. The skipped entry gets none.
  ASSERT_TRUE(copies.CopyAll(list.Path().c_str()));
  ASSERT_EQ(copies.Records().size(), 3u);  // the file, and the directory's two files
  EXPECT_EQ(testing_support::ReadFileBytes(dir.File("out\\driver.inf")), "inf");
  EXPECT_EQ(testing_support::ReadFileBytes(dir.File("out\\tools\\tool.exe")), "tool");
  EXPECT_EQ(testing_support::ReadFileBytes(dir.File("out\\tools\\sub\\help.txt")), "help");
  EXPECT_FALSE(testing_support::FileExists(dir.File("out\\absent.dll")));
  // Only the entry with Delete set is in the history: its file and the folder made for it.
  EXPECT_EQ(Count(history.Path(), "NumOfFiles"), 1u);
  EXPECT_EQ(lstrcmpiA(Entry(history.Path(), "File0").c_str(), dir.File("out\\driver.inf").c_str()), 0);
  EXPECT_EQ(Entry(history.Path(), "Dir0"), dir.File("out\\"));

  // DeleteItem takes an index into the records. Index 0 deletes driver.inf, and index 3 is past
  // the three records, so it is refused.
  EXPECT_TRUE(copies.DeleteItem(0));
  EXPECT_FALSE(testing_support::FileExists(dir.File("out\\driver.inf")));
  EXPECT_FALSE(copies.DeleteItem(3));

  CCopyFile none(history.Path(), &log);
  // A list key that does not exist makes CopyAll fail and write this text to the log.
  EXPECT_FALSE(none.CopyAll(list.Path("Absent").c_str()));
  EXPECT_NE(testing_support::ReadFileBytes(log.GetPath()).find("Copy file Initial fail!!"), std::string::npos);
}

// The list records in batches; a failure midway, a flush (the copy page's
// cancel) and the list's end each leave the history complete.
TEST(CopyFileTest, HistoryHoldsEveryCopiedFileAfterAFailureACancelAndTheEnd) {
  // A CCopyFile built from the key alone, without a log. Items are added with recording on and
  // copied one at a time.
  TempDir dir;
  TestKey history(HKEY_LOCAL_MACHINE);
  const std::string key = history.Path();
  std::vector<std::string> targets;
  {
    CCopyFile list(key);
    for (const char* name : {"one", "two", "absent", "three", "four"}) {
      const std::string source =
          std::string(name) == "absent" ? dir.File("absent.txt") : dir.Write(std::string(name) + ".txt", name);
      targets.push_back(dir.File(std::string("out\\") + name + ".txt"));
      // The fourth argument turns recording on for the item. The absent source is still added and
      // only fails when copied.
      ASSERT_TRUE(list.Add(source.c_str(), targets.back().c_str(), "", true));
    }
    ASSERT_TRUE(list.CopyItem(0));
    ASSERT_TRUE(list.CopyItem(1));
    // Item 2 has no source, so the copy fails. Before and after that failure, the history already
    // lists the two files copied and out\.
    EXPECT_FALSE(list.CopyItem(2));
    // The run may end after a failure: what was copied is already recorded.
    EXPECT_EQ(Count(key, "NumOfFiles"), 2u);
    EXPECT_EQ(Count(key, "NumOfDirs"), 1u);
    EXPECT_EQ(Entry(key, "Dir0"), dir.File("out\\"));
    ASSERT_TRUE(list.CopyItem(3));
    ASSERT_TRUE(list.FlushHistory());
    EXPECT_EQ(Count(key, "NumOfFiles"), 3u);
    ASSERT_TRUE(list.CopyItem(4));
  }
  ASSERT_EQ(Count(key, "NumOfFiles"), 4u);
  // Recorded indices skip 2, the failed item, so File2 is target 3 and File3 is target 4.
  const size_t recorded[] = {0, 1, 3, 4};
  for (DWORD i = 0; i < 4; ++i) {
    char name[32];
    wsprintfA(name, "File%d", static_cast<int>(i));
    EXPECT_EQ(lstrcmpiA(Entry(key, name).c_str(), targets[recorded[i]].c_str()), 0) << name;
  }
}

}  // namespace

namespace {

TEST(InstallHistoryTest, UninstallRemovesEveryKindLastEntryFirst) {
  TempDir dir;
  TempDir logs;
  TestKey history(HKEY_LOCAL_MACHINE);
  TestKey user(HKEY_CURRENT_USER);
  TestKey machine(HKEY_LOCAL_MACHINE);
  // Each entry is recorded through RecordHistory and asserted as it goes.
  auto record = [&](const std::string& text, int kind) { ASSERT_TRUE(RecordHistory(text.c_str(), kind, history.Path().c_str())); };

  // Values: root, key, name; a text without two backslashes or with an unknown root is skipped.
  ASSERT_EQ(CRegistry::SetValue(user.Path("App").c_str(), "Name", "x", HKEY_CURRENT_USER), ERROR_SUCCESS);
  ASSERT_EQ(CRegistry::SetValue(user.Path("App").c_str(), "Kept", "y", HKEY_CURRENT_USER), ERROR_SUCCESS);
  // A value entry reads root, key, name. Name is deleted. The unknown root and the text without
  // backslashes are both skipped, so Kept survives.
  record("HKEY_CURRENT_USER\\" + user.Path("App") + "\\Name", HISTORY_VALUE);
  record("HKEY_NOWHERE\\" + user.Path("App") + "\\Kept", HISTORY_VALUE);
  record("Kept", HISTORY_VALUE);
  // Keys: deleted alone; one with a subkey stays.
  ASSERT_EQ(CRegistry::SetValue(machine.Path("Leaf").c_str(), "v", "1"), ERROR_SUCCESS);
  ASSERT_EQ(CRegistry::SetValue(machine.Path("Parent\\Child").c_str(), "v", "1"), ERROR_SUCCESS);
  // Leaf has no subkeys and is deleted. Parent still has Child and is left in place.
  record("HKEY_LOCAL_MACHINE\\" + machine.Path("Leaf"), HISTORY_KEY);
  record("HKEY_LOCAL_MACHINE\\" + machine.Path("Parent"), HISTORY_KEY);
  // Files, the sample's printer INF among them, copied into the system first.
  const std::string file = dir.Write("monitor.dll", "dll");
  record(file, HISTORY_FILE);
  char installedInf[MAX_PATH] = {};
  const std::string sampleInf = std::string(HALVORN_SAMPLE_DIR) + "\\data\\Driver\\hvll420.inf";
  // SetupCopyOEMInfA copies the sample INF into the system's INF folder and returns the installed
  // path. When the copy fails, the INF checks below are left out.
  const bool infCopied = SetupCopyOEMInfA(sampleInf.c_str(), nullptr, SPOST_NONE, 0, installedInf, MAX_PATH, nullptr, nullptr);
  if (infCopied) record(installedInf, HISTORY_FILE);
  // A destination with contents; created directories, parent recorded first.
  ASSERT_TRUE(CreateDirectoryChain(dir.File("Dest\\Sub").c_str()));
  dir.Write("Dest\\Sub\\readme.txt", "r");
  // A destination directory recorded as such is removed along with its contents, including Sub and
  // readme.txt.
  record(dir.File("Dest"), HISTORY_DEST_DIR);
  ASSERT_TRUE(CreateDirectoryChain(dir.File("Made\\Inner").c_str()));
  record(dir.File("Made\\"), HISTORY_DIR);
  // Made and Inner are recorded parent first and removed last first. Inner goes before Made, which
  // is empty by then.
  record(dir.File("Made\\Inner\\"), HISTORY_DIR);
  ASSERT_TRUE(CreateDirectoryChain(dir.File("Full").c_str()));
  dir.Write("Full\\user.txt", "the user's");
  // Full holds a file the history does not list, so it stays.
  record(dir.File("Full\\"), HISTORY_DIR);
  // A shortcut in a group of its own.
  ASSERT_TRUE(CreateDirectoryChain(dir.File("Menu\\Group").c_str()));
  dir.Write("Menu\\other.lnk", "stays");
  // The shortcut is deleted. Group is left empty and goes too, while Menu still holds other.lnk
  // and stays.
  record(dir.Write("Menu\\Group\\Setup.lnk", "link"), HISTORY_SHORTCUT);

  CLog log("InstallHistoryTest", (logs.Path() + "\\").c_str());
  CInstallHistory uninstaller(&log);
  uninstaller.Uninstall(history.Path().c_str());

  char text[CRegistry::kMaxString];
  EXPECT_NE(CRegistry::GetValue(user.Path("App").c_str(), "Name", text, HKEY_CURRENT_USER), ERROR_SUCCESS);
  EXPECT_EQ(CRegistry::GetValue(user.Path("App").c_str(), "Kept", text, HKEY_CURRENT_USER), ERROR_SUCCESS);
  EXPECT_FALSE(machine.Exists("Leaf"));
  EXPECT_TRUE(machine.Exists("Parent\\Child"));
  EXPECT_FALSE(testing_support::FileExists(file));
  if (infCopied) {
    // An INF in the system's INF folder goes through the INF uninstall and is logged. The log text
    // is compared upper-cased because recorded file paths may be upper-cased.
    EXPECT_TRUE(uninstaller.HasInfUninstall());
    EXPECT_FALSE(testing_support::FileExists(installedInf));
    // As recorded: a file's path is kept upper-cased on 64-bit systems.
    EXPECT_NE(Upper(testing_support::ReadFileBytes(log.GetPath())).find(Upper(installedInf) + " FILE UNINSTALLED"),
              std::string::npos);
  }
  EXPECT_FALSE(testing_support::FileExists(dir.File("Dest")));
  EXPECT_FALSE(testing_support::FileExists(dir.File("Made")));  // Inner first, then Made, empty by then
  EXPECT_TRUE(testing_support::FileExists(dir.File("Full\\user.txt")));  // not empty: stays
  EXPECT_FALSE(testing_support::FileExists(dir.File("Menu\\Group")));
  EXPECT_TRUE(testing_support::FileExists(dir.File("Menu\\other.lnk")));
  // Uninstall leaves the history key in place.
  EXPECT_TRUE(history.Exists());  // the caller deletes the history itself
}

// Clean up takes away what the run recorded and the record itself, so that a
// later uninstall of the same history cannot remove a file made again since.
TEST(FileEngineTest, CleanUpRemovesTheRunsWorkAndItsHistory) {
  // CleanUp removes what the history lists and then the history key itself.
  TempDir dir;
  TestKey installing(HKEY_LOCAL_MACHINE);
  const std::string history = installing.Path("InstHistory");
  // Made and Deeper are created with the history key, so both are recorded before the file inside
  // them.
  ASSERT_TRUE(CreateDirectoryChain(dir.File("Made\\Deeper").c_str(), history.c_str()));
  const std::string file = dir.Write("Made\\Deeper\\driver.dll", "dll");
  ASSERT_TRUE(RecordHistory(file.c_str(), HISTORY_FILE, history.c_str()));
  const std::string untouched = dir.Write("user.txt", "the user's");

  // The file and both directories go, the unrecorded user.txt stays, and the InstHistory key is
  // deleted.
  EXPECT_TRUE(CleanUp(history.c_str()));
  EXPECT_FALSE(testing_support::FileExists(file));
  EXPECT_FALSE(testing_support::FileExists(dir.File("Made")));
  EXPECT_TRUE(testing_support::FileExists(untouched));
  EXPECT_FALSE(installing.Exists("InstHistory"));

  // Made again after the clean-up: a second one has nothing listed to remove.
  ASSERT_TRUE(CreateDirectoryChain(dir.File("Made").c_str()));
  dir.Write("Made\\driver.dll", "new");
  // The history no longer exists, so the second call returns true and removes nothing, leaving the
  // new driver.dll. An empty or null key is refused.
  EXPECT_TRUE(CleanUp(history.c_str()));
  EXPECT_TRUE(testing_support::FileExists(dir.File("Made\\driver.dll")));
  EXPECT_FALSE(CleanUp(""));
  EXPECT_FALSE(CleanUp(nullptr));
}

// The system's INF uninstall goes by name: a driver INF copied into the
// product's folder is deleted as a plain file, and the INF directory's file
// of the same name stays.
TEST(InstallHistoryTest, AnInfOutsideTheInfDirectoryIsAPlainFile) {
  TempDir dir;
  TempDir logs;
  TestKey history(HKEY_LOCAL_MACHINE);
  char systemInf[MAX_PATH] = {};
  const std::string sampleInf = std::string(HALVORN_SAMPLE_DIR) + "\\data\\Driver\\hvll420.inf";
  // The system INF copy's name is taken from the returned path. A file of that same name is then
  // written in the temp folder and recorded as the product's copy.
  ASSERT_TRUE(SetupCopyOEMInfA(sampleInf.c_str(), nullptr, SPOST_NONE, 0, systemInf, MAX_PATH, nullptr, nullptr));
  const std::string name = std::string(systemInf).substr(std::string(systemInf).find_last_of('\\') + 1);
  const std::string product = dir.Write(name, "the product's copy");
  ASSERT_TRUE(RecordHistory(product.c_str(), HISTORY_FILE, history.Path().c_str()));

  CLog log("InstallHistoryTest", (logs.Path() + "\\").c_str());
  // Only the recorded product file is deleted. The system's copy stays, and the log has no "file
  // uninstalled" text.
  CInstallHistory(&log).Uninstall(history.Path().c_str());
  EXPECT_FALSE(testing_support::FileExists(product));
  EXPECT_TRUE(testing_support::FileExists(systemInf));
  EXPECT_EQ(testing_support::ReadFileBytes(log.GetPath()).find("file uninstalled"), std::string::npos);
  EXPECT_TRUE(SetupUninstallOEMInfA(name.c_str(), SUOI_FORCEDELETE, nullptr));
}

}  // namespace
