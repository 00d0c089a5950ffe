// Queued printer device contexts: documents as jobs of the print system. "PM_Q_RAW" sends the
// bytes of DEVESC_RAWDATA as they are; "PM_Q_STD" sends each page drawn on the DC's page as a
// PostScript page.
#include "spl/printdc.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/error.h"
#include "gpi/ps.h"
#include "spl/cups_client.h"
#include "spl/postscript.h"

namespace pm::spl {

// The DC and a running escape share ownership, so the job lives on while an escape still uses it.
// StartDoc sets http, jobId and open together, and Abort or EndDoc clears them together. The order
// of locks is this one first, then the GPI lock, because TakePage takes the GPI lock inside an
// escape.
struct PrintJob {
  std::mutex lock;  // one escape at a time
  std::string queue;
  bool raw = false;
  Options options;
  int dpiX = 300, dpiY = 300;
  Http http;
  int jobId = 0;
  bool open = false;  // a document has been started
  int pages = 0;
  bool failed = false;  // the stream broke: the document can only be aborted
};

namespace {

using core::SetError;

const char* Field(LONG count, PDEVOPENDATA data, int i) { return count > i && data ? data[i] : nullptr; }

// "COP=n" among the blank-separated queue-processor parameters gives the number of copies.
void ParseProcParams(const char* params, Options& opts) {
  if (!params) return;
  std::string s(params, strnlen(params, 1024));
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    size_t e = s.find(' ', i);
    if (e == std::string::npos) e = s.size();
    const std::string tok = s.substr(i, e - i);
    // At least one character must follow the "=", and case does not matter: "cop=3" gives 3
    // copies, while "COP=0" and "COP=1000" are ignored. The entry is appended behind any copies
    // already there, and OpenPrinterDC lets the later one win.
    if (tok.size() > 4 && strncasecmp(tok.c_str(), "COP=", 4) == 0) {
      const long n = std::strtol(tok.c_str() + 4, nullptr, 10);
      if (n >= 1 && n <= 999) opts.emplace_back("copies", std::to_string(n));
    }
    i = e;
  }
}

void Put(Options& o, const std::string& name, const std::string& value) {
  for (auto& kv : o)
    if (kv.first == name) {
      kv.second = value;
      return;
    }
  o.emplace_back(name, value);
}

// Call with the GPI lock held, as both callers do. The returned pointer shares ownership and stays
// good after the lock is let go; use *out only under the lock.
std::shared_ptr<PrintJob> JobOf(HDC hdc, gpi::DevContext** out = nullptr) {
  gpi::DevContext* dc = gpi::FindDC(hdc);
  if (out) *out = dc;
  return dc ? dc->job : nullptr;
}

// White with a zero top byte is the value TakePage counts as blank. Rows are filled as 32-bit
// pels, the depth OpenPrinterDC gives the page.
void ClearPage(gpi::Surface& page) {
  std::lock_guard lk(page.Lock());
  for (int y = 0; y < page.Height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(page.Row(y));
    std::fill(row, row + page.Width(), 0x00ffffffu);
  }
}

// The page's pixels top row first as R, G, B, and the page made blank again. False when the DC
// has no page; *blank tells whether nothing was drawn.
bool TakePage(HDC hdc, std::vector<uint8_t>& rgb, int* cx, int* cy, bool* blank) {
  std::lock_guard g(gpi::GpiLock());
  gpi::DevContext* dc = gpi::FindDC(hdc);
  if (!dc || !dc->page) return false;
  gpi::Surface& page = *dc->page;
  *cx = page.Width();
  *cy = page.Height();
  rgb.resize(size_t(*cx) * size_t(*cy) * 3);
  *blank = true;
  {
    std::lock_guard lk(page.Lock());
    uint8_t* o = rgb.data();
    for (int y = *cy - 1; y >= 0; --y) {
      const auto* row = reinterpret_cast<const uint32_t*>(page.Row(y));
      for (int x = 0; x < *cx; ++x) {
        const uint32_t p = page.Bits() == 8 ? page.ToRGB(page.Row(y)[x]) : row[x] & 0xffffff;
        if (p != 0xffffff) *blank = false;
        *o++ = uint8_t(p >> 16);
        *o++ = uint8_t(p >> 8);
        *o++ = uint8_t(p);
      }
    }
  }
  // ClearPage takes the page lock itself, so the copy above has let it go; the GPI lock is held
  // over both.
  ClearPage(page);
  return true;
}

// Sends at most 1 MiB per call, so 2.5 MiB takes three. The first failure sets failed and nothing
// more is sent, so a caller may ignore the result: EndDoc looks at failed and aborts.
bool Write(PrintJob& j, const char* data, size_t n) {
  if (j.failed || !j.http) return false;
  while (n > 0) {
    const size_t chunk = std::min<size_t>(n, 1 << 20);
    if (cupsWriteRequestData(j.http.get(), data, chunk) != HTTP_STATUS_CONTINUE) {
      j.failed = true;
      return false;
    }
    data += chunk;
    n -= chunk;
  }
  return true;
}

// False when the DC has no page or the page could not be sent. A skipped blank page counts as
// success and takes no page number. Pels become points at 72 to the inch: 2550 pels at 300 dpi are
// 612 points.
bool EmitPage(HDC hdc, PrintJob& j, bool evenIfBlank) {
  std::vector<uint8_t> rgb;
  int cx = 0, cy = 0;
  bool blank = true;
  if (!TakePage(hdc, rgb, &cx, &cy, &blank)) return false;
  if (blank && !evenIfBlank) return true;
  ++j.pages;
  const Sink sink = [&](const char* d, size_t n) { return Write(j, d, n); };
  return PostScriptPage(sink, j.pages, rgb, cx, cy, cx * 72.0 / j.dpiX, cy * 72.0 / j.dpiY);
}

// The text ends at a zero byte, at the given count or after 255 bytes, whichever comes first.
// Control characters such as a line end become blanks.
std::string DocName(LONG n, const BYTE* p) {
  if (!p || n <= 0) return "Document";
  std::string s(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), size_t(std::min<LONG>(n, 255))));
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return s.empty() ? "Document" : s;
}

LONG StartDoc(HDC hdc, PrintJob& j, const std::string& title) {
  if (j.open) {
    SetError(PMERR_SPL_PRINT_ABORT);
    return DEVESC_ERROR;
  }
  j.http = Connect();
  if (!j.http) {
    SetError(PMERR_SPL_SPOOLER_NOT_INSTALLED);
    return DEVESC_ERROR;
  }
  int n = 0;
  cups_option_t* list = nullptr;
  for (const auto& [name, value] : j.options) n = cupsAddOption(name.c_str(), value.c_str(), n, &list);
  j.jobId = cupsCreateJob(j.http.get(), j.queue.c_str(), title.c_str(), n, list);
  cupsFreeOptions(n, list);
  if (j.jobId <= 0 ||
      cupsStartDocument(j.http.get(), j.queue.c_str(), j.jobId, title.c_str(),
                        j.raw ? CUPS_FORMAT_RAW : CUPS_FORMAT_POSTSCRIPT, 1) != HTTP_STATUS_CONTINUE) {
    if (j.jobId > 0) cupsCancelJob2(j.http.get(), j.queue.c_str(), j.jobId, 0);
    j.http.reset();
    j.jobId = 0;
    SetError(PMERR_SPL_QUEUE_ERROR);
    return DEVESC_ERROR;
  }
  j.open = true;
  j.failed = false;
  j.pages = 0;
  if (!j.raw) {
    std::vector<uint8_t> none;
    int cx = 0, cy = 0;
    bool blank = true;
    TakePage(hdc, none, &cx, &cy, &blank);  // drawing before the document starts is not printed
    const std::string prolog = PostScriptProlog(title, cx * 72.0 / j.dpiX, cy * 72.0 / j.dpiY);
    Write(j, prolog.data(), prolog.size());
  }
  return DEV_OK;
}

// Leaves the document unfinished and cancels its job, on a fresh connection: the print system
// never prints a document whose data did not end.
void Abort(PrintJob& j) {
  if (!j.open) return;
  j.http.reset();
  if (Http h = Connect()) cupsCancelJob2(h.get(), j.queue.c_str(), j.jobId, 0);
  j.open = false;
  j.jobId = 0;
}

LONG EndDoc(HDC hdc, PrintJob& j, PLONG plOutCount, PBYTE pbOutData) {
  if (!j.open) {
    SetError(PMERR_SPL_NO_DATA);
    return DEVESC_ERROR;
  }
  if (!j.raw) {
    // What was drawn since the last DEVESC_NEWFRAME becomes the last page. A blank one is left out
    // unless the document would have no page: two frames with nothing after them give 2 pages, no
    // frame and no drawing gives 1.
    EmitPage(hdc, j, j.pages == 0);
    const std::string trailer = PostScriptTrailer(j.pages);
    Write(j, trailer.data(), trailer.size());
  }
  // The successful IPP status codes end at IPP_STATUS_OK_CONFLICTING, so a greater one is an
  // error. A broken stream is aborted without trying to finish it.
  if (j.failed || cupsFinishDocument(j.http.get(), j.queue.c_str()) > IPP_STATUS_OK_CONFLICTING) {
    Abort(j);
    SetError(PMERR_SPL_PRINT_ABORT);
    return DEVESC_ERROR;
  }
  const int id = j.jobId;
  j.http.reset();
  j.open = false;
  j.jobId = 0;
  if (plOutCount && pbOutData && *plOutCount >= 2) {
    const USHORT jid = USHORT(id);
    std::memcpy(pbOutData, &jid, 2);
    *plOutCount = 2;
  }
  return DEV_OK;
}

}  // namespace

bool OpenPrinterDC(gpi::DevContext& dc, LONG type, LONG count, PDEVOPENDATA data) {
  const char* address = Field(count, data, 0);
  if (type != OD_INFO && type != OD_QUEUED) {
    SetError(PMERR_INV_DC_TYPE);
    return false;
  }
  // The queue: the logical address, else the one the driver data names.
  const auto* driv = reinterpret_cast<const DRIVDATA*>(Field(count, data, 2));
  std::optional<DriverData> dd = ReadDriverData(driv);
  std::string name = address && *address ? std::string(address, strnlen(address, 256)) : dd ? dd->queue : "";
  std::optional<QueueInfo> q = name.empty() ? std::nullopt : FindQueue(name);
  if (!q) {
    SetError(PMERR_SPL_INV_QUEUE_NAME);
    return false;
  }
  Options opts;
  // Options saved for another queue are dropped, as when the address names a different queue than
  // the driver data.
  if (dd && strcasecmp(dd->queue.c_str(), q->name.c_str()) == 0) opts = dd->options;
  // A resolution chosen in the job properties is the one pages are drawn at.
  for (const auto& [k, v] : opts)
    if (k == "printer-resolution") {
      // "600dpi" fills only x in the first pattern, so the second match copies it to y;
      // "1200x600dpi" gives 1200 by 600. Text that does not parse, or a value above 9600, leaves
      // the queue's own resolution.
      int x = 0, y = 0;
      if (std::sscanf(v.c_str(), "%dx%ddpi", &x, &y) != 2 && std::sscanf(v.c_str(), "%ddpi", &x) == 1) y = x;
      if (x > 0 && y > 0 && x <= 9600 && y <= 9600) {
          q->dpiX = x;
          q->dpiY = y;
        }
    }
  dc.caps = QueueCaps(*q);
  if (type == OD_INFO) return true;

  const char* dataType = Field(count, data, 3);
  auto job = std::make_shared<PrintJob>();
  if (!dataType || strcasecmp(dataType, "PM_Q_STD") == 0) {
    job->raw = false;
  } else if (strcasecmp(dataType, "PM_Q_RAW") == 0) {
    job->raw = true;
  } else {
    SetError(PMERR_SPL_INV_DATATYPE);
    return false;
  }
  job->queue = q->name;
  job->dpiX = q->dpiX;
  job->dpiY = q->dpiY;
  job->options = opts;
  ParseProcParams(Field(count, data, 6), opts);
  // opts can now hold copies twice, from the driver data and from "COP=". They are put in order,
  // so 2 followed by 3 leaves the job with a single copies of 3.
  for (const auto& [k, v] : opts)
    if (k == "copies") Put(job->options, k, v);
  if (!job->raw) {
    const LONG cx = dc.caps[CAPS_WIDTH], cy = dc.caps[CAPS_HEIGHT];
    // The limit is 2^28 pels, 1 GiB at 32 bits each, and the product is taken in 64 bits so it
    // cannot overflow. A page of 20000 by 20000 pels, 400 million, is refused.
    if (cx <= 0 || cy <= 0 || int64_t(cx) * cy > (int64_t(1) << 28)) {
      SetError(PMERR_SPL_NO_MEMORY);
      return false;
    }
    dc.page = std::make_unique<gpi::Surface>();
    dc.page->Create(cx, cy, 32);
    ClearPage(*dc.page);
  }
  dc.job = std::move(job);
  return true;
}

// A document still open is cancelled, not finished. The GPI lock is let go before the job's lock
// is taken: waiting for the job while holding it would deadlock with an escape that is about to
// enter TakePage.
void ClosePrinterDC(HDC hdc) {
  std::shared_ptr<PrintJob> job;
  {
    std::lock_guard g(gpi::GpiLock());
    job = JobOf(hdc);
  }
  if (!job) return;
  std::lock_guard jl(job->lock);
  Abort(*job);
}

}  // namespace pm::spl

using namespace pm::spl;

PM_EXTERN_C LONG APIENTRY DevEscape(HDC hdc, LONG lCode, LONG lInCount, PBYTE pbInData, PLONG plOutCount,
                                    PBYTE pbOutData) {
  std::shared_ptr<PrintJob> job;
  {
    std::lock_guard g(pm::gpi::GpiLock());
    pm::gpi::DevContext* dc = nullptr;
    job = JobOf(hdc, &dc);
    if (!dc) {
      pm::core::SetError(PMERR_INV_HDC);
      return DEVESC_ERROR;
    }
  }
  if (lCode == DEVESC_QUERYESCSUPPORT) {
    if (!pbInData || lInCount < 4) return DEVESC_NOTIMPLEMENTED;
    LONG code;
    std::memcpy(&code, pbInData, 4);
    const bool known = code == DEVESC_QUERYESCSUPPORT || code == DEVESC_STARTDOC || code == DEVESC_ENDDOC ||
                       code == DEVESC_ABORTDOC || code == DEVESC_NEWFRAME || code == DEVESC_RAWDATA;
    return job && known ? DEV_OK : DEVESC_NOTIMPLEMENTED;
  }
  if (!job) return DEVESC_NOTIMPLEMENTED;
  std::lock_guard jl(job->lock);
  PrintJob& j = *job;
  switch (lCode) {
    case DEVESC_STARTDOC: return StartDoc(hdc, j, DocName(lInCount, pbInData));
    case DEVESC_ENDDOC: return EndDoc(hdc, j, plOutCount, pbOutData);
    case DEVESC_ABORTDOC:
      if (!j.open) {
        pm::core::SetError(PMERR_SPL_NO_DATA);
        return DEVESC_ERROR;
      }
      Abort(j);
      return DEV_OK;
    case DEVESC_NEWFRAME:
      if (!j.open) {
        pm::core::SetError(PMERR_SPL_NO_DATA);
        return DEVESC_ERROR;
      }
      // Unlike the end of the document, a frame sends its page even when it is blank. In a raw job
      // the escape succeeds without sending anything.
      if (!j.raw && !EmitPage(hdc, j, true)) {
        pm::core::SetError(PMERR_SPL_PRINT_ABORT);
        return DEVESC_ERROR;
      }
      return DEV_OK;
    case DEVESC_RAWDATA:
      // A count of 0 is accepted even with a null pointer and sends nothing. The error set tells a
      // missing document from a bad count or pointer.
      if (!j.open || lInCount < 0 || (lInCount > 0 && !pbInData)) {
        pm::core::SetError(j.open ? PMERR_INV_LENGTH_OR_COUNT : PMERR_SPL_NO_DATA);
        return DEVESC_ERROR;
      }
      if (!Write(j, reinterpret_cast<const char*>(pbInData), size_t(lInCount))) {
        pm::core::SetError(PMERR_SPL_PRINT_ABORT);
        return DEVESC_ERROR;
      }
      return DEV_OK;
    default: return DEVESC_NOTIMPLEMENTED;
  }
}
