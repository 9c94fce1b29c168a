// Pages and objects as the configuration describes them: kinds, object
// records with their BASE_ON chains, shapes, and the page's own settings.
#include "wizard/DlgInfo.h"

#include "app/InstallEnv.h"
#include "app/Log.h"
#include "support/MediumEnvironment.h"
#include "support/TestMedium.h"

using testing_support::Medium;
using testing_support::ReadFileBytes;
using testing_support::TestKey;

namespace {

TEST(ObjectKindTest, FirstMarkerDecides) {
  struct Case {
    const char* name;
    ObjectKind kind;
  };
  const Case cases[] = {
      {"MY.BUTTON.OK", OBJECT_BUTTON},  {"BUTTON.LINK.HOME", OBJECT_LINK}, {"button.ok", OBJECT_NONE},
      {"STATIC.TITLE", OBJECT_STATIC},  {"BITMAP.LOGO", OBJECT_BITMAP},    {"LANG.CHOICE", OBJECT_LANG},
      {"EDIT.README", OBJECT_EDIT},     {"DEST_DIR.BOX", OBJECT_DEST_DIR}, {"AVI.COPY", OBJECT_AVI},
      {"RESULTLIST.A", OBJECT_RESULT_LIST}, {"LINE.TOP", OBJECT_LINE},     {"RECTANGLE.F", OBJECT_RECTANGLE},
      {"EDGE.E", OBJECT_EDGE},          {"GROUP_BOX.G", OBJECT_GROUP_BOX}, {"GRADIENTRECT.BAR", OBJECT_GRADIENT_RECT},
      {"NOTHING", OBJECT_NONE},
  };
  for (const Case& c : cases) EXPECT_EQ(ObjectKindOf(c.name), c.kind) << c.name;
  EXPECT_EQ(ShapeNumber(OBJECT_LINE), 4);
  EXPECT_EQ(ShapeNumber(OBJECT_GRADIENT_RECT), 8);
}

TEST(ItemTypeTest, Keywords) {
  EXPECT_EQ(ParseItemType("NOT_INST UNCHK TYPE_UNIN"), 0x112u);
  EXPECT_EQ(ParseItemType("inst,chk"), 0x21u);
  EXPECT_EQ(ParseItemType("ALL TYPE_REIN"), 0x203u);
  EXPECT_EQ(ParseItemType("NORMAL TYPE_INST"), 0u);
  EXPECT_EQ(ParseItemType(""), 0u);
}

class DlgInfoTest : public ::testing::Test, protected testing_support::MediumEnvironment {
 protected:
  void Start(const std::string& config) {
    medium.Data("");
    medium.Write("data\\rorevi.hvi", config);
    ASSERT_TRUE(StartEnvironment());
  }
  void TearDown() override { StopEnvironment(); }
};

TEST_F(DlgInfoTest, ObjectRecordsInheritThroughTheirBases) {
  Start("[BUTTON.BASE]\r\nCOLOR = 255,0,0\r\nNAME = Base text\r\nSIZE = 80,24\r\nFONT = FONT.BIG\r\n"
        "[BUTTON.OK]\r\nBASE_ON = BUTTON.BASE\r\nNAME = OK\r\nPOSITION = 10,20\r\n"
        "CMD_PARAM1 = plain\r\nCMD_PARAM1.64 = wide\r\nCMD_TYPE = CT_OPEN_DLG\r\n"
        "[FONT.BIG]\r\nLF_FACENAME = Tahoma\r\nLF_HEIGHT = -16\r\nLF_BOLD = 1\r\n"
        "[BUTTON.LOOP_A]\r\nBASE_ON = BUTTON.LOOP_B\r\nNAME = A\r\n[BUTTON.LOOP_B]\r\nBASE_ON = BUTTON.LOOP_A\r\n"
        "COLOR = 0,255,0\r\n[BUTTON.EMPTY]\r\n"
        "[BUTTON.RUN]\r\nCMD_TYPE = ct_exe_file_wait\r\nCMD_PARAM1 = .\\data\\missing.exe\r\n");
  OBJECT_RECORD ok;
  ASSERT_TRUE(LoadObjectRecord(*env, ok, "BUTTON.OK", 400));
  EXPECT_EQ(ok.section, "BUTTON.OK");
  EXPECT_EQ(ok.text, "OK");
  EXPECT_EQ(ok.textColour, RGB(255, 0, 0));  // from the base
  EXPECT_TRUE(ok.coloursGiven);
  EXPECT_EQ(ok.size.cx, 80);
  EXPECT_EQ(ok.position.y, 20);
  EXPECT_TRUE(ok.fontGiven);
  EXPECT_STREQ(ok.font.lfFaceName, "Tahoma");
  EXPECT_EQ(ok.font.lfHeight, -16);
  EXPECT_EQ(ok.font.lfWeight, FW_BOLD);
  EXPECT_EQ(ok.command.type, "CT_OPEN_DLG");
  EXPECT_EQ(ok.command.params[0], "wide");  // 64-bit Windows: the later .64 form wins
  EXPECT_EQ(ok.transparentColour, RGB(198, 195, 198));

  OBJECT_RECORD loop;
  EXPECT_TRUE(LoadObjectRecord(*env, loop, "BUTTON.LOOP_A", 400));  // the loop is cut, not followed
  EXPECT_EQ(loop.text, "A");
  EXPECT_EQ(loop.textColour, RGB(0, 255, 0));

  OBJECT_RECORD empty;
  EXPECT_FALSE(LoadObjectRecord(*env, empty, "BUTTON.EMPTY", 400));
  OBJECT_RECORD run;
  EXPECT_FALSE(LoadObjectRecord(*env, run, "BUTTON.RUN", 400));
  EXPECT_NE(ReadFileBytes(log->GetPath()).find("(" + medium.File("data\\missing.exe") + ") file does not exist."),
            std::string::npos);
  EXPECT_FALSE(LoadObjectRecord(*env, empty, "", 400));
}

TEST_F(DlgInfoTest, ShapesAndTheirDefaults) {
  Start("[GRADIENTRECT.BAR]\r\nPOSITION = 0,0\r\nSIZE = 100,10\r\n"
        "[GROUP_BOX.OPTIONS]\r\nNAME = Options\r\nBACK_COLOR = 1,2,3\r\nLINE_WIDTH = 2\r\n");
  SHAPE_RECORD gradient;
  ASSERT_TRUE(LoadShapeRecord(*env, gradient, "GRADIENTRECT.BAR"));
  EXPECT_EQ(gradient.shape, 8);
  EXPECT_EQ(gradient.startColour, 0xFF0000u);  // blue
  EXPECT_EQ(gradient.endColour, 0xFFFFFFu);
  SHAPE_RECORD group;
  ASSERT_TRUE(LoadShapeRecord(*env, group, "GROUP_BOX.OPTIONS"));
  EXPECT_EQ(group.shape, 7);
  EXPECT_EQ(group.label, "Options");
  EXPECT_TRUE(group.labelBackGiven);
  EXPECT_EQ(group.labelBack, RGB(1, 2, 3));
  EXPECT_EQ(group.lineWidth, 2);
  EXPECT_FALSE(LoadShapeRecord(*env, group, "BUTTON.X"));
}

TEST_F(DlgInfoTest, PageSettingsFromOwnBaseAndCommon) {
  Start("[DLG_COMMON]\r\nCAPTION = Common caption\r\nDLG_RECT = 0,0,500,400\r\nBLOCK_CANCEL = 1\r\n"
        "[NORMAL.BASE]\r\nBACK_BMP = back.bmp\r\nNUM_OF_OBJ = 3\r\nOBJ_0 = BUTTON.A\r\nOBJ_2 = LINE.L\r\n"
        "ITEM_TYPE = NOT_INST UNCHK TYPE_UNIN\r\nFIXED_NEXT = NEXT.CMD\r\n"
        "[NORMAL.PAGE]\r\nBASE_ON = NORMAL.BASE\r\nDLG_POS_TYPE = full_screen\r\nSTRETCH_BACK_BMP = 1\r\n"
        "[NORMAL.OWN]\r\nCAPTION = Own\r\nDLG_RECT = 10,10,650,490\r\nBLOCK_CANCEL = 1\r\nNUM_OF_OBJ = 1\r\n"
        "OBJ_0 = BUTTON.A\r\nFIXED_NEXT = NEXT.BROKEN\r\n"
        "[BUTTON.A]\r\nNAME = A\r\n[LINE.L]\r\nCOLOR = 0,0,255\r\n"
        "[NEXT.CMD]\r\nCMD_TYPE = CT_OPEN_DLG\r\nCMD_PARAM1 = NORMAL.OWN\r\n[NEXT.BROKEN]\r\nCMD_PARAM1 = x\r\n");
  CDlgInfo page(*env);
  ASSERT_FALSE(page.SetConfig(nullptr, "NORMAL.PAGE", true));
  ASSERT_TRUE(page.SetConfig(GetDesktopWindow(), "NORMAL.PAGE", true));
  EXPECT_EQ(page.BaseSection(), "NORMAL.BASE");
  EXPECT_EQ(page.Caption(), "Common caption");
  EXPECT_EQ(page.BackBitmap(), "back.bmp");
  EXPECT_TRUE(page.Stretch());
  EXPECT_EQ(page.Width(), 500);
  EXPECT_FALSE(page.OwnRect());  // from DLG_COMMON only
  EXPECT_FALSE(page.CancelBlocked());  // never inherited
  EXPECT_EQ(page.PositionType(), POSITION_FULL_SCREEN);
  EXPECT_EQ(page.Objects(OBJECT_BUTTON).size(), 1u);  // OBJ_1 is missing: skipped
  EXPECT_EQ(page.Shapes().size(), 1u);
  EXPECT_EQ(page.GetItemType(), 0x112u);
  CommandText next;
  ASSERT_TRUE(page.LoadCommand("FIXED_NEXT", next));
  EXPECT_EQ(next.type, "CT_OPEN_DLG");
  EXPECT_EQ(next.params[0], "NORMAL.OWN");

  CDlgInfo own(*env);
  ASSERT_TRUE(own.SetConfig(GetDesktopWindow(), "NORMAL.OWN", true));
  EXPECT_EQ(own.Caption(), "Own");
  EXPECT_TRUE(own.OwnRect());
  EXPECT_EQ(own.Width(), 640);
  EXPECT_TRUE(own.CancelBlocked());
  EXPECT_EQ(own.PositionType(), POSITION_CENTRE);
  CommandText broken;
  broken.type = "untouched";
  EXPECT_FALSE(own.LoadCommand("FIXED_NEXT", broken));
  CommandText missing;
  missing.type = "kept";
  EXPECT_TRUE(own.LoadCommand("NO_SUCH_KEY", missing));
  EXPECT_EQ(missing.type, "kept");
}

TEST_F(DlgInfoTest, CaptionFallsBackToTheProgramName) {
  Start("[NORMAL.BARE]\r\nBASE_ON = NORMAL.NONE\r\n");
  CDlgInfo page(*env);
  ASSERT_TRUE(page.SetConfig(GetDesktopWindow(), "NORMAL.BARE", true));
  EXPECT_EQ(page.Caption(), env->ProgramName());
  EXPECT_EQ(page.Width(), 0);
  EXPECT_TRUE(page.Objects(OBJECT_LINK).empty());
}

}  // namespace
