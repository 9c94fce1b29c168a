// The objects of a script-defined page: how a section name tells its kind,
// and the records read from object sections (with BASE_ON inheritance).
#pragma once

#include "wizard/SectionMarkers.h"

#include <windows.h>

#include <string>

class CInstallEnv;

// A command as the scripts give it: type and five parameters.
struct CommandText {
  std::string type;
  std::string params[5];
};

// One control object (kinds link to result list).
struct OBJECT_RECORD {
  std::string section;
  std::string text;  // NAME
  POINT position = {0, 0};
  SIZE size = {0, 0};  // 0 in either: no size given
  CommandText command;
  std::string tooltip;
  std::string description;  // SCRIPT
  bool coloursGiven = false;
  bool transparentGiven = false;
  bool backColourGiven = false;
  COLORREF hoverColour = 0;
  COLORREF textColour = 0;
  COLORREF disabledColour = 0;
  COLORREF transparentColour = RGB(198, 195, 198);
  COLORREF backColour = GetSysColor(COLOR_BTNFACE);
  bool useBitmaps = false;
  std::string onBitmap;
  std::string offBitmap;
  std::string clickedBitmap;
  bool fontGiven = false;
  LOGFONTA font = {};
  bool enabled = true;
  bool shown = true;
  std::string unsupportedOs;
  std::string dataSection;
  std::string aviFile;
  bool isDefault = false;
  std::string textFile;
  bool centredText = false;
  HWND control = nullptr;
};

// A shape drawn on the background (kinds line to gradient rectangle).
struct SHAPE_RECORD {
  int shape = 0;  // 4 line, 5 rectangle, 6 edge, 7 group box, 8 gradient
  POINT position = {0, 0};
  SIZE size = {0, 0};
  int lineWidth = 1;
  COLORREF colour = 0;
  std::string label;  // group box only
  bool labelBackGiven = false;
  COLORREF labelBack = 0;
  COLORREF startColour = 0xFF0000;  // blue as a Windows colour
  COLORREF endColour = 0xFFFFFF;
};

// Reads an object section of the configuration into record: its BASE_ON
// chain first (a chain that loops is stopped), then its own keys on top.
// False for an empty name, a section without lines, or a command that
// would start a program missing from the medium.
bool LoadObjectRecord(const CInstallEnv& env, OBJECT_RECORD& record, const char* section, int dialogWidth);

// Reads a shape section (no BASE_ON). False when the name is no shape.
bool LoadShapeRecord(const CInstallEnv& env, SHAPE_RECORD& shape, const char* section);
