/*
 * Loads a whole executable file and follows its headers to the resource tree, adding each bitmap
 * resource's name to names. Names are upper-case text, or "#" plus the number for numbered
 * resources. The set is not cleared first. The result is false when the file is unreadable, is not
 * a PE image, or its resources lie in no section. It is true, with nothing added, when the file
 * has no resources.
 */
#include "checker/PeResources.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr uint32_t kBitmapType = 2;  // RT_BITMAP
constexpr uint32_t kHighBit = 0x80000000u;

class Image {
 public:
  explicit Image(std::vector<unsigned char> bytes) : m_bytes(std::move(bytes)) {}

  // The check compares count with what remains after offset, so a large offset cannot wrap around.
  bool Has(size_t offset, size_t count) const { return offset <= m_bytes.size() && count <= m_bytes.size() - offset; }
  // A read past the end gives 0, so a truncated file fails a signature check or gives empty counts
  // instead of reading outside the bytes.
  uint16_t U16(size_t offset) const { return Has(offset, 2) ? m_bytes[offset] | m_bytes[offset + 1] << 8 : 0; }
  uint32_t U32(size_t offset) const {
    return Has(offset, 4) ? static_cast<uint32_t>(U16(offset)) | static_cast<uint32_t>(U16(offset + 2)) << 16 : 0;
  }

 private:
  std::vector<unsigned char> m_bytes;
};

// A resource name: a 16-bit length, then that many UTF-16 units; the names
// of bitmaps are plain ASCII.
std::string ReadName(const Image& image, size_t offset) {
  std::string name;
  const uint16_t length = image.U16(offset);
  for (uint16_t i = 0; i < length && image.Has(offset + 2 + 2u * i, 2); ++i) {
    uint16_t unit = image.U16(offset + 2 + 2u * i);
    // Letters are upper-cased so that names compare without regard to case, and any unit outside
    // ASCII becomes '?'.
    if (unit >= 'a' && unit <= 'z') unit = static_cast<uint16_t>(unit - 'a' + 'A');
    name += unit < 0x80 ? static_cast<char>(unit) : '?';
  }
  return name;
}

}  // namespace

bool ReadBitmapNames(const std::string& path, std::set<std::string>& names) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  const Image image(std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {}));
  if (image.U16(0) != 0x5A4D) return false;  // "MZ"
  const size_t pe = image.U32(0x3C);
  if (image.U32(pe) != 0x4550) return false;  // "PE\0\0"
  // The COFF header follows the 4-byte signature. It holds the section count at +2 and the
  // optional header size at +16, and the optional header starts after its 20 bytes.
  const size_t coff = pe + 4;
  const uint16_t sectionCount = image.U16(coff + 2);
  const size_t optional = coff + 20;
  const uint16_t optionalSize = image.U16(coff + 16);
  const uint16_t magic = image.U16(optional);
  size_t directories = 0;
  // The two optional-header formats put the data directories at different offsets.
  if (magic == 0x10B) directories = optional + 96;
  else if (magic == 0x20B) directories = optional + 112;
  else return false;
  // Directory entries are eight bytes each, and entry 2 gives the resources' address; 0 there
  // means there are no resources.
  const uint32_t resourceRva = image.U32(directories + 2 * 8);
  if (resourceRva == 0) return true;

  // The file offset of the resource section's start.
  size_t base = 0;
  bool found = false;
  const size_t sections = optional + optionalSize;
  for (uint16_t i = 0; i < sectionCount && !found; ++i) {
    const size_t header = sections + 40u * i;
    const uint32_t address = image.U32(header + 12);
    // The section that holds the resource address fixes base. For example, a section at address
    // 0x3000 with raw data at file offset 0x1800 and resourceRva 0x3010 gives base 0x1810.
    const uint32_t size = std::max(image.U32(header + 8), image.U32(header + 16));
    if (resourceRva >= address && resourceRva < address + size) {
      base = image.U32(header + 20) + (resourceRva - address);
      found = true;
    }
  }
  if (!found || !image.Has(base, 16)) return false;

  auto entries = [&](size_t directory, auto&& visit) {
    // Named entries are counted at +12 and numbered entries at +14, and 8-byte entries begin at
    // +16; the 65536 cap bounds a corrupt count.
    const size_t count = static_cast<size_t>(image.U16(directory + 12)) + image.U16(directory + 14);
    for (size_t i = 0; i < count && i < 65536 && image.Has(directory + 16 + 8 * i, 8); ++i)
      visit(image.U32(directory + 16 + 8 * i), image.U32(directory + 20 + 8 * i));
  };
  entries(base, [&](uint32_t type, uint32_t target) {
    // Only the bitmap type is followed, and only when the high bit marks its target as a
    // subdirectory, whose offset counts from base.
    if (type != kBitmapType || (target & kHighBit) == 0) return;
    entries(base + (target & ~kHighBit), [&](uint32_t name, uint32_t /*target*/) {
      // A set high bit gives the offset of a length-prefixed name; otherwise the field is the
      // number, so 101 becomes "#101".
      if ((name & kHighBit) != 0) names.insert(ReadName(image, base + (name & ~kHighBit)));
      else names.insert("#" + std::to_string(name));
    });
  });
  return true;
}
