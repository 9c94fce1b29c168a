/*
 * Turns paths written in the scripts into names relative to the medium, then finds those names on
 * this machine. Relative only rewrites text and never touches the file system. Find walks down
 * from the root one folder at a time, matching each name without regard to case.
 */
#include "checker/MediumPaths.h"

#include "profile/Mbcs.h"
#include "profile/TextUtil.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const char kSourceToken[] = "$SRC_DIR$";

// Whether text holds a defined string: a name between two '$' with no blank.
bool HoldsDefinedString(const std::string& text) {
  // A pair counts only when it is not empty and holds no blank, tab or slash. The closing '$' may
  // open the next pair, so "$a b$c$" is caught through "$c$".
  size_t open = text.find('$');
  while (open != std::string::npos) {
    const size_t close = text.find('$', open + 1);
    if (close == std::string::npos) return false;
    if (close > open + 1 && text.find_first_of(" \t\\/", open + 1) > close) return true;
    open = close;
  }
  return false;
}

}  // namespace

bool CMediumPaths::Relative(const std::string& scriptPath, std::string& relative) {
  std::string path = scriptPath;
  TrimChars(path, " \t\"");
  if (path.empty()) return false;
  // $SRC_DIR$ is the medium itself; a path that starts with it is relative.
  if (mbcs::FindNoCase(path, kSourceToken) == 0) path = "." + path.substr(sizeof kSourceToken - 1);
  if (HoldsDefinedString(path)) return false;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  // Drive letters, a leading backslash and a leading ".." all lie off the medium.
  if (path.size() >= 2 && path[1] == ':') return false;
  if (path[0] == '\\') return false;
  if (path.compare(0, 2, "..") == 0) return false;
  // Only one leading '.' is dropped; the empty and "." parts left after it are skipped below. For
  // example, ".\Lang\\x.txt" becomes "Lang/x.txt", while "Lang\..\x.txt" is refused at its ".."
  // part.
  if (path[0] == '.') path.erase(0, 1);
  relative.clear();
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part == "..") return false;
    if (!part.empty() && part != ".") {
      if (!relative.empty()) relative += '/';
      relative += part;
    }
    start = end + 1;
  }
  // A path made only of dots and separators names nothing on the medium.
  return !relative.empty();
}

std::string CMediumPaths::Find(const std::string& relative) const {
  std::error_code error;
  fs::path at(m_root);
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    const std::string part = relative.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    // The exact name is tried first; only when it is absent is the folder listed, and the first
    // name that matches without regard to case wins. An unreadable folder or no match yields "".
    if (fs::exists(at / part, error)) {
      at /= part;
      continue;
    }
    bool found = false;
    for (fs::directory_iterator it(at, error), last; !error && it != last; it.increment(error)) {
      const std::string name = it->path().filename().string();
      if (mbcs::EqualNoCase(name.c_str(), part.c_str())) {
        at /= name;
        found = true;
        break;
      }
    }
    if (!found) return "";
  }
  return at.string();
}
