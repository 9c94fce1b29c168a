// Command file of the sample medium: the command sections that the wizard's
// start section and buttons run, and the registry, copy, delete and shortcut
// sections they name. Everything copied here is recorded in the run's
// history: a cancelled run takes it back, an uninstall removes it.

// Run when the wizard starts (START_CMD of the install and reinstall
// start sections): what a beta of this software left behind goes first.
[INSTALL_START]
CT_DELETE_FILE = DELETE.BETA_LEFTOVERS

[DELETE.BETA_LEFTOVERS]
FILE = $DEST_DIR$\beta-notes.txt
DIRECTORY = $DEST_DIR$\Beta

// Next on the options page: the texts of the setup's language, then the
// choice of the items. The product's files follow on the copy page, from
// the copy sections that COPY_FILE_INFO and the chosen items name.
[COPY_PRODUCT]
CT_COPY_FILE = COPY.NOTES.EN
CT_COPY_FILE = COPY.NOTES.GR
CT_COPY_FILE = COPY.LEGACY_HELP
CT_OPEN_DLG = CUSTOM.ITEMS

// The same for a printer on the network (NETWORK = 1).
[COPY_PRODUCT.NETWORK]
CT_COPY_FILE = COPY.NOTES.EN
CT_COPY_FILE = COPY.NOTES.GR
CT_COPY_FILE = COPY.LEGACY_HELP
CT_OPEN_DLG = CUSTOM.NET_ITEMS

// The texts of the setup's language, as the product's language file.
[COPY.NOTES.EN]
SUPPORTED_LANG = EN
FILE = $SRC_DIR$\data\String\Lang_EN.str, $DEST_DIR$\Language.str

[COPY.NOTES.GR]
SUPPORTED_LANG = GR
FILE = $SRC_DIR$\data\String\Lang_GR.str, $DEST_DIR$\Language.str

// Only systems older than the ones this medium supports would want it.
[COPY.LEGACY_HELP]
SUPPORTED_OS = WIN98, WINME, WINNT4
FILE = $SRC_DIR$\data\Readme.txt, $DEST_DIR$\Legacy\Readme.txt

// Finish: the settings of the setup's language; the finish page then ends
// the setup. The update of a successful run (shortcuts, the uninstall
// entry, the printer's default and the records an uninstall needs) was made
// by the installation page.
[FINISH_INSTALL]
CT_ADDREG = ADD_REG.SETTINGS.EN
CT_ADDREG = ADD_REG.SETTINGS.GR

// Letter paper where the setup speaks English, A4 where it speaks German.
[ADD_REG.SETTINGS.EN]
SUPPORTED_LANG = EN
KEYNAME = Software\Halvorn\LaserLine 420
VALUE = REG_SZ, PaperSize, Letter
VALUE = REG_SZ, InstallFolder, $DEST_DIR$
VALUE = REG_DWORD, Copies, 1

[ADD_REG.SETTINGS.GR]
SUPPORTED_LANG = GR
KEYNAME = Software\Halvorn\LaserLine 420
VALUE = REG_SZ, PaperSize, A4
VALUE = REG_SZ, InstallFolder, $DEST_DIR$
VALUE = REG_DWORD, Copies, 1

// The item list's registry section: written by the update of a successful
// run, deleted by the uninstall.
[ADD_REG.UNINSTKEY]
KEYNAME = Software\Microsoft\Windows\CurrentVersion\Uninstall\Halvorn LaserLine 420
VALUE = REG_SZ, DisplayName, Halvorn LaserLine 420
VALUE = REG_SZ, Publisher, Halvorn
VALUE = REG_SZ, DisplayVersion, $VERSION$
VALUE = REG_SZ, InstallLocation, $DEST_DIR$
VALUE = REG_DWORD, NoModify, 0x1
DELETE_KEY = 1

// Finish after the uninstall page removed the items and, with them, what
// the installed history lists: the settings, then the end.
[REMOVE_DONE]
CT_DELREG = DEL_REG.SETTINGS
CT_APP_TERMINATE

[DEL_REG.SETTINGS]
KEYNAME = Software\Halvorn\LaserLine 420
VALUE = PaperSize
VALUE = InstallFolder
VALUE = Copies
DELETE_KEY = 1

// The product's files, copied by the copy page (and by a silent install)
// and recorded for the uninstall: the release notes and the driver files
// always; the driver item adds the driver installer and its package in the
// installation folder (FILES.INSTALLER, FILES.DRIVER) when it is chosen, so
// that the item's installer and its uninstall run from there.
[COPY_FILE_INFO]
FILES.README
FILES.DRIVER_FOLDER

[FILES.README]
DESCRIPTION = Release notes
SOURCE = $SRC_DIR$\data\Readme.txt
DESTINATION = $DEST_DIR$\Readme.txt

[FILES.DRIVER_FOLDER]
DESCRIPTION = Driver files
SOURCE = $SRC_DIR$\data\Driver
DESTINATION = $DEST_DIR$\Driver
COPY_SUBDIR = 1

[FILES.INSTALLER]
DESCRIPTION = Driver installer
SOURCE = $SRC_DIR$\data\drvsetup.exe
DESTINATION = $DEST_INST_DIR$\data\drvsetup.exe

[FILES.DRIVER]
DESCRIPTION = Driver package
SOURCE = $SRC_DIR$\data\Driver
DESTINATION = $DEST_INST_DIR$\data\Driver
COPY_SUBDIR = 1

// Made by the update of a successful run, in the programs menu; they go with
// the product.
[SHORTCUT_INFO]
SC_README
SC_FOLDER

[SC_README]
NAME = Halvorn LaserLine 420 release notes
TARGET = $DEST_DIR$\Readme.txt
START_IN = $DEST_DIR$
FOLDER_NAME = Halvorn LaserLine 420
DESCRIPTION = The release notes of the Halvorn LaserLine 420 software

[SC_FOLDER]
NAME = Halvorn LaserLine 420 driver files
TARGET = $DEST_DIR$\Driver
FOLDER_NAME = Halvorn LaserLine 420
DESCRIPTION = The folder of the Halvorn LaserLine 420 driver files
