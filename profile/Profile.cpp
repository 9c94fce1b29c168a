// Text core of CProfile: parsing, lookups and token expansion. Nothing here
// calls Windows; file access lives in ProfileWin32.cpp (ProfileHost.cpp for
// the host build).
#include "profile/Profile.h"

#include "profile/Mbcs.h"
#include "profile/TextUtil.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

constexpr size_t kMaxLine = 4095;
// The text without comments goes to parsing in pieces of about this size,
// which stay in the processor's cache between being written and read.
constexpr size_t kPiece = 32 * 1024;
// A value may contain tokens itself; these bounds stop a token whose value
// refers to itself from expanding forever.
constexpr size_t kMaxExpansions = 256;        // distinct tokens
constexpr size_t kMaxExpandedPlaces = 16384;  // places, however many tokens
constexpr size_t kMaxExpandedText = 256 * 1024;
constexpr size_t kMaxRememberedTokens = 65536;
// Work area of GetAllKey entries.
constexpr DWORD kEntryWorkArea = 32 * 1024;

// The token text[open..close] upper-cased into token, whose storage is
// reused from call to call.
void UpperToken(const std::string& text, size_t open, size_t close, std::string& token) {
  token.assign(text, open, close - open + 1);
  mbcs::MakeUpper(token);
}

// A token is the text from one '%' to the next, both included, so the
// places a token can stand in a text are its pairs of neighbouring '%':
// these, upper-cased.
std::vector<std::string> PairTokens(const std::string& text) {
  std::vector<std::string> tokens;
  size_t open = text.find('%');
  while (open != std::string::npos) {
    const size_t close = text.find('%', open + 1);
    if (close == std::string::npos) break;
    tokens.emplace_back();
    UpperToken(text, open, close, tokens.back());
    open = close;
  }
  return tokens;
}

// Lines of data[0..size) that begin with '[': about the sections of the
// text, to size the index by. At most one per four bytes, which even a text
// of nothing but headers needs ("[a]" and a line break).
size_t CountHeaders(const char* data, size_t size) {
  size_t count = 0;
  const char* end = data + size;
  for (const char* at = data; at < end; ++at) {
    at = static_cast<const char*>(std::memchr(at, '[', static_cast<size_t>(end - at)));
    if (at == nullptr) break;
    if (at == data || at[-1] == '\n' || at[-1] == '\r') ++count;
  }
  return std::min(count, size / 4);
}

// The next line of data at pos, where ReadOneLine finds it: data[*start..)
// of *length bytes, trimmed and cut; *fullLength before the cut. False at
// the end.
bool NextLine(const std::string& data, size_t& pos, size_t* start, size_t* length, size_t* fullLength) {
  if (pos >= data.size()) return false;
  const char* text = data.data();
  const void* found = std::memchr(text + pos, '\n', data.size() - pos);
  size_t end = found != nullptr ? static_cast<size_t>(static_cast<const char*>(found) - text) : data.size();
  const size_t next = found != nullptr ? end + 1 : data.size();
  if (end > pos && text[end - 1] == '\r') --end;
  size_t cut = end - pos;
  *fullLength = cut;
  // A line over the limit is cut to it, as values are; then trimmed.
  if (cut > kMaxLine) cut = mbcs::CutLength(text + pos, cut, kMaxLine);
  size_t first = 0;
  const size_t kept = TrimmedBounds(text + pos, cut, " \t", &first);
  *start = pos + first;
  *length = kept - first;
  pos = next;
  return true;
}

}  // namespace

// A section goes into the list, with its first lines, only once the next
// header is read: meanwhile the index place of that header's name is fetched
// (PrefetchSection), so that in a file whose index is far larger than the
// processor's cache each header does not wait for memory. The list sees the
// same calls in the same order as if every line went in as it is read. Past
// kHeldLines lines, or at the end of a piece, a section is added and its
// further lines go in at once.
class CProfile::Parser final : public CProfile::TextSink {
 public:
  Parser(CProfile& profile, CSectionList& list, const SourceLines* sourceLines)
      : m_profile(profile), m_list(list), m_sourceLines(sourceLines), m_notedUpTo(profile.m_findings.size()) {
    m_lines.reserve(kHeldLines);
  }

  // Parses whole lines of the text.
  void Take(const std::string& data) override {
    size_t pos = 0;
    size_t start = 0;
    size_t length = 0;
    size_t fullLength = 0;
    while (NextLine(data, pos, &start, &length, &fullLength)) {
      const size_t number = m_sourceLines != nullptr ? m_sourceLines->At(m_index, m_cursor) : m_index + 1;
      ++m_index;
      if (fullLength > kMaxLine)
        m_profile.Note(
            number, "a line of " + std::to_string(fullLength) + " characters was cut to " + std::to_string(kMaxLine));
      const char* text = data.data() + start;
      if (length >= 2 && text[0] == '[' && text[length - 1] == ']') {
        if (!m_anySection && m_orphanLine != 0)
          m_profile.Note(m_orphanLine, "text before the first section header is ignored");
        m_list.PrefetchSection(text, length);
        AddHeld(data);
        m_header.assign(text, length);
        m_held = true;
        m_current = nullptr;
        m_anySection = true;
      } else if (length == 0) {
        continue;
      } else if (m_held) {
        m_lines.emplace_back(start, length);
        if (m_lines.size() == kHeldLines) AddHeld(data);
      } else if (m_anySection) {
        m_list.AppendLine(m_current, text, length);  // nothing when the header was refused
      } else if (m_orphanLine == 0) {
        m_orphanLine = number;
      }
    }
    // The held lines lie in this piece.
    AddHeld(data);
    m_notedUpTo = m_profile.m_findings.size();
  }

  // After the last piece.
  void End() {
    if (!m_anySection && m_orphanLine != 0) m_profile.Note(0, "has no section header: nothing in it is used");
  }

  // The end of the findings made so far by Take.
  size_t NotedUpTo() const { return m_notedUpTo; }

 private:
  static constexpr size_t kHeldLines = 32;

  void AddHeld(const std::string& data) {
    if (!m_held) return;
    m_held = false;
    m_current = m_list.AddSection(m_header.c_str());
    for (const auto& line : m_lines) m_list.AppendLine(m_current, data.data() + line.first, line.second);
    m_lines.clear();
  }

  CProfile& m_profile;
  CSectionList& m_list;
  const SourceLines* m_sourceLines;
  size_t m_notedUpTo;
  bool m_held = false;                             // a header read, its section not added yet
  std::string m_header;                            // that header
  std::vector<std::pair<size_t, size_t>> m_lines;  // and its lines, as (start, length) in the piece
  SECTION_LIST* m_current = nullptr;               // the section added last (null when refused)
  size_t m_index = 0;                              // lines read
  size_t m_cursor = 0;                             // of m_sourceLines
  size_t m_orphanLine = 0;                         // the first line before any header
  bool m_anySection = false;
};

CProfile::CProfile(const char* file, const char* stringFile) { Create(file, stringFile); }

void CProfile::Clear() {
  m_primary.ClearAll();
  m_secondary.reset();
  ForgetTokens();
  m_loaded = false;
  m_stringsLoaded = false;
  m_findings.clear();
}

void CProfile::Note(size_t line, const std::string& what, DWORD error) {
  try {
    m_findings.push_back({m_reading, line, error, what});
  } catch (const std::bad_alloc&) {
    // Out of memory: the finding is lost, the reading goes on.
  }
}

namespace {

bool IsBlank(const char* text) { return text == nullptr || *text == '\0'; }

}  // namespace

DWORD CProfile::Create(const char* file, const char* stringFile, BOOL /*flag*/) {
  Clear();
  // Every file that cannot be read is a finding, once: with what the
  // reading itself found, or with the error alone.
  auto load = [this](const char* path, CSectionList& list) {
    m_reading = path;
    const size_t before = m_findings.size();
    const DWORD error = LoadFile(path, list);
    if (error != ERROR_SUCCESS) {
      list.ClearAll();
      bool said = false;
      for (size_t i = before; i < m_findings.size(); ++i) said = said || m_findings[i].error != ERROR_SUCCESS;
      if (!said) Note(0, "cannot be read", error);
    }
    return error;
  };
  if (IsBlank(file)) {
    m_loadError = ERROR_INVALID_PARAMETER;
    return ERROR_SUCCESS;
  }
  m_loadError = load(file, m_primary);
  if (m_loadError != ERROR_SUCCESS) return ERROR_SUCCESS;
  m_loaded = true;
  m_path = FullPath(file);
  if (IsBlank(stringFile)) return ERROR_SUCCESS;
  std::shared_ptr<CSectionList> strings;
  try {
    strings = std::make_shared<CSectionList>();
  } catch (const std::bad_alloc&) {
    m_reading = stringFile;
    Note(0, "cannot be read", ERROR_OUTOFMEMORY);
    return ERROR_SUCCESS;
  }
  if (load(stringFile, *strings) == ERROR_SUCCESS) {
    m_secondary = std::move(strings);
    m_stringsLoaded = true;
  }
  return ERROR_SUCCESS;
}

DWORD CProfile::CreateSharingStrings(const char* file, const CProfile& other) {
  Create(file, nullptr);
  if (m_loaded && other.m_stringsLoaded) {
    m_secondary = other.m_secondary;
    m_stringsLoaded = true;
    ForgetTokens();  // token values now come from the shared list first
  }
  return ERROR_SUCCESS;
}

const CSectionList& CProfile::Secondary() const {
  static const CSectionList none;
  return m_secondary ? *m_secondary : none;
}

DWORD CProfile::Reload(const char* file, const char* stringFile) {
  // Exactly what the caller names: no file leaves the profile empty, no
  // string file loads none. (The names may be this profile's own.)
  const std::string path = file != nullptr ? std::string(file) : std::string();
  const std::string strings = stringFile != nullptr ? std::string(stringFile) : std::string();
  return Create(path.c_str(), strings.empty() ? nullptr : strings.c_str());
}

DWORD CProfile::LoadText(const char* data, size_t size, CSectionList& list) {
  ForgetTokens();  // the string tokens may change with the text
  try {
    std::string converted;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    const bool bomLittle = size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
    const bool bomBig = size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
    // Without a mark, a first character of plain ASCII tells UTF-16 by its zero byte.
    const bool bareLittle = size >= 4 && bytes[0] != 0 && bytes[1] == 0 && bytes[2] != 0 && bytes[3] == 0;
    const bool bareBig = size >= 4 && bytes[0] == 0 && bytes[1] != 0 && bytes[2] == 0 && bytes[3] != 0;
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
      data += 3;
      size -= 3;
      Note(1, "UTF-8 byte-order mark skipped");
    } else if (bomLittle || bomBig || bareLittle || bareBig) {
      const bool big = bomBig || bareBig;
      const size_t skip = (bomLittle || bomBig) ? 2 : 0;
      std::u16string wide((size - skip) / 2, u'\0');
      for (size_t i = 0; i < wide.size(); ++i) {
        const unsigned char first = bytes[skip + 2 * i];
        const unsigned char second = bytes[skip + 2 * i + 1];
        wide[i] = static_cast<char16_t>(big ? (first << 8) | second : (second << 8) | first);
      }
      bool lossy = false;
      if (!WideToAnsi(wide.data(), wide.size(), converted, lossy)) {
        Note(0, "is UTF-16 text that could not be converted", ERROR_INVALID_DATA);
        return ERROR_INVALID_DATA;
      }
      Note(1, lossy ? "UTF-16 text read in the system's code page; characters it lacks became '?'"
                    : "UTF-16 text read in the system's code page");
      data = converted.data();
      size = converted.size();
    }
    // Room in the index for the sections the text seems to hold; it grows
    // as needed all the same.
    list.ReserveSections(CountHeaders(data, size));
    // The text is parsed piece by piece as comments are removed; the last
    // line needs no break of its own: the reading ends it.
    std::string clean;
    SourceLines sourceLines;
    Parser parser(*this, list, &sourceLines);
    const size_t noted = m_findings.size();
    const DWORD result = ProcessData(data, size, clean, &sourceLines, &parser);
    if (result != ERROR_SUCCESS) {
      list.ClearAll();
      return result;
    }
    // What removing comments found came after the findings of the pieces
    // parsed meanwhile; it is told first, as it was found first in the file.
    std::rotate(m_findings.begin() + static_cast<std::ptrdiff_t>(noted),
                m_findings.begin() + static_cast<std::ptrdiff_t>(parser.NotedUpTo()), m_findings.end());
    parser.Take(clean);
    parser.End();
    return ERROR_SUCCESS;
  } catch (const std::exception&) {
    // Out of memory (or a length the library refuses): nothing half read.
    list.ClearAll();
    Note(0, "is too large for the memory there is", ERROR_OUTOFMEMORY);
    return ERROR_OUTOFMEMORY;
  }
}

void CProfile::SourceLines::Add(size_t number) {
  if (m_jumps.empty() || m_jumps.back().second + (m_count - m_jumps.back().first) != number)
    m_jumps.emplace_back(m_count, number);
  ++m_count;
}

size_t CProfile::SourceLines::At(size_t index, size_t& cursor) const {
  if (index >= m_count || m_jumps.empty()) return index + 1;
  if (cursor >= m_jumps.size() || m_jumps[cursor].first > index) cursor = 0;
  while (cursor + 1 < m_jumps.size() && m_jumps[cursor + 1].first <= index) ++cursor;
  return m_jumps[cursor].second + (index - m_jumps[cursor].first);
}

DWORD CProfile::ProcessData(const char* data, size_t size, std::string& out, SourceLines* sourceLines, TextSink* sink) {
  out.clear();
  out.reserve(sink != nullptr ? std::min(size + 2, kPiece + kPiece / 8) : size + size / 8 + 2);
  if (sourceLines != nullptr) *sourceLines = SourceLines();
  bool inQuotes = false;
  bool atLineStart = true;  // nothing but blanks on the current line yet
  size_t line = 1;          // the file's line of data[i]
  bool lineOpen = false;    // the current line of out has text
  size_t openedAt = 1;      // the file's line where it began
  size_t nuls = 0;
  size_t firstNulLine = 0;
  size_t i = 0;
  auto isBreak = [&](size_t at) { return at < size && (data[at] == '\r' || data[at] == '\n'); };
  // Skips one line break (CR LF, CR or LF) at `at`, counting it.
  auto skipBreak = [&](size_t& at) {
    if (!isBreak(at)) return false;
    if (data[at] == '\r' && at + 1 < size && data[at + 1] == '\n') ++at;
    ++at;
    ++line;
    return true;
  };
  auto endLine = [&] {
    out += "\r\n";
    if (sourceLines != nullptr) sourceLines->Add(lineOpen ? openedAt : line);
    lineOpen = false;
    if (sink != nullptr && out.size() >= kPiece) {
      sink->Take(out);
      out.clear();
    }
  };
  auto text = [&] {
    if (!lineOpen) openedAt = line;
    lineOpen = true;
  };

  while (i < size) {
    const char c = data[i];
    if (c == '\0') {
      // Binary data: the byte is dropped, the reading goes on.
      if (nuls++ == 0) firstNulLine = line;
      ++i;
      continue;
    }
    if (!inQuotes && c == '/' && i + 1 < size && data[i + 1] == '/') {
      while (i < size && !isBreak(i)) ++i;
      // A comment after text ends that line; a comment line vanishes whole.
      if (!atLineStart) endLine();
      while (skipBreak(i)) {
      }
      atLineStart = true;
      continue;
    }
    if (!inQuotes && c == '/' && i + 1 < size && data[i + 1] == '*') {
      const size_t openedLine = line;
      size_t j = i + 2;
      bool closed = false;
      while (j < size) {
        if (data[j] == '*' && j + 1 < size && data[j + 1] == '/') {
          closed = true;
          break;
        }
        if (!skipBreak(j)) ++j;
      }
      if (!closed) {
        // The rest of the file is comment, as it always was; now it is said.
        Note(openedLine, "a comment opened with /* is never closed: the rest of the file is ignored");
        break;
      }
      i = j + 2;
      continue;
    }
    if (c == '\r' || c == '\n') {
      endLine();
      while (skipBreak(i)) {
      }
      atLineStart = true;
      continue;
    }
    if (mbcs::IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < size && !isBreak(i + 1) && data[i + 1] != '\0') {
      text();
      out.append(data + i, 2);
      i += 2;
      atLineStart = false;
      continue;
    }
    if (c == '"') inQuotes = !inQuotes;
    if (c != ' ' && c != '\t') {
      atLineStart = false;
      text();
    }
    // Ordinary bytes up to the next one that means something go over as a
    // run (in a code page without double-byte characters).
    size_t run = i + 1;
    if (!mbcs::HasLeadBytes()) {
      while (run < size) {
        const char d = data[run];
        if (d == '/' || d == '\r' || d == '\n' || d == '"' || d == '\0') break;
        if (d != ' ' && d != '\t' && atLineStart) {
          atLineStart = false;
          text();
        }
        ++run;
      }
    }
    out.append(data + i, run - i);
    i = run;
  }
  // A last line without its break.
  if (sourceLines != nullptr && !out.empty() && out.back() != '\n') sourceLines->Add(lineOpen ? openedAt : line);
  if (nuls > 0)
    Note(firstNulLine, std::to_string(nuls) + (nuls == 1 ? " NUL byte" : " NUL bytes") +
                           " ignored: the file holds binary data");
  return ERROR_SUCCESS;
}

DWORD CProfile::ReadOneLine(const std::string& data, size_t& pos, std::string& line, size_t* fullLength) {
  size_t start = 0;
  size_t length = 0;
  size_t full = 0;
  if (!NextLine(data, pos, &start, &length, &full)) return ERROR_NO_MORE_ITEMS;
  if (fullLength != nullptr) *fullLength = full;
  line.assign(data, start, length);
  return ERROR_SUCCESS;
}

bool CProfile::IsSection(const std::string& line) {
  return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

DWORD CProfile::Parsing(const std::string& data, CSectionList& list, const SourceLines* sourceLines) {
  Parser parser(*this, list, sourceLines);
  parser.Take(data);
  parser.End();
  return ERROR_SUCCESS;
}

DWORD CProfile::StringToDword(const char* text) { return ::StringToDword(text); }

bool CProfile::FindStringValue(const std::string& token, std::string& value) const {
  // Keys of STRINGS may be written with or without their percent signs.
  std::string bare = token;
  if (bare.size() >= 2 && bare.front() == '%' && bare.back() == '%') bare = bare.substr(1, bare.size() - 2);
  const CSectionList* lists[2] = {m_stringsLoaded ? m_secondary.get() : nullptr, &m_primary};
  for (const CSectionList* list : lists) {
    if (list == nullptr) continue;
    const LINE_LIST* line = list->FindKey("STRINGS", token.c_str(), 0);
    if (line == nullptr && !bare.empty() && bare != token) line = list->FindKey("STRINGS", bare.c_str(), 0);
    if (line != nullptr) {
      value = line->value;
      TrimChars(value, "\"");
      return true;
    }
  }
  return false;
}

DWORD CProfile::GetStringValue(const char* token, char* buffer, DWORD size) const {
  if (token == nullptr || *token == '\0' || buffer == nullptr || size == 0) return ERROR_INVALID_PARAMETER;
  std::string value;
  if (!FindStringValue(token, value)) return ERROR_INVALID_DATA;
  mbcs::CopyCut(buffer, size, value);
  return ERROR_SUCCESS;
}

std::shared_ptr<const CProfile::TokenInfo> CProfile::FindToken(const std::string& text, size_t open, size_t close,
                                                               const std::string& upperToken) const {
  {
    std::lock_guard<std::mutex> lock(m_tokensLock);
    const auto it = m_tokens.find(upperToken);
    if (it != m_tokens.end()) return it->second;
  }
  auto info = std::make_shared<TokenInfo>();
  info->found = FindStringValue(text.substr(open, close - open + 1), info->value);
  if (info->found) {
    for (std::string& inner : PairTokens(info->value)) info->inner.insert(std::move(inner));
  }
  std::lock_guard<std::mutex> lock(m_tokensLock);
  // Texts handed in by callers may bring any number of unknown tokens.
  if (m_tokens.size() >= kMaxRememberedTokens) m_tokens.clear();
  return m_tokens.emplace(upperToken, std::move(info)).first->second;
}

void CProfile::ForgetTokens() const {
  std::lock_guard<std::mutex> lock(m_tokensLock);
  m_tokens.clear();
}

DWORD CProfile::ExpandTokens(std::string& text, bool escapes, size_t limit) const {
  DWORD result = ERROR_SUCCESS;
  // Turning escapes into characters halves the text at the most: past this
  // length the result can no longer fit, so expanding further is wasted.
  const size_t hopeless = std::min(kMaxExpandedText, escapes ? 2 * limit : limit);
  // A token whose value leads back to itself (directly, or through the
  // tokens expanded at the same place) would expand for ever: it is left as
  // it stands, like an unknown one. The sets hold upper-case tokens.
  std::unordered_set<std::string> chain;     // tokens expanded at the current place
  std::unordered_set<std::string> cyclic;    // tokens found to lead back to themselves
  std::unordered_set<std::string> expanded;  // distinct tokens expanded so far
  size_t places = 0;                         // places expanded so far
  std::string upperToken;
  size_t open = text.find('%');
  while (open != std::string::npos) {
    const size_t close = text.find('%', open + 1);
    if (close == std::string::npos) break;
    UpperToken(text, open, close, upperToken);
    const std::shared_ptr<const TokenInfo> info = FindToken(text, open, close, upperToken);
    bool expand = info->found && places < kMaxExpandedPlaces && cyclic.count(upperToken) == 0 &&
                  (expanded.size() < kMaxExpansions || expanded.count(upperToken) != 0);
    if (expand) {
      chain.insert(upperToken);
      // Whether the value holds a token of the chain, looked for from the smaller side.
      const bool chainSmaller = chain.size() <= info->inner.size();
      const auto& probes = chainSmaller ? chain : info->inner;
      const auto& within = chainSmaller ? info->inner : chain;
      bool leadsBack = false;
      for (auto probe = probes.begin(); probe != probes.end() && !leadsBack; ++probe)
        leadsBack = within.count(*probe) != 0;
      if (leadsBack) {
        cyclic.insert(upperToken);
        expand = false;
      }
    }
    if (expand) {
      // Every place of a token gets the same value; each is replaced as the
      // scan reaches it, which ends as replacing them all at once would.
      ++places;
      expanded.insert(upperToken);
      text.replace(open, close - open + 1, info->value);
      if (text.size() >= hopeless) return ERROR_OUTOFMEMORY;
      result = ERROR_SUCCESS;  // the value may hold tokens: look again here
    } else {
      result = ERROR_INVALID_DATA;
      open = close;  // the closing '%' may open the next token
      chain.clear();
    }
  }

  if (escapes) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
      if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'r' || text[i + 1] == 'n')) {
        out += text[i + 1] == 'r' ? '\r' : '\n';
        i += 2;
        continue;
      }
      const size_t next = mbcs::Next(text.c_str(), i);
      out.append(text, i, next - i);
      i = next;
    }
    text.swap(out);
  }
  return result;
}

DWORD CProfile::ConvertDefinedString(char* buffer, DWORD size, bool escapes) const {
  return ConvertWithin(buffer, size, escapes, size);
}

DWORD CProfile::ConvertWithin(char* buffer, DWORD size, bool escapes, DWORD limit) const {
  if (buffer == nullptr || size == 0 || *buffer == '\0') return ERROR_INVALID_PARAMETER;
  std::string text(buffer, mbcs::CutLength(buffer, std::strlen(buffer), size - 1));
  const DWORD room = std::min(size, limit);
  DWORD result = ERROR_OUTOFMEMORY;
  try {
    result = ExpandTokens(text, escapes, room);
  } catch (const std::bad_alloc&) {
    return ERROR_OUTOFMEMORY;
  }
  if (result == ERROR_OUTOFMEMORY || text.size() >= room) return ERROR_OUTOFMEMORY;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return result;
}

DWORD CProfile::GetSectionName(char* buffer, DWORD size, bool asList) const {
  if (buffer == nullptr || size == 0) return ERROR_INVALID_PARAMETER;
  const SECTION_LIST* section = m_primary.Head();
  if (asList) {
    std::memset(buffer, 0, size);
  } else {
    std::memset(buffer, ' ', size);
    buffer[size - 1] = '\0';
  }
  if (section == nullptr) return ERROR_INVALID_DATA;

  DWORD pos = 0;
  for (; section != nullptr; section = section->next) {
    const DWORD length = static_cast<DWORD>(section->name.size());
    // As a list the names end in a double NUL; as text the last byte is NUL.
    if (pos + length + 1 >= size + (asList ? 0 : 1)) return ERROR_OUTOFMEMORY;
    std::memcpy(buffer + pos, section->name.data(), length);
    pos += length + 1;
  }
  return ERROR_SUCCESS;
}

DWORD CProfile::GetAllKey(const char* section, char* buffer, DWORD size, bool valuesOnly, bool escapes) const {
  if (section == nullptr || *section == '\0' || buffer == nullptr || size == 0) return ERROR_INVALID_PARAMETER;
  const SECTION_LIST* holder = m_primary.FindSection(section);
  if (holder == nullptr) return ERROR_INVALID_DATA;
  std::memset(buffer, 0, size);

  DWORD pos = 0;
  std::vector<char> work(kEntryWorkArea);
  for (const LINE_LIST* line = holder->lines; line != nullptr; line = line->next) {
    // A bare "=" line has nothing to list, and its empty entry would end
    // the list there: the lines after it would be lost to the caller.
    if (line->key.empty() && line->value.empty()) continue;
    if (!line->value.empty()) {
      std::snprintf(work.data(), work.size(), "%s = %s", line->key.c_str(), line->value.c_str());
      // An entry can only be listed in what is left of the buffer: its
      // expansion need not grow past that. When what is left is smaller
      // than the work area, an entry that cannot be expanded within it
      // cannot be listed either.
      const DWORD left = size - pos;
      const DWORD room = static_cast<DWORD>(work.size());
      if (ConvertWithin(work.data(), room, escapes, left) == ERROR_OUTOFMEMORY && left < room) return ERROR_OUTOFMEMORY;
    } else if (valuesOnly) {
      continue;
    } else {
      mbcs::CopyCut(work.data(), work.size(), line->key);
    }
    const DWORD length = static_cast<DWORD>(std::strlen(work.data()));
    if (length >= size - pos) return ERROR_OUTOFMEMORY;
    std::memcpy(buffer + pos, work.data(), length + 1);
    pos += length + 1;
  }
  return ERROR_SUCCESS;
}

DWORD CProfile::GetString(const char* section, const char* key, char* buffer, DWORD size, bool escapes) const {
  if (section == nullptr || key == nullptr || buffer == nullptr || size == 0) return ERROR_INVALID_PARAMETER;
  const LINE_LIST* line = m_primary.FindKey(section, key, 0);
  if (line == nullptr) return ERROR_INVALID_DATA;
  mbcs::CopyCut(buffer, size, line->value);
  // An expansion that does not fit leaves the plain value: still a success.
  ConvertDefinedString(buffer, size, escapes);
  return ERROR_SUCCESS;
}

DWORD CProfile::GetDword(const char* section, const char* key, DWORD* value) const {
  if (section == nullptr || key == nullptr || value == nullptr) return ERROR_INVALID_PARAMETER;
  const LINE_LIST* line = m_primary.FindKey(section, key, 0);
  if (line == nullptr) return ERROR_INVALID_DATA;
  *value = StringToDword(line->value.c_str());
  return ERROR_SUCCESS;
}

// Reads up to count comma-separated numbers; *found tells how many parts
// held a number. 13 when the key is missing.
DWORD CProfile::ReadParts(const char* section, const char* key, long* parts, int count, int* found) const {
  *found = 0;
  char value[kMaxLine + 1];
  const DWORD result = GetString(section, key, value, sizeof value, false);
  if (result != ERROR_SUCCESS) return result;
  std::string text(value);
  size_t pos = 0;
  for (int i = 0; i < count; ++i) {
    const size_t comma = text.find(',', pos);
    std::string part = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    TrimBlanks(part);
    if (part.empty()) break;
    parts[i] = static_cast<LONG>(StringToDword(part.c_str()));
    ++*found;
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return ERROR_SUCCESS;
}

DWORD CProfile::GetControl(const char* section, const char* key, SIZE* size) const {
  if (size == nullptr) return ERROR_INVALID_PARAMETER;
  long parts[2] = {};
  int found = 0;
  const DWORD result = ReadParts(section, key, parts, 2, &found);
  if (result != ERROR_SUCCESS) return result;
  if (found < 2) return ERROR_INVALID_PARAMETER;
  size->cx = parts[0];
  size->cy = parts[1];
  return ERROR_SUCCESS;
}

DWORD CProfile::GetControl(const char* section, const char* key, POINT* point) const {
  if (point == nullptr) return ERROR_INVALID_PARAMETER;
  long parts[2] = {};
  int found = 0;
  if (ReadParts(section, key, parts, 2, &found) != ERROR_SUCCESS || found < 2) return ERROR_INVALID_PARAMETER;
  point->x = parts[0];
  point->y = parts[1];
  return ERROR_SUCCESS;
}

DWORD CProfile::GetControl(const char* section, const char* key, DWORD* colour) const {
  if (colour == nullptr) return ERROR_INVALID_PARAMETER;
  long parts[3] = {};
  int found = 0;
  const DWORD result = ReadParts(section, key, parts, 3, &found);
  if (result != ERROR_SUCCESS) return result;
  if (found < 3) return ERROR_INVALID_PARAMETER;
  *colour = (static_cast<DWORD>(parts[0]) & 0xFF) | ((static_cast<DWORD>(parts[1]) & 0xFF) << 8) |
            ((static_cast<DWORD>(parts[2]) & 0xFF) << 16);
  return ERROR_SUCCESS;
}

DWORD CProfile::GetControl(const char* section, const char* key, RECT* rect) const {
  if (rect == nullptr) return ERROR_INVALID_PARAMETER;
  long parts[4] = {};
  int found = 0;
  if (ReadParts(section, key, parts, 4, &found) != ERROR_SUCCESS || found < 4) return ERROR_INVALID_PARAMETER;
  rect->left = parts[0];
  rect->top = parts[1];
  rect->right = parts[2];
  rect->bottom = parts[3];
  return ERROR_SUCCESS;
}

DWORD CProfile::SetValue(const char* section, const char* key, const char* text) {
  if (section == nullptr || *section == '\0' || key == nullptr) return ERROR_INVALID_PARAMETER;
  if (*key == '\0') return ClearSectionInFile(section);
  if (text == nullptr) return ERROR_INVALID_PARAMETER;
  return SetData(section, key, text);
}

DWORD CProfile::SetValue(const char* section, const char* key, int number) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", number);
  return SetValue(section, key, text);
}

DWORD CProfile::SetValue(const char* section, const char* key, const SIZE* size) {
  if (size == nullptr) return ERROR_INVALID_PARAMETER;
  char text[32];
  std::snprintf(text, sizeof text, "%d,%d", static_cast<int>(size->cx), static_cast<int>(size->cy));
  return SetValue(section, key, text);
}

DWORD CProfile::SetValue(const char* section, const char* key, const DWORD* colour) {
  if (colour == nullptr) return ERROR_INVALID_PARAMETER;
  char text[32];
  std::snprintf(text, sizeof text, "%d,%d,%d", static_cast<int>(*colour & 0xFF),
                static_cast<int>((*colour >> 8) & 0xFF), static_cast<int>((*colour >> 16) & 0xFF));
  return SetValue(section, key, text);
}

DWORD CProfile::SetValue(const char* section, const char* key, const RECT* rect) {
  if (rect == nullptr) return ERROR_INVALID_PARAMETER;
  char text[64];
  std::snprintf(text, sizeof text, "%d,%d,%d,%d", static_cast<int>(rect->left), static_cast<int>(rect->top),
                static_cast<int>(rect->right), static_cast<int>(rect->bottom));
  return SetValue(section, key, text);
}

DWORD CProfile::WriteData(const char*, int, int, long*) { return ERROR_SUCCESS; }
