// Closing a document: the question before a changed or never saved document goes, the save
// hand-off, and the help manager's errors.
#include <array>

#include "document_internal.h"
#include "orv/ids.h"
#include "orv/messages.h"
#include "pm/pmhelp.h"

namespace orvdoc {
namespace {

constexpr LONG kTitleMax = 128;

struct HelpErrorRow {
  ULONG code;
  const char* name;
};
// The codes have gaps, so the table is searched and not indexed. The count has to match the rows:
// with too few rows, the rest would be entries of code 0 with a null name.
constexpr std::array<HelpErrorRow, 25> kHelpErrors = {{
    {0x1001, "NO_FRAME_WND_IN_CHAIN"},     {0x1002, "INVALID_ASSOC_APP_WND"},
    {0x1003, "INVALID_ASSOC_HELP_INST"},   {0x1004, "INVALID_DESTROY_HELP_INST"},
    {0x1005, "NO_HELP_INST_IN_CHAIN"},     {0x1006, "INVALID_HELP_INSTANCE_HDL"},
    {0x1007, "INVALID_QUERY_APP_WND"},     {0x1008, "HELP_INST_CALLED_INVALID"},
    {0x1009, "HELPTABLE_UNDEFINE"},        {0x100A, "HELP_INSTANCE_UNDEFINE"},
    {0x100B, "HELPITEM_NOT_FOUND"},        {0x100C, "INVALID_HELPSUBITEM_SIZE"},
    {0x100D, "HELPSUBITEM_NOT_FOUND"},     {0x2001, "INDEX_NOT_FOUND"},
    {0x2002, "CONTENT_NOT_FOUND"},         {0x2003, "OPEN_LIB_FILE"},
    {0x2004, "READ_LIB_FILE"},             {0x2005, "CLOSE_LIB_FILE"},
    {0x2006, "INVALID_LIB_FILE"},          {0x2007, "NO_MEMORY"},
    {0x2008, "ALLOCATE_SEGMENT"},          {0x2009, "FREE_MEMORY"},
    {0x2010, "PANEL_NOT_FOUND"},           {0x2011, "DATABASE_NOT_OPEN"},
    {0x2013, "LOAD_DLL"},
}};

// Gives the string id of the question to ask, or 0 when the document closes unasked: its state
// calls for no question, or the flag for that state is off.
USHORT Question(const DocumentState& doc) {
  if (doc.state == DOCSTATE_UNTITLED && doc.askUntitled) return IDS_ASK_SAVE_UNTITLED;
  if (doc.state == DOCSTATE_MODIFIED && doc.askModified) return IDS_ASK_SAVE_MODIFIED;
  return 0;
}

}  // namespace

const char* HelpErrorName(ULONG code) {
  for (const HelpErrorRow& row : kHelpErrors)
    if (row.code == code) return row.name;
  return "unknown";
}

void HelpError(HWND hwnd, ULONG code) {
  WinSendMsg(DocumentMainClient(hwnd), XMM_MESSAGEBOX, MPFROM2SHORT(IDS_HELP_ERROR, 0), MPFROMP(HelpErrorName(code)));
}

// A running operation is cancelled even when the document then stays open.
MRESULT Close(HWND hwnd, DocumentState& doc) {
  doc.cancel = 1;
  const HWND frame = Frame(hwnd);
  if (const USHORT question = Question(doc)) {
    char title[kTitleMax] = "";
    WinQueryWindowText(frame, kTitleMax, title);
    const ULONG answer =
        LONGFROMMR(WinSendMsg(DocumentMainClient(hwnd), XMM_MESSAGEBOX, MPFROM2SHORT(question, 1), MPFROMP(title)));
    // 1 tells the sender that the document stayed open, 0 that it is gone.
    if (answer == MBID_CANCEL) return MRFROMLONG(1);
    // A nonzero reply to the save request keeps the window and its image. After MBID_NO, or a
    // reply of 0, the code goes on to destroy them.
    if (answer == MBID_YES && WinSendMsg(DocumentMainClient(hwnd), XMM_SAVEFRAME, MPFROMHWND(frame), MPFROMSHORT(1)))
      return MRFROMLONG(1);
  }
  // Destroying the frame also destroys the document window inside it, whose WM_DESTROY frees the
  // record: doc must not be used from here on.
  WinDestroyWindow(frame);
  return 0;
}

}  // namespace orvdoc
