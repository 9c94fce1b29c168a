// Paths of the scripts seen from the medium folder: which name a file of the
// medium, where they are on this machine, and whether they are there.
#pragma once

#include <string>

class CMediumPaths {
 public:
  explicit CMediumPaths(std::string root) : m_root(std::move(root)) {}

  const std::string& Root() const { return m_root; }

  // A path as the scripts write it (defined strings of the medium already
  // replaced, $SRC_DIR$ among them) made relative to the medium with '/'
  // between folders. False when it does not lie on the medium: a drive or
  // a root folder of the target system, a parent of the medium, or a
  // defined string that only the target system knows ($DEST_DIR$ ...).
  static bool Relative(const std::string& scriptPath, std::string& relative);

  // The file or folder on this machine, its name matched without regard to
  // case as the target system does; empty when it is not there.
  std::string Find(const std::string& relative) const;
  bool Exists(const std::string& relative) const { return !Find(relative).empty(); }

 private:
  std::string m_root;
};
