/* Resource ids of the program and its language module, shared by the resource scripts and the
   code. Directives only: the resource compiler reads this file too. A menu item's id is also the
   id of its help text in the string table and of its help panel. */
#ifndef ORV_IDS_H
#define ORV_IDS_H

/* Windows. */
#define ID_MAINFRAME 1      /* also the main menu, accelerator table, icon and help table */
#define ID_IOPROGRESS 10    /* the I/O progress bar, a child of the main client */
#define ID_NOTEBOOK 7       /* the settings notebook frame */
#define ID_PALETTEFRAME 19  /* the palette window frame and its resources */
#define ID_TOOLSFRAME 1800  /* the tools window frame and its resources */
#define ID_DOCFRAME 4001    /* every document frame */
#define ID_STATUSLINE 32800
#define ID_TOOLBAR 32816

/* Tool-bar templates: the large one has the small one's id + 1. */
#define ID_TOOLBAR_TEMPLATE 32817
#define ID_TOOLBAR_TEMPLATE_LARGE 32818
#define ID_TOOLS_TEMPLATE 1798
#define ID_TOOLS_TEMPLATE_LARGE 1799

#define ID_HELPTABLE 1

/* Commands and menu items of the main menu. */
#define IDM_IO_STOP 2 /* the stop button of the I/O progress bar */
#define IDM_FILE 100
#define IDM_SETTINGS 101
#define IDM_NEW 110
#define IDM_OPEN 120
#define IDM_CLOSE 130
#define IDM_CLOSEALL 131
#define IDM_SAVE 140
#define IDM_SAVEAS 141
#define IDM_PRINT 150
#define IDM_UNITS 151
#define IDM_IMAGEINFO 160
#define IDM_RECENT_FIRST 170 /* the disabled placeholder of the recent files */
#define IDM_RECENT_LAST 174
#define IDM_EXIT 199
#define IDM_EDIT 600
#define IDM_PASTENEW 610
#define IDM_CAPTURE 620
#define IDM_MODULEWINDOW 630
#define IDM_ACQUIRE 640 /* placeholder of the acquisition items */
#define IDM_ACQUIRE_FIRST 641
#define IDM_ACQUIRE_LAST 649
#define IDM_TOOLWINDOW 650
#define IDM_WINDOW 800
#define IDM_ARRANGE 810
#define IDM_WINDOW_FIRST 820 /* documents 820-828 */
#define IDM_WINDOW_LAST 828
#define IDM_WINDOWLIST 829
#define IDM_PALETTE 830
#define IDM_TOOLS 840
#define IDM_HELP 900 /* the Help submenu */
#define IDM_HELP_GENERAL 910
#define IDM_PRODUCTINFO 990
/* The help items are system commands (SC_HELPKEYS, SC_HELPINDEX, SC_HELPEXTENDED). */
#define IDM_HELP_KEYS 32786
#define IDM_HELP_INDEX 32787
#define IDM_HELP_EXTENDED 32788

/* Layout commands of the tool frames' system menus (340 also fits a document frame). */
#define IDM_LAYOUT 340
#define IDM_LAYOUT_ROW 341
#define IDM_LAYOUT_COLUMN 342

/* Commands of the palette window's system menu (it also takes 340-342 and 910). */
#define IDM_PALETTE_LOAD 120
#define IDM_PALETTE_SAVE 141
#define IDM_PALETTE_SWAP 420
#define IDM_PALETTE_EDITCOLOR 430

/* Document commands on the main tool bar, carried out by the active document. */
#define IDM_COPY 220
#define IDM_CLEAR 410
#define IDM_RESOLUTION 430
#define IDM_BRIGHTNESS 440
#define IDM_MIRROR 421
#define IDM_FLIP 422
#define IDM_ROTATE 514
#define IDM_SELECTIONNEW 550
#define IDM_RESIZE 560

/* Tools (buttons of the tools window; also the ids of their pointers in the display module's
   language module and of their options dialogs). */
#define IDM_TOOLOPTIONS 1798 /* to a document frame, mp1 = the tool's id */
#define IDM_TOOL_AIRBRUSH 1801
#define IDM_TOOL_BRIGHTEN 1802
#define IDM_TOOL_BRUSH 1803
#define IDM_TOOL_PICKER 1804
#define IDM_TOOL_CONTRAST 1805
#define IDM_TOOL_CLONE 1806
#define IDM_TOOL_ERASER 1807
#define IDM_TOOL_SMUDGE 1808
#define IDM_TOOL_FILL 1809
#define IDM_TOOL_HAND 1810
#define IDM_TOOL_LINE 1811
#define IDM_TOOL_MEASURE 1812
#define IDM_TOOL_PEN 1813
#define IDM_TOOL_LASSO 1814
#define IDM_TOOL_RECTANGLE 1815
#define IDM_TOOL_SHARPEN 1816
#define IDM_TOOL_COLORSWAP 1817
#define IDM_TOOL_TEXT 1818
#define IDM_TOOL_UNDO 1819
#define IDM_TOOL_ZOOM 1820

/* Strings: titles. */
#define IDS_TITLE 1
#define IDS_NOTEBOOK_TITLE 7
#define IDS_PALETTE_TITLE 19
#define IDS_TOOLS_TITLE 1800
#define IDS_HELP_TITLE 9037

/* Strings: status-line texts. */
#define IDS_RECENT_HELP 170     /* help text of every recent-file item */
#define IDS_WINDOW_HELP 820     /* help text of every document item of the Window menu */
#define IDS_BUSY 9030
#define IDS_READY 9031          /* also shown when a menu closes */
#define IDS_DIALOG 9036         /* while a modal dialog is open */
#define IDS_WINDOWLIST_TEXT 9105 /* text of the Window menu's window-list item */
#define IDS_UNIT_NAMES 9106     /* the status line's unit choices, ";"-separated */
#define IDS_BINDING 9110        /* while the modules are bound */
#define IDS_STARTING 9111
#define IDS_IO_LOADING 9112     /* progress caption, %s = path */
#define IDS_IO_SAVING 9113

/* Strings: compression method names, one for each compression bit. */
#define IDS_COMPRESSION_NONE 9090
#define IDS_COMPRESSION_BIT2 9091 /* no method uses bit 2 */
#define IDS_COMPRESSION_RLE 9092  /* also the name of bits 512, 1024 and 2048, which no method uses */
#define IDS_COMPRESSION_LZW 9093
#define IDS_COMPRESSION_PACKBITS 9094
#define IDS_COMPRESSION_CCITTRLE 9095
#define IDS_COMPRESSION_CCITTG3 9096
#define IDS_COMPRESSION_CCITTG4 9097
#define IDS_COMPRESSION_JPEG 9098

/* Message boxes (the id is also the box's help panel); %s = the argument. */
#define IDS_ASK_REOPEN 9201     /* file already open */
#define IDS_ASK_OVERWRITE 9202
#define IDS_IO_SIGNATURE 9300
#define IDS_IO_VARIANT 9301
#define IDS_IO_FORMAT 9302
#define IDS_IO_NOMEMORY 9303
#define IDS_IO_CREATE 9304
#define IDS_IO_LOADFAILED 9305
#define IDS_IO_SAVEFAILED 9306
#define IDS_NO_FORMATMODULE 9400
#define IDS_NO_DISPLAYMODULE 9401
#define IDS_NO_HELP 9403        /* %s = the help library's path */
#define IDS_NOT_AVAILABLE 9404  /* a command whose part of the program is not built yet */
#define IDS_PALETTE_LOADFAILED 9501
#define IDS_PALETTE_SAVEFAILED 9502
/* Shown for the documents of the display module. */
#define IDS_NO_PRINTER 9500
#define IDS_PRINT_NOTOPENED 9503
#define IDS_PRINT_FAILED 9504
#define IDS_PRINT_ERROR 9505
#define IDS_HELP_ERROR 9520        /* %s = the help manager's name of its error */
#define IDS_OP_FAILED 9550
#define IDS_ASK_SAVE_UNTITLED 9600 /* Yes/No/Cancel; %s = the document's title */
#define IDS_ASK_SAVE_MODIFIED 9601

/* Dialogs and their items. */
#define IDC_OK 1
#define IDC_CANCEL 2
#define IDC_OPTIONS 1003
#define IDC_UNDO 1004
#define IDC_DEFAULT 1005
#define IDC_PAGE_TAB 8     /* a notebook page's tab text */
#define IDC_PAGE_STATUS 9  /* a notebook page's status text */

#define IDD_WINDOWLIST 3
#define IDC_WINDOWLIST 3

#define IDD_PRODUCTINFO 6
#define IDC_LOGO 601

#define IDD_OPEN 4
#define IDC_OPEN_ALLLABEL 5100
#define IDC_OPEN_FORMATS 5101
#define IDC_OPEN_FORMATS_TXT 5102 /* the labels of the format and variant lists */
#define IDD_SAVEAS 5
#define IDC_SAVEAS_COMPRESSION 5150
#define IDC_SAVEAS_FORMATS 5151
#define IDC_SAVEAS_FORMATS_TXT 5152
#define IDC_SAVEAS_COMPRESSION_TXT 5153

#define IDD_PALETTE_OPEN 3000
#define IDD_PALETTE_SAVEAS 3100
#define IDC_PALETTE_RADIO1 3001
#define IDC_PALETTE_RADIO2 3002

#define IDD_COLOREDIT 3200
#define IDC_COLOR_COMPACT 3202
#define IDC_COLOR_FULL 3203
#define IDC_COLOR_RGBGROUP 3204
#define IDC_COLOR_RED 3205
#define IDC_COLOR_REDFIELD 3206
#define IDC_COLOR_GREEN 3207
#define IDC_COLOR_GREENFIELD 3208
#define IDC_COLOR_BLUE 3209
#define IDC_COLOR_BLUEFIELD 3210
#define IDC_COLOR_HSVGROUP 3211
#define IDC_COLOR_HUE 3212
#define IDC_COLOR_HUEFIELD 3213
#define IDC_COLOR_SAT 3214
#define IDC_COLOR_SATFIELD 3215
#define IDC_COLOR_BRIGHT 3216
#define IDC_COLOR_BRIGHTFIELD 3217
#define IDC_COLOR_CIRCLE 3218
#define IDC_COLOR_BRIGHTBAR 3219
#define IDC_COLOR_OLD 3220
#define IDC_COLOR_NEW 3221
#define IDC_COLOR_LESS 1002
#define IDC_COLOR_MORE 1003

#define IDD_UNITS 5200
#define IDC_UNITS_PRINTERS 5201
#define IDC_UNITS_PAGEHEIGHT 5202
#define IDC_UNITS_PAGEWIDTH 5203
#define IDC_UNITS_SIZEUNIT 5204
#define IDC_UNITS_SIZENAMES 5205
#define IDC_UNITS_YRES 5206
#define IDC_UNITS_XRES 5207
#define IDC_UNITS_RESUNIT 5208
#define IDC_UNITS_RESNAMES 5209
#define IDC_UNITS_RESOLUTION 5210
#define IDC_UNITS_POSTSCRIPT 5211
#define IDC_UNITS_NOTPOSTSCRIPT 5212

#define IDD_NEWIMAGE 5300
#define IDC_NEW_TYPE 5301
#define IDC_NEW_TYPENAMES 5302
#define IDC_NEW_WIDTH_CM 5303
#define IDC_NEW_WIDTH_CM100 5304
#define IDC_NEW_WIDTH_IN 5305
#define IDC_NEW_WIDTH_IN100 5306
#define IDC_NEW_WIDTH_PX 5307
#define IDC_NEW_HEIGHT_CM 5308
#define IDC_NEW_HEIGHT_CM100 5309
#define IDC_NEW_HEIGHT_IN 5310
#define IDC_NEW_HEIGHT_IN100 5311
#define IDC_NEW_HEIGHT_PX 5312
#define IDC_NEW_PREVIEW 5313

#define IDD_RESOLUTION 5400
#define IDC_RES_PRESETS 5401
#define IDC_RES_PRESETNAMES 5402
#define IDC_RES_LINK 5403
#define IDC_RES_XDPI 5404
#define IDC_RES_XDPCM 5405
#define IDC_RES_YDPI 5406
#define IDC_RES_YDPCM 5407

#define IDD_PAGE_BACKGROUND 5500
#define IDC_BG_PATTERNCOLORS 5501
#define IDC_BG_COLORS 5502
#define IDC_BG_PATTERNS 5503
#define IDC_BG_PREVIEW 5504

#define IDD_PAGE_CLOSING 5520
#define IDC_CLOSE_FLAG1 5521
#define IDC_CLOSE_FLAG2 5522
#define IDC_CLOSE_DYNPALETTE 5523

#define IDD_PAGE_CAPTURE 5540
#define IDC_CAPTURE_MODE1 5541
#define IDC_CAPTURE_MODE2 5542
#define IDC_CAPTURE_MODE3 5543
#define IDC_CAPTURE_MODE4 5544
#define IDC_CAPTURE_DELAYED 5545
#define IDC_CAPTURE_DELAY 5546
#define IDC_CAPTURE_POINTER 5547
#define IDC_CAPTURE_HIDE 5548

/* Bitmaps of the language module. */
#define IDB_PALETTE_SYSMENU 19
#define IDB_TOOLS_SYSMENU 1800
#define IDB_MARKER_FOREGROUND 61 /* the palette window's marker of the active slot */
#define IDB_MARKER_BACKGROUND 62

/* The program's own resources (not in the language module). */
#define IDS_OWN_TITLE 1   /* caption of the box shown when the language module is missing */
#define IDB_OWN_LOGO 1
#define IDP_OWN_MAIN 1
#define IDP_CAPTURE 20
#define IDP_PALETTE_PICK 60
#define IDP_COLOR_MARKER 3200
#define IDP_COLOR_CROSSHAIR 3202

/* Help panels that are not a menu item's or a message box's id. */
#define IDH_KEYS 998
#define IDH_MAIN 1       /* the main window's general help */
#define IDH_SUBTABLE_MAIN 2
#define IDH_SUBTABLE_TOOLS 3
#define IDH_SUBTABLE_PALETTE 4
#define IDH_SUBTABLE_WINDOWLIST 5
#define IDH_TOOLS 1800
#define IDH_PALETTE 19
#define IDH_WINDOWLIST 3

#endif
