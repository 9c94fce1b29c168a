// Writing a section list to an open file.
#include "profile/SectionList.h"

// Writes the sections in list order, head to tail, one WriteSection call each, and returns
// ERROR_SUCCESS.
DWORD CSectionList::SaveFile(HANDLE file) const {
  for (const SECTION_LIST* section = m_head; section != nullptr; section = section->next)
    WriteSection(file, section);
  return ERROR_SUCCESS;
}

void CSectionList::WriteSection(HANDLE file, const SECTION_LIST* section) const {
  // The whole section is formatted first, so a single WriteFile call writes it.
  const std::string text = FormatSection(section);
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}
