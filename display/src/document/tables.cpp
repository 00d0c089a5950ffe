// The operation, tool and zoom tables and the commands a running operation lets through. Rows
// are searched in table order. The print and halftone dialogs come with printing; until then
// their rows run the operation at once.
#include <algorithm>

#include "dialogs/dialogs.h"
#include "ops/operations.h"
#include "orvdisp/ids.h"

// Ties menu commands to what they start: an operation with its dialog and texts, a tool with its
// number, or a zoom factor. The tables are constant, and the lookups at the end hand out pointers
// straight into them, so a result stays valid for the whole run and is null for a command without
// a row. Other code also walks the tool and zoom tables to set or find check marks, so a row
// affects the menu as well as the lookup. The array sizes must match the rows: too many rows do
// not compile, too few leave zeroed ones that a search for command 0 would find.
constexpr std::array<OperationEntry, 29> g_operationTable{{
    {OPKIND_INPLACE, IDM_BRIGHTNESS, nullptr, OpAdjustColors, IDS_OP_BRIGHTNESS, 0, IDS_UNDO_BRIGHTNESS},
    {OPKIND_INPLACE, IDM_HUE, nullptr, OpAdjustColors, IDS_OP_HUE, 0, IDS_UNDO_HUE},
    {OPKIND_NONE, IDM_IMAGEINFO, ImageInfoDlgProc, nullptr, 0, IDD_IMAGEINFO, 0},
    {OPKIND_NONE, IDM_PRINT, nullptr, OpPrint, IDS_OP_PRINT, IDD_PRINT, 0},
    {OPKIND_NEWIMAGE, IDM_RESIZE, ResizeDlgProc, OpResize, IDS_OP_RESIZE, IDD_RESIZE, IDS_UNDO_RESIZE},
    {OPKIND_NEWIMAGE, IDM_TO_BW, nullptr, OpBlackWhite, IDS_OP_BW, IDD_HALFTONE, IDS_UNDO_BW},
    {OPKIND_NEWIMAGE, IDM_TO_GRAY16, nullptr, OpGray16, IDS_OP_GRAY, 0, IDS_UNDO_GRAY},
    {OPKIND_NEWIMAGE, IDM_TO_GRAY256, nullptr, OpGray256, IDS_OP_GRAY, 0, IDS_UNDO_GRAY},
    {OPKIND_NEWIMAGE, IDM_TO_COLORS16, nullptr, OpColors16, IDS_OP_COLORS, 0, IDS_UNDO_COLORS},
    {OPKIND_NEWIMAGE, IDM_TO_COLORS256, Convert256DlgProc, OpColors256, IDS_OP_COLORS, IDD_CONVERT256, IDS_UNDO_COLORS},
    {OPKIND_NEWIMAGE, IDM_TO_TRUECOLOR, nullptr, OpTrueColor, IDS_OP_TRUECOLOR, 0, IDS_UNDO_TRUECOLOR},
    {OPKIND_NONE, IDM_RESOLUTION, ImageResolutionDlgProc, nullptr, 0, IDD_RESOLUTION, 0},
    {OPKIND_INPLACE, IDM_MIRROR, nullptr, OpMirror, IDS_OP_MIRROR, 0, IDS_UNDO_MIRROR},
    {OPKIND_INPLACE, IDM_FLIP, nullptr, OpFlip, IDS_OP_MIRROR, 0, IDS_UNDO_MIRROR},
    {OPKIND_INPLACE, IDM_INVERT, nullptr, OpInvert, IDS_OP_INVERT, 0, IDS_UNDO_INVERT},
    {OPKIND_INPLACE, IDM_CLEAR, nullptr, OpClearSelection, IDS_OP_CLEAR, 0, IDS_UNDO_CLEAR},
    {OPKIND_NEWIMAGE, IDM_ROTATE, RotateDlgProc, OpRotateByDialog, IDS_OP_ROTATE, IDD_ROTATE, IDS_UNDO_ROTATE},
    {OPKIND_NEWIMAGE, IDM_ROTATE90, nullptr, OpRotate90, IDS_OP_ROTATE, 0, IDS_UNDO_ROTATE},
    {OPKIND_NEWIMAGE, IDM_ROTATE180, nullptr, OpRotate180, IDS_OP_ROTATE, 0, IDS_UNDO_ROTATE},
    {OPKIND_NEWIMAGE, IDM_ROTATE270, nullptr, OpRotate270, IDS_OP_ROTATE, 0, IDS_UNDO_ROTATE},
    {OPKIND_INPLACE, IDM_FILTER_MOSAIC, FilterDlgProc, OpMosaic, IDS_OP_MOSAIC, IDD_FILTER_MOSAIC, IDS_UNDO_MOSAIC},
    {OPKIND_INPLACE, IDM_FILTER_MEDIAN, FilterDlgProc, OpMedian, IDS_OP_MEDIAN, IDD_FILTER_MEDIAN, IDS_UNDO_MEDIAN},
    {OPKIND_INPLACE, IDM_FILTER_EDGE, FilterDlgProc, OpEdge, IDS_OP_EDGE, IDD_FILTER_EDGE, IDS_UNDO_EDGE},
    {OPKIND_INPLACE, IDM_FILTER_EMBOSS, FilterDlgProc, OpEmboss, IDS_OP_EMBOSS, IDD_FILTER_EMBOSS, IDS_UNDO_EMBOSS},
    {OPKIND_INPLACE, IDM_FILTER_SHARPEN, FilterDlgProc, OpSharpen, IDS_OP_SHARPEN, IDD_FILTER_SHARPEN, IDS_UNDO_SHARPEN},
    {OPKIND_INPLACE, IDM_FILTER_SMOOTHEN, FilterDlgProc, OpSmoothen, IDS_OP_SMOOTHEN, IDD_FILTER_SMOOTHEN, IDS_UNDO_SMOOTHEN},
    {OPKIND_INPLACE, IDM_FILTER_BLUR, FilterDlgProc, OpBlur, IDS_OP_BLUR, IDD_FILTER_BLUR, IDS_UNDO_BLUR},
    {OPKIND_INPLACE, IDM_FILTER_DIFFUSE, FilterDlgProc, OpDiffuse, IDS_OP_DIFFUSE, IDD_FILTER_DIFFUSE, IDS_UNDO_DIFFUSE},
    {OPKIND_INPLACE, IDM_FILTER_NOISE, FilterDlgProc, OpNoise, IDS_OP_NOISE, IDD_FILTER_NOISE, IDS_UNDO_NOISE},
}};

// Holds the command of each g_zoomTable row, so a new zoom needs an entry here too. Rezoom sends
// the checked zoom command again whenever an image is installed, and that can happen while the
// operation that made the image still counts as running; if the command were held back, the view
// would not be resized to the result.
constexpr std::array<USHORT, 11> g_commandsWhileRunning{
    IDM_TOOLOPTIONS, IDM_DOC_TOOLOPTIONS, IDM_DOC_CANCEL, IDM_DOC_APPLY, IDM_ZOOM_25, IDM_ZOOM_50,
    IDM_ZOOM_100,    IDM_ZOOM_200,        IDM_ZOOM_400,   IDM_ZOOM_800,  IDM_ZOOM_1600,
};

// The options procedures come with the tools; a row without one shows no options.
constexpr std::array<ToolEntry, 20> g_toolTable{{
    {IDM_TOOL_BRUSH, 1, 0, IDS_UNDO_BRUSH, nullptr},
    {IDM_TOOL_PEN, 2, 1, IDS_UNDO_PEN, nullptr},
    {IDM_TOOL_LINE, 3, 1, IDS_UNDO_LINE, nullptr},
    {IDM_TOOL_AIRBRUSH, 4, 0, IDS_UNDO_AIRBRUSH, nullptr},
    {IDM_TOOL_UNDO, 5, 1, 0, nullptr},
    {IDM_TOOL_ERASER, 6, 1, IDS_UNDO_ERASER, nullptr},
    {IDM_TOOL_SMUDGE, 7, 0, IDS_UNDO_SMUDGE, nullptr},
    {IDM_TOOL_BRIGHTEN, 8, 0, IDS_UNDO_BRIGHTEN, nullptr},
    {IDM_TOOL_CONTRAST, 9, 0, IDS_UNDO_CONTRAST, nullptr},
    {IDM_TOOL_COLORSWAP, 10, 1, IDS_UNDO_COLORSWAP, nullptr},
    {IDM_TOOL_CLONE, 11, 0, IDS_UNDO_CLONE, nullptr},
    {IDM_TOOL_ZOOM, 12, 1, 0, nullptr},
    {IDM_TOOL_HAND, 13, 1, 0, nullptr},
    {IDM_TOOL_PICKER, 14, 1, 0, nullptr},
    {IDM_TOOL_RECTANGLE, 15, 1, 0, nullptr},
    {IDM_TOOL_LASSO, 18, 1, 0, nullptr},
    {IDM_TOOL_FILL, 19, 1, IDS_UNDO_FILL, nullptr},
    {IDM_TOOL_SHARPEN, 20, 0, IDS_UNDO_SHARPEN, nullptr},  // the sharpen operation's text, as it always was
    {IDM_TOOL_TEXT, 21, 1, IDS_UNDO_TEXT, nullptr},
    {IDM_TOOL_MEASURE, 16, 1, 0, nullptr},
}};

// Rezoom takes the first row whose menu item is checked, so a zoom without a row here would not be
// applied again to a new image.
constexpr std::array<ZoomEntry, 7> g_zoomTable{{
    {IDM_ZOOM_25, 25},
    {IDM_ZOOM_50, 50},
    {IDM_ZOOM_100, 100},
    {IDM_ZOOM_200, 200},
    {IDM_ZOOM_400, 400},
    {IDM_ZOOM_800, 800},
    {IDM_ZOOM_1600, 1600},
}};

namespace {

// Serves all three tables, as it needs nothing from a row but its command member. The table must
// be passed by reference: the result points at one of its rows, and a copy would be gone on
// return.
template <typename Row, size_t N>
const Row* FindRow(const std::array<Row, N>& table, USHORT command) {
  // With duplicate commands the first row wins and later ones are never reached.
  const auto it = std::find_if(table.begin(), table.end(), [command](const Row& r) { return r.command == command; });
  // The end test has to come first, since the end iterator must not be dereferenced; &*it then
  // turns a valid iterator into a plain pointer.
  return it == table.end() ? nullptr : &*it;
}

}  // namespace

// A row found here need not have a function to run: image info and resolution have only a dialog.
const OperationEntry* FindOperation(USHORT command) { return FindRow(g_operationTable, command); }
// Pass the returned row on as it is, not a copy: ToolPointer works out its cache slot from the
// row's address within g_toolTable.
const ToolEntry* FindTool(USHORT command) { return FindRow(g_toolTable, command); }
// Searches by command, not by factor: IDM_ZOOM_200 gives the row holding 200.
const ZoomEntry* FindZoom(USHORT command) { return FindRow(g_zoomTable, command); }
