// The markers by which a section name tells what it is: the page types of
// the wizard and the kinds of page objects; and the commands that start a
// file of the medium. Plain tables, so that the medium checker builds them
// for the host as well.
#pragma once

enum ObjectKind {
  OBJECT_NONE = 0,
  OBJECT_LINK = 1,
  OBJECT_STATIC = 2,
  OBJECT_BITMAP = 3,
  OBJECT_BUTTON = 4,
  OBJECT_LANG = 5,
  OBJECT_EDIT = 6,
  OBJECT_DEST_DIR = 7,
  OBJECT_AVI = 8,
  OBJECT_RESULT_LIST = 9,
  OBJECT_LINE = 10,
  OBJECT_RECTANGLE = 11,
  OBJECT_EDGE = 12,
  OBJECT_GROUP_BOX = 13,
  OBJECT_GRADIENT_RECT = 14,
};

// The kind of an object section: the first of the markers "LINK.",
// "STATIC.", "BITMAP.", "BUTTON.", "LANG.", "EDIT.", "DEST_DIR.", "AVI.",
// "RESULTLIST.", "LINE.", "RECTANGLE.", "EDGE.", "GROUP_BOX.",
// "GRADIENTRECT." found anywhere in the name (case-sensitive).
ObjectKind ObjectKindOf(const char* sectionName);
inline bool IsShape(ObjectKind kind) { return kind >= OBJECT_LINE; }
// The shape number drawn for a shape kind: 4 line ... 8 gradient.
inline int ShapeNumber(ObjectKind kind) { return static_cast<int>(kind) - 6; }

// The dialog template of the page type whose marker ("NORMAL.", "CUSTOM.",
// ...) occurs first in the table within the upper-cased name; 0 when the
// name holds none and is no page.
int PageTemplateOf(const char* section);

// Whether a command type (upper case) starts a file of the medium named by
// its first parameter: an object with such a command and a missing file is
// dropped.
bool StartsMediumFile(const char* type);
