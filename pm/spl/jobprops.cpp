// The job-properties dialog, built in code: a drop-down list per option with choices, a spin
// button for an option with a range (copies).
#include "spl/jobprops.h"

#include <algorithm>
#include <cstdlib>

#include "pm/pmctl.h"
#include "pm/pmdlg.h"
#include "win/dlg_internal.h"
#include "win/window.h"

namespace pm::spl {
namespace {

constexpr USHORT kLabelId = kJobPropLabelId;
constexpr USHORT kControlId = kJobPropControlId;
constexpr int kRowCy = 16, kMargin = 6, kLabelCx = 70, kControlCx = 120, kListCy = 64;

// The option pointer refers into the QueueInfo given to RowsOf, so that object must outlive the
// rows. A row's index is also its offset from the item ids, so Template, Fill and Collect must see
// the same vector in the same order.
struct Row {
  const OptionChoice* option = nullptr;
  std::vector<std::string> entries;  // the list's texts; empty for a range
  std::string current;
};

// Lives on the stack of RunJobProperties while the window points to it; chosen stays empty until
// Collect has run on OK.
struct Dialog {
  std::vector<Row> rows;
  Options start;
  Options chosen;
};

// A high of 0, the default, means the option has choices. 1 to 99 is a range, while 5 to 2 is not
// and falls back to the choices.
bool IsRange(const OptionChoice& o) { return o.high > 0 && o.low <= o.high; }

const std::string* Find(const Options& o, const std::string& name) {
  for (const auto& [n, v] : o)
    if (n == name) return &v;
  return nullptr;
}

void Put(Options& o, const std::string& name, const std::string& value) {
  for (auto& kv : o)
    if (kv.first == name) {
      kv.second = value;
      return;
    }
  o.emplace_back(name, value);
}

std::vector<Row> RowsOf(const QueueInfo& q, const Options& start) {
  std::vector<Row> rows;
  for (const OptionChoice& o : q.options) {
    if (!SafeOptionName(o.name)) continue;
    Row r;
    r.option = &o;
    const std::string* cur = Find(start, o.name);
    r.current = cur ? *cur : o.defaultValue;
    if (!IsRange(o)) {
      for (const std::string& c : o.choices)
        if (SafeOptionValue(c) && !c.empty() && std::find(r.entries.begin(), r.entries.end(), c) == r.entries.end())
          r.entries.push_back(c);
      // A value the queue no longer lists stays choosable: OK changes nothing the user left alone.
      if (!r.current.empty() && SafeOptionValue(r.current) &&
          std::find(r.entries.begin(), r.entries.end(), r.current) == r.entries.end())
        r.entries.insert(r.entries.begin(), r.current);
      // Empty entries mark a range to Template, Fill and Collect, so an option without a usable
      // choice is dropped here; otherwise it would be shown as a spin button.
      if (r.entries.empty()) continue;
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

res::DialogItem Template(const QueueInfo& q, const std::vector<Row>& rows) {
  using dlg::Item;
  const int titleCy = 12;
  const int cx = kMargin * 3 + kLabelCx + kControlCx;
  // Positions count upwards from the bottom, so the rows are stacked down from rowsTop towards the
  // buttons. With 3 rows, rowsTop is 6 + 14 + 6 + 48 + 4 = 78; row 0 lies at y = 78 - 16 + 3 = 65
  // and row 2 at 33.
  const int rowsTop = kMargin + 14 + kMargin + int(rows.size()) * kRowCy + 4;
  const int cy = rowsTop + kMargin + titleCy;
  res::DialogItem root = Item(WC_FRAME, q.name, 0, 0, 0, int16_t(cx), int16_t(cy),
                              FS_NOBYTEALIGN | FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS);
  root.hasFrameFlags = true;
  root.frameFlags = FCF_TITLEBAR | FCF_SYSMENU;
  auto& c = root.children;
  const ULONG vis = WS_VISIBLE;
  const int16_t controlX = int16_t(kMargin * 2 + kLabelCx);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int y = rowsTop - int(i + 1) * kRowCy + 3;
    const USHORT n = USHORT(i);
    c.push_back(Item(WC_STATIC, rows[i].option->name + ":", USHORT(kLabelId + n), kMargin, int16_t(y),
                     kLabelCx, 10, SS_TEXT | DT_LEFT | DT_VCENTER | vis | WS_GROUP));
    // The height of a combo box includes its dropped list, so its origin is moved down by kListCy
    // - 11: in the row at y = 65 it spans 12 to 76, and its entry field stays level with the
    // label.
    if (rows[i].entries.empty())
      c.push_back(Item(WC_SPINBUTTON, "", USHORT(kControlId + n), controlX, int16_t(y), 50, 10,
                       SPBS_MASTER | SPBS_NUMERICONLY | SPBS_JUSTRIGHT | vis | WS_TABSTOP | WS_GROUP));
    else
      c.push_back(Item(WC_COMBOBOX, "", USHORT(kControlId + n), controlX, int16_t(y + 11 - kListCy),
                       kControlCx, kListCy, CBS_DROPDOWNLIST | vis | WS_TABSTOP | WS_GROUP));
  }
  c.push_back(Item(WC_BUTTON, "OK", DID_OK, kMargin, kMargin, 50, 14,
                   BS_PUSHBUTTON | BS_DEFAULT | vis | WS_TABSTOP | WS_GROUP));
  c.push_back(Item(WC_BUTTON, "Cancel", DID_CANCEL, kMargin * 2 + 50, kMargin, 50, 14,
                   BS_PUSHBUTTON | vis | WS_TABSTOP));
  return root;
}

// Text that is not wholly a number gives the low limit, and a number outside the range gives the
// nearer limit: for 1 to 99, "abc" gives 1 and "500" gives 99.
long RangeValue(const Row& r) {
  char* end = nullptr;
  long v = std::strtol(r.current.c_str(), &end, 10);
  if (r.current.empty() || *end) v = r.option->low;
  return std::clamp<long>(v, r.option->low, r.option->high);
}

void Fill(HWND dlg, Dialog& d, HWND owner) {
  // JobPropsProc finds the dialog's data through this pointer, so d must not move or die before
  // the window is destroyed.
  WinSetWindowPtr(dlg, QWL_USER, &d);
  for (size_t i = 0; i < d.rows.size(); ++i) {
    const Row& r = d.rows[i];
    HWND ctl = WinWindowFromID(dlg, USHORT(kControlId + i));
    if (r.entries.empty()) {
      WinSendMsg(ctl, SPBM_SETLIMITS, MPFROMLONG(r.option->high), MPFROMLONG(r.option->low));
      WinSendMsg(ctl, SPBM_SETCURRENTVALUE, MPFROMLONG(RangeValue(r)), nullptr);
      continue;
    }
    LONG select = 0;
    for (size_t k = 0; k < r.entries.size(); ++k) {
      WinSendMsg(ctl, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP(r.entries[k].c_str()));
      if (r.entries[k] == r.current) select = LONG(k);
    }
    WinSendMsg(ctl, LM_SELECTITEM, MPFROMLONG(select), MPFROMLONG(TRUE));
  }
  dlg::CentreOverOwner(dlg, owner);
}

void Collect(HWND dlg, Dialog& d) {
  // Starting from a copy of start keeps the options that have no row.
  d.chosen = d.start;
  for (size_t i = 0; i < d.rows.size(); ++i) {
    const Row& r = d.rows[i];
    HWND ctl = WinWindowFromID(dlg, USHORT(kControlId + i));
    std::string value = r.current;
    if (r.entries.empty()) {
      LONG v = 0;
      if (WinSendMsg(ctl, SPBM_QUERYVALUE, &v, MPFROM2SHORT(0, SPBQ_ALWAYSUPDATE)))
        value = std::to_string(std::clamp<LONG>(v, r.option->low, r.option->high));
      else
        value = std::to_string(RangeValue(r));
    } else {
      const LONG sel = WinQueryLboxSelectedItem(ctl);
      if (sel >= 0 && size_t(sel) < r.entries.size()) value = r.entries[size_t(sel)];
    }
    if (!value.empty()) Put(d.chosen, r.option->name, value);
  }
}

MRESULT EXPENTRY JobPropsProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == DID_OK) {
    // The controls are read here, while they still exist. Other commands, Cancel included, go to
    // WinDefDlgProc without a Collect.
    if (auto* d = static_cast<Dialog*>(WinQueryWindowPtr(hwnd, QWL_USER))) Collect(hwnd, *d);
    WinDismissDlg(hwnd, DID_OK);
    return nullptr;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

}  // namespace

Options StartingChoices(const QueueInfo& q, const Options& have) {
  Options o = have;
  // Find also sees the values added in earlier turns, so a name listed twice gets its first usable
  // default.
  for (const OptionChoice& c : q.options)
    if (!Find(o, c.name) && !c.defaultValue.empty() && SafeOptionName(c.name) && SafeOptionValue(c.defaultValue))
      o.emplace_back(c.name, c.defaultValue);
  return o;
}

bool RunJobProperties(HWND owner, const QueueInfo& q, const Options& start, Options* chosen, bool* failed) {
  *failed = false;
  Dialog d;
  d.start = start;
  d.rows = RowsOf(q, start);
  // Only a window of this thread can be the owner a modal dialog disables.
  if (owner && WinQueryWindowULong(owner, QWL_HMQ) != ULONG(win::CurrentQueue() ? win::CurrentQueue()->hmq : 0))
    owner = 0;
  HWND dlg = dlg::CreateDialog(HWND_DESKTOP, owner, JobPropsProc, Template(q, d.rows), 0, 0, nullptr,
                               [&](HWND h) { Fill(h, d, owner); });
  if (!dlg) {
    *failed = true;
    return false;
  }
  const ULONG result = WinProcessDlg(dlg);
  // The window goes while d is still alive, as its QWL_USER points there.
  WinDestroyWindow(dlg);
  // *chosen is written only on OK; after Cancel the caller's value stands and *failed is false.
  if (result != DID_OK) return false;
  *chosen = std::move(d.chosen);
  return true;
}

}  // namespace pm::spl
