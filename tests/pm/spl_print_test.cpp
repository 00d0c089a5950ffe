// Printing on a private print system: queues and their driver data, the default queue in the
// system profile, capabilities, a raw job's bytes and a page drawn with GPI calls, rendered back
// with Ghostscript.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pm/pm.h"
#include "pm/pmdev.h"
#include "pm/pmgpidraw.h"
#include "pm/pmspl.h"
#include "pm/pmtest.h"
#include "spl/cups_client.h"
#include "spl/jobprops.h"

namespace {

// Prints to a private cupsd that a shell script starts in a temporary directory, and compares what
// comes out with what was sent. The suite's set-up fills g_dir and g_ready and sets CUPS_SERVER
// before the first print call. A typical test goes from Queues through Find and Open to the
// STARTDOC escape, sends its data, takes the job id from EndDoc and reads the result with JobFile.
// The dialog test posts a message to a helper window, whose procedure runs g_script while the
// dialog is up.
std::string g_dir;
// Stays false when the script could not start the daemon; SetUp then skips every test of the
// suite.
bool g_ready = false;

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Waits for the job file the queue's backend writes.
std::string JobFile(const std::string& queue, int jobId) {
  const std::string path = g_dir + "/out/" + queue + "-" + std::to_string(jobId);
  // Printing goes on after the document has ended, so this polls for up to 200 * 50 ms = 10
  // seconds. The file is read as soon as its name exists, which relies on the backend giving it
  // that name once it is complete. A job that never arrives gives an empty string.
  for (int i = 0; i < 200; ++i) {
    struct stat st{};
    if (stat(path.c_str(), &st) == 0) return ReadFile(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

// A window whose posted message runs the script inside a modal loop: the dialog is up by then.
constexpr ULONG kScript = WM_USER + 1;
// Set before the message is posted and read when it is dispatched, so it has to outlive the
// function that posts.
std::function<void(HWND)> g_script;
MRESULT EXPENTRY ScriptProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == kScript) {
    // The active window is looked up at this point, not when the message was posted, because the
    // dialog did not exist then.
    if (g_script) g_script(WinQueryActiveWindow(HWND_DESKTOP));
    return nullptr;
  }
  return WinDefWindowProc(h, msg, mp1, mp2);
}

// The window's rectangle is in its own coordinates, while the test clicks take screen coordinates,
// so the centre is mapped to the desktop.
POINTL CenterOnScreen(HWND h) {
  RECTL r;
  WinQueryWindowRect(h, &r);
  POINTL p{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
  WinMapWindowPoints(h, HWND_DESKTOP, &p, 1);
  return p;
}

// The shell's exit status is 0 only when the program was found and ran; the page test skips itself
// otherwise.
bool HaveGhostscript() { return std::system("gs --version > /dev/null 2>&1") == 0; }

// One daemon serves the whole suite, since starting it is part of the suite's set-up, while each
// test gets an anchor block and message queue of its own. Job ids and printed files therefore
// carry over from test to test, and a test must go by the id it was given.
class SplTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp writes the final name over the X's, so this has to be a writable array, and it holds
    // the directory's name afterwards.
    char tmpl[] = "/tmp/pmsvc-spl-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    g_dir = tmpl;
    const std::string script = std::string(ORV_SOURCE) + "/tests/pm/spl_cupsd.sh";
    const int rc = std::system(("sh '" + script + "' start '" + g_dir + "'").c_str());
    // std::system returns a wait status and not the exit code itself; a shell ended by a signal
    // must not count as a start.
    g_ready = WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
    // The print system is asked for the first time only after this.
    setenv("CUPS_SERVER", (g_dir + "/cups.sock").c_str(), 1);
    ASSERT_TRUE(pm::test::Start("headless:320x240x24"));
  }
  static void TearDownTestSuite() {
    const std::string script = std::string(ORV_SOURCE) + "/tests/pm/spl_cupsd.sh";
    // The daemon is stopped before its directory goes. The semicolon lets the removal run even if
    // stopping reports an error.
    std::system(("sh '" + script + "' stop '" + g_dir + "' ; rm -rf '" + g_dir + "'").c_str());
  }
  void SetUp() override {
    if (!g_ready) GTEST_SKIP() << "no cupsd to start";
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when both handles are still 0.
    if (hmq) WinDestroyMsgQueue(hmq);
    if (hab) WinTerminate(hab);
  }

  // The queues, as the settings service reads them: ask for the size, then for the records.
  std::vector<uint8_t> Queues(ULONG* count) {
    ULONG returned = 0, total = 0, needed = 0;
    // Without a buffer the call is expected to fail, but it still reports in "needed" the bytes
    // that the second call has to offer.
    EXPECT_EQ(SplEnumQueue(nullptr, 3, nullptr, 0, &returned, &total, &needed, nullptr), ULONG(NERR_BufTooSmall));
    std::vector<uint8_t> buf(needed);
    EXPECT_EQ(SplEnumQueue(nullptr, 3, buf.data(), needed, &returned, &total, &needed, nullptr), ULONG(NO_ERROR));
    *count = returned;
    // The records hold pointers into this buffer. Returning the vector hands over its storage, so
    // they stay valid; a copy of the vector would have records that still point into the old one.
    return buf;
  }
  // The result points into buf and is good only as long as buf lives and is not resized. It is
  // null when no queue has the name.
  PPRQINFO3 Find(std::vector<uint8_t>& buf, ULONG count, const char* name) {
    // The fixed-size records stand one after another at the start of the buffer, so they can be
    // indexed as an array.
    auto* q = reinterpret_cast<PPRQINFO3>(buf.data());
    for (ULONG i = 0; i < count; ++i)
      if (std::strcmp(q[i].pszName, name) == 0) return &q[i];
    return nullptr;
  }
  HDC Open(LONG type, PPRQINFO3 q, const char* dataType, const char* params = nullptr) {
    char driver[64];
    // The queue gives driver and device as one name, such as "CUPS.Local Raw Printer", while
    // opening takes the driver alone. The copy is cut at the first dot, which leaves "CUPS" and
    // the record untouched; the name must contain a dot.
    std::snprintf(driver, sizeof driver, "%s", q->pszDriverName);
    *std::strchr(driver, '.') = 0;
    DEVOPENSTRUC dop{};
    dop.pszLogAddress = q->pszName;
    dop.pszDriverName = driver;
    dop.pdriv = q->pDriverData;
    dop.pszDataType = const_cast<PSZ>(dataType);
    dop.pszComment = q->pszComment;
    dop.pszQueueProcName = q->pszPrProc;
    dop.pszQueueProcParams = const_cast<PSZ>(params);
    // The number says how many leading fields of the structure count. Three reach as far as the
    // driver data, which is enough for an information context; six add data type, comment and
    // queue processor, and seven the processor's parameters.
    return DevOpenDC(hab, type, "*", type == OD_INFO ? 3 : (params ? 7 : 6), reinterpret_cast<PDEVOPENDATA>(&dop), 0);
  }
  int EndDoc(HDC hdc) {
    // The escape returns the job id in two bytes, hence the USHORT and the length of 2. If it
    // fails, the id is most likely still 0, which no test takes for a job.
    USHORT id = 0;
    LONG cb = 2;
    EXPECT_EQ(DevEscape(hdc, DEVESC_ENDDOC, 0, nullptr, &cb, reinterpret_cast<PBYTE>(&id)), DEV_OK);
    return id;
  }

  HAB hab = 0;
  HMQ hmq = 0;
};

TEST_F(SplTest, QueuesComeWithNamesCommentsDriverNamesAndDriverData) {
  ULONG count = 0;
  std::vector<uint8_t> buf = Queues(&count);
  ASSERT_EQ(count, 2u);
  PPRQINFO3 raw = Find(buf, count, "orvraw");
  ASSERT_NE(raw, nullptr);
  EXPECT_STREQ(raw->pszComment, "Raw test queue");
  EXPECT_STREQ(raw->pszDriverName, "CUPS.Local Raw Printer");
  ASSERT_NE(raw->pDriverData, nullptr);
  // Everything the records point to lies inside the caller's buffer.
  const auto* end = buf.data() + buf.size();
  EXPECT_GE(reinterpret_cast<uint8_t*>(raw->pDriverData), buf.data());
  EXPECT_LE(reinterpret_cast<uint8_t*>(raw->pDriverData) + raw->pDriverData->cb, end);
  // Strictly more than the bare structure: the driver keeps data of its own behind the fixed head.
  EXPECT_GT(raw->pDriverData->cb, LONG(sizeof(DRIVDATA)));

  // A buffer for one record gives that one and says there is more.
  ULONG returned = 0, total = 0, needed = 0;
  SplEnumQueue(nullptr, 3, nullptr, 0, &returned, &total, &needed, nullptr);
  // Half of what two records need, plus a little, has room for one record but not for both.
  std::vector<uint8_t> small(needed / 2 + 8);
  EXPECT_EQ(SplEnumQueue(nullptr, 3, small.data(), ULONG(small.size()), &returned, &total, &needed, nullptr),
            ULONG(ERROR_MORE_DATA));
  EXPECT_EQ(returned, 1u);
  EXPECT_EQ(total, 2u);
  EXPECT_EQ(SplEnumQueue(nullptr, 4, nullptr, 0, &returned, &total, &needed, nullptr), ULONG(ERROR_INVALID_LEVEL));
}

TEST_F(SplTest, TheDefaultQueueIsInTheSystemProfileAsThePlatformStoresIt) {
  char buf[65];
  PrfQueryProfileString(HINI_PROFILE, "PM_SPOOLER", "PRINTER", ";", buf, sizeof buf);
  // The stored value is the queue's name with a semicolon after it. The default passed in is a
  // bare ";", so a missing entry cannot pass for a found one.
  EXPECT_STREQ(buf, "orvraw;");
  PrfQueryProfileString(HINI_SYSTEMPROFILE, "PM_SPOOLER", "QUEUE", ";", buf, sizeof buf);
  EXPECT_STREQ(buf, "orvraw;");
}

TEST_F(SplTest, AnInformationContextAnswersFromTheQueuesPageAndResolution) {
  ULONG count = 0;
  std::vector<uint8_t> buf = Queues(&count);
  PPRQINFO3 q = Find(buf, count, "orvsmall");
  ASSERT_NE(q, nullptr);
  HDC hdc = Open(OD_INFO, q, nullptr);
  ASSERT_NE(hdc, DEV_ERROR);
  LONG caps[CAPS_COUNT] = {};
  ASSERT_TRUE(DevQueryCaps(hdc, 0, CAPS_COUNT, caps));
  // Turns pels per metre into dots per inch, that is times 0.0254, with 5000 added to round to the
  // nearest. For example, 11811 gives (2999994 + 5000) / 10000 = 300.
  const LONG dpi = (caps[CAPS_HORIZONTAL_RESOLUTION] * 254 + 5000) / 10000;
  EXPECT_GT(dpi, 0);
  // A7 portrait: 74 x 105 mm.
  EXPECT_NEAR(caps[CAPS_WIDTH], 74 * dpi * 10 / 254, 1);
  // Millimetres times dpi over 25.4, in whole numbers: at 300 dpi, 105 * 300 * 10 / 254 gives
  // 1240. The slack of one pel takes up the rounding.
  EXPECT_NEAR(caps[CAPS_HEIGHT], 105 * dpi * 10 / 254, 1);
  EXPECT_EQ(caps[CAPS_VERTICAL_RESOLUTION], caps[CAPS_HORIZONTAL_RESOLUTION]);
  EXPECT_EQ(caps[CAPS_TECHNOLOGY], CAPS_TECH_RASTER_PRINTER);
  EXPECT_EQ(caps[CAPS_PHYS_COLORS], 2);  // the queue prints monochrome
  // An information context has no document.
  EXPECT_EQ(DevEscape(hdc, DEVESC_STARTDOC, 0, nullptr, nullptr, nullptr), DEVESC_NOTIMPLEMENTED);
  EXPECT_EQ(DevCloseDC(hdc), DEV_OK);

  DEVOPENSTRUC dop{};
  dop.pszLogAddress = const_cast<PSZ>("no-such-queue");
  dop.pszDriverName = const_cast<PSZ>("CUPS");
  EXPECT_EQ(DevOpenDC(hab, OD_INFO, "*", 3, reinterpret_cast<PDEVOPENDATA>(&dop), 0), DEV_ERROR);
  // The queue exists this time and the count of 4 takes in the data type, so the unknown type is
  // what makes the call fail.
  dop.pszLogAddress = q->pszName;
  dop.pszDataType = const_cast<PSZ>("PM_Q_BOGUS");
  EXPECT_EQ(DevOpenDC(hab, OD_QUEUED, "*", 4, reinterpret_cast<PDEVOPENDATA>(&dop), 0), DEV_ERROR);
}

TEST_F(SplTest, ARawJobsBytesArriveUnchanged) {
  ULONG count = 0;
  std::vector<uint8_t> buf = Queues(&count);
  PPRQINFO3 q = Find(buf, count, "orvraw");
  ASSERT_NE(q, nullptr);
  HDC hdc = Open(OD_QUEUED, q, "PM_Q_RAW", "COP=2");
  ASSERT_NE(hdc, DEV_ERROR);
  std::string data;
  // Because 7 is odd, i * 7 runs through all 256 byte values before it repeats.
  for (int i = 0; i < 200000; ++i) data += char((i * 7) & 0xff);  // NULs, high bytes, "%!" and all
  data.insert(0, "%!PS raw\n");
  const char title[] = "Raw job";
  ASSERT_EQ(DevEscape(hdc, DEVESC_STARTDOC, LONG(std::strlen(title)), PBYTE(title), nullptr, nullptr), DEV_OK);
  // A second start while the document runs fails.
  EXPECT_EQ(DevEscape(hdc, DEVESC_STARTDOC, 0, nullptr, nullptr, nullptr), DEVESC_ERROR);
  // The 200009 bytes go out in two calls, 100000 and 100009, and must join without a gap or an
  // extra byte.
  ASSERT_EQ(DevEscape(hdc, DEVESC_RAWDATA, 100000, PBYTE(data.data()), nullptr, nullptr), DEV_OK);
  ASSERT_EQ(DevEscape(hdc, DEVESC_RAWDATA, LONG(data.size() - 100000), PBYTE(data.data() + 100000), nullptr, nullptr),
            DEV_OK);
  // A new page is accepted in a raw document but must leave no trace in the bytes, as the
  // comparison with the job file shows.
  EXPECT_EQ(DevEscape(hdc, DEVESC_NEWFRAME, 0, nullptr, nullptr, nullptr), DEV_OK);
  const int id = EndDoc(hdc);
  EXPECT_GT(id, 0);
  EXPECT_EQ(DevCloseDC(hdc), DEV_OK);
  EXPECT_EQ(JobFile("orvraw", id), data);
}

TEST_F(SplTest, EscapesOutsideADocumentFailAndAnAbortedDocumentIsNotPrinted) {
  ULONG count = 0;
  std::vector<uint8_t> buf = Queues(&count);
  PPRQINFO3 q = Find(buf, count, "orvraw");
  ASSERT_NE(q, nullptr);
  HDC hdc = Open(OD_QUEUED, q, "PM_Q_RAW");
  ASSERT_NE(hdc, DEV_ERROR);
  // The context is open but no document has been started, so data, end and abort are each refused.
  EXPECT_EQ(DevEscape(hdc, DEVESC_RAWDATA, 3, PBYTE("abc"), nullptr, nullptr), DEVESC_ERROR);
  EXPECT_EQ(DevEscape(hdc, DEVESC_ENDDOC, 0, nullptr, nullptr, nullptr), DEVESC_ERROR);
  EXPECT_EQ(DevEscape(hdc, DEVESC_ABORTDOC, 0, nullptr, nullptr, nullptr), DEVESC_ERROR);
  ASSERT_EQ(DevEscape(hdc, DEVESC_STARTDOC, 0, nullptr, nullptr, nullptr), DEV_OK);
  ASSERT_EQ(DevEscape(hdc, DEVESC_RAWDATA, 3, PBYTE("abc"), nullptr, nullptr), DEV_OK);
  EXPECT_EQ(DevEscape(hdc, DEVESC_ABORTDOC, 0, nullptr, nullptr, nullptr), DEV_OK);
  // The next document on the same context prints.
  ASSERT_EQ(DevEscape(hdc, DEVESC_STARTDOC, 0, nullptr, nullptr, nullptr), DEV_OK);
  ASSERT_EQ(DevEscape(hdc, DEVESC_RAWDATA, 3, PBYTE("xyz"), nullptr, nullptr), DEV_OK);
  const int id = EndDoc(hdc);
  EXPECT_EQ(JobFile("orvraw", id), "xyz");
  // The aborted job's file never appeared.
  struct stat st{};
  // Takes the aborted job to have the id just before this one, as the two documents were started
  // one after the other.
  EXPECT_NE(stat((g_dir + "/out/orvraw-" + std::to_string(id - 1)).c_str(), &st), 0);
  DevCloseDC(hdc);
  EXPECT_EQ(DevEscape(hdc, DEVESC_STARTDOC, 0, nullptr, nullptr, nullptr), DEVESC_ERROR);  // closed
}

TEST_F(SplTest, APageDrawnWithGpiCallsPrintsWhatWasDrawn) {
  if (!HaveGhostscript()) GTEST_SKIP() << "no Ghostscript to render the page";
  ULONG count = 0;
  std::vector<uint8_t> buf = Queues(&count);
  PPRQINFO3 q = Find(buf, count, "orvsmall");
  ASSERT_NE(q, nullptr);
  HDC hdc = Open(OD_QUEUED, q, "PM_Q_STD");
  ASSERT_NE(hdc, DEV_ERROR);
  LONG cx = 0, cy = 0, ppm = 0;
  DevQueryCaps(hdc, CAPS_WIDTH, 1, &cx);
  DevQueryCaps(hdc, CAPS_HEIGHT, 1, &cy);
  DevQueryCaps(hdc, CAPS_HORIZONTAL_RESOLUTION, 1, &ppm);
  SIZEL size{0, 0};
  // The units are pels, so the sizes read from the context can be used as drawing coordinates
  // directly. A size of 0 by 0 asks for the device's own page, and GPIA_ASSOC ties the space to
  // the context at once, so the drawing goes to the printer.
  HPS hps = GpiCreatePS(hab, hdc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  ASSERT_NE(hps, 0u);
  ASSERT_EQ(DevEscape(hdc, DEVESC_STARTDOC, 4, PBYTE("Page"), nullptr, nullptr), DEV_OK);
  // A filled box in the lower left quarter.
  GpiSetColor(hps, CLR_BLACK);
  POINTL p0{cx / 8, cy / 8}, p1{cx / 2, cy / 2};
  GpiMove(hps, &p0);
  GpiBox(hps, DRO_FILL, &p1, 0, 0);
  const int id = EndDoc(hdc);
  // The presentation space lets go of the context before it is destroyed, and the context is
  // closed last.
  GpiAssociate(hps, 0);
  GpiDestroyPS(hps);
  DevCloseDC(hdc);
  const std::string ps = JobFile("orvsmall", id);
  ASSERT_FALSE(ps.empty());
  // Searching backwards from position 0 can match only at the very start, so this tests the
  // prefix.
  EXPECT_EQ(ps.rfind("%!PS-Adobe-3.0", 0), 0u);

  // Rendered back at the device resolution, the box is black and the rest white.
  const std::string psPath = g_dir + "/page.ps", ppmPath = g_dir + "/page.ppm";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // Ghostscript opens it.
  std::ofstream(psPath, std::ios::binary) << ps;
  // Rendering at the printer's own resolution makes one pixel of the picture one pel of the page,
  // so the sizes and positions below can be compared without scaling.
  const LONG dpi = (ppm * 254 + 5000) / 10000;
  const std::string gs = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r" + std::to_string(dpi) +
                         " -sOutputFile='" + ppmPath + "' '" + psPath + "'";
  ASSERT_EQ(std::system(gs.c_str()), 0);
  std::ifstream in(ppmPath, std::ios::binary);
  std::string magic;
  in >> magic;
  auto number = [&] {  // the header's numbers, past "#" comments
    in >> std::ws;
    while (in.peek() == '#') {
      std::string comment;
      std::getline(in, comment);
      in >> std::ws;
    }
    int v = 0;
    in >> v;
    return v;
  };
  const int w = number(), h = number();
  number();  // the largest value
  // Exactly one white-space byte separates the header from the pixels. Reading it here keeps the
  // binary data aligned; skipping more could swallow pixel bytes that look like spaces.
  in.get();
  ASSERT_EQ(magic, "P6");
  EXPECT_NEAR(w, cx, 1);
  EXPECT_NEAR(h, cy, 1);
  std::vector<uint8_t> px(size_t(w) * h * 3);
  in.read(reinterpret_cast<char*>(px.data()), std::streamsize(px.size()));
  auto at = [&](LONG x, LONG y) {  // page coordinates, origin bottom left
    // The picture's rows run from the top down, so the page's row y is row h - 1 - y of the file;
    // each pixel takes three bytes.
    const size_t i = (size_t(h - 1 - y) * w + x) * 3;
    return (uint32_t(px[i]) << 16) | (uint32_t(px[i + 1]) << 8) | px[i + 2];
  };
  // The box runs from 1/8 to 1/2 of the page both ways. A quarter lies inside it; the other points
  // lie beyond its upper right corner, before its lower left corner, and 3 pels past its right
  // edge.
  EXPECT_EQ(at(cx / 4, cy / 4), 0x000000u);
  EXPECT_EQ(at(cx * 3 / 4, cy * 3 / 4), 0xffffffu);
  EXPECT_EQ(at(cx / 16, cy / 16), 0xffffffu);
  EXPECT_EQ(at(cx / 2 + 3, cy / 4), 0xffffffu);
}

TEST_F(SplTest, JobPropertiesFillTheQueuesDefaultsInTheDriverData) {
  // Called without a buffer, the function returns the number of bytes it needs.
  const LONG size = DevPostDeviceModes(hab, nullptr, "CUPS", "Local Raw Printer", "orvsmall", DPDM_QUERYJOBPROP);
  ASSERT_GT(size, LONG(sizeof(DRIVDATA)));
  std::vector<uint8_t> data(static_cast<size_t>(size));
  auto* d = reinterpret_cast<PDRIVDATA>(data.data());
  // The caller has to state the size of the buffer before the call that fills it.
  d->cb = size;
  EXPECT_EQ(DevPostDeviceModes(hab, d, "CUPS", "Local Raw Printer", "orvsmall", DPDM_QUERYJOBPROP), DEV_OK);
  EXPECT_EQ(d->cb, size);
  // The filled driver data names its queue: an information context opens from it alone.
  DEVOPENSTRUC dop{};
  dop.pszDriverName = const_cast<PSZ>("CUPS");
  dop.pdriv = d;
  HDC hdc = DevOpenDC(hab, OD_INFO, "*", 3, reinterpret_cast<PDEVOPENDATA>(&dop), 0);
  EXPECT_NE(hdc, DEV_ERROR);
  DevCloseDC(hdc);
  EXPECT_EQ(DevPostDeviceModes(hab, d, "CUPS", nullptr, "no-such-queue", DPDM_QUERYJOBPROP), DEV_OK);  // its own queue
  std::vector<uint8_t> junk(64, 0xAB);
  auto* j = reinterpret_cast<PDRIVDATA>(junk.data());
  // The length is plausible but the contents are not driver data, so no queue can be read from
  // them, and the name given does not exist either.
  j->cb = 64;
  EXPECT_EQ(DevPostDeviceModes(hab, j, "CUPS", nullptr, "no-such-queue", DPDM_QUERYJOBPROP), DPDM_ERROR);
}

TEST_F(SplTest, TheJobPropertiesDialogChangesTheDriverDataAndAJobCarriesTheChoice) {
  ULONG count = 0;
  std::vector<uint8_t> buf = Queues(&count);
  PPRQINFO3 q = Find(buf, count, "orvraw");
  ASSERT_NE(q, nullptr);
  ASSERT_TRUE(WinRegisterClass(hab, "SplScript", ScriptProc, 0, 0));
  // An object window takes messages but is never shown, so it does not take the activation away
  // from the dialog.
  HWND helper = WinCreateWindow(HWND_OBJECT, "SplScript", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
  ASSERT_NE(helper, 0u);
  // Up twice on the copies, then the button.
  auto script = [&](USHORT button) {
    // The button is captured by value, because this function has returned by the time the script
    // runs.
    g_script = [button](HWND dlg) {
      HWND copies = 0;
      for (USHORT i = 0; i < 20 && !copies; ++i) {
        char text[32] = "";
        WinQueryDlgItemText(dlg, pm::spl::kJobPropLabelId + i, sizeof text, text);
        if (std::strcmp(text, "copies:") == 0) copies = WinWindowFromID(dlg, pm::spl::kJobPropControlId + i);
      }
      ASSERT_NE(copies, 0u);
      const POINTL c = CenterOnScreen(copies), b = CenterOnScreen(WinWindowFromID(dlg, button));
      pm::test::Click(c.x, c.y);
      pm::test::PressKey(VK_UP);
      pm::test::PressKey(VK_UP);
      pm::test::Click(b.x, b.y);
    };
    // Posted ahead of the call that opens the dialog, as that call does not return until the
    // dialog is closed.
    WinPostMsg(helper, kScript, nullptr, nullptr);
  };
  // This is the queue record's own driver data inside buf. What the dialog writes through it is
  // what Open passes on with q further down.
  PDRIVDATA d = q->pDriverData;
  // A copy of the bytes, to tell later what changed.
  const std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(d), reinterpret_cast<uint8_t*>(d) + d->cb);

  script(DID_CANCEL);
  EXPECT_EQ(DevPostDeviceModes(hab, d, "CUPS", "Local Raw Printer", q->pszName, DPDM_POSTJOBPROP), DPDM_NONE);
  EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<uint8_t*>(d), reinterpret_cast<uint8_t*>(d) + d->cb), before);
  pm::test::RunUntilIdle();

  script(DID_OK);
  EXPECT_EQ(DevPostDeviceModes(hab, d, "CUPS", "Local Raw Printer", q->pszName, DPDM_CHANGEPROP), DEV_OK);
  pm::test::RunUntilIdle();
  g_script = nullptr;
  std::optional<pm::spl::DriverData> dd = pm::spl::ReadDriverData(d);
  ASSERT_TRUE(dd);
  EXPECT_EQ(dd->queue, "orvraw");
  // The copies start at 1 and go up twice. Exactly one pair with the value 3 shows that it was not
  // entered a second time.
  EXPECT_EQ(std::count(dd->options.begin(), dd->options.end(), std::pair<std::string, std::string>("copies", "3")), 1);
  // The new choices have to fit the size the data already had, as the buffer belongs to the
  // caller.
  EXPECT_EQ(d->cb, LONG(before.size()));
  EXPECT_EQ(std::memcmp(d, before.data(), offsetof(DRIVDATA, abGeneralData)), 0);  // the head stays

  // A job of a context opened on the changed driver data prints three copies.
  HDC hdc = Open(OD_QUEUED, q, "PM_Q_RAW");
  ASSERT_NE(hdc, DEV_ERROR);
  ASSERT_EQ(DevEscape(hdc, DEVESC_STARTDOC, 0, nullptr, nullptr, nullptr), DEV_OK);
  ASSERT_EQ(DevEscape(hdc, DEVESC_RAWDATA, 3, PBYTE("abc"), nullptr, nullptr), DEV_OK);
  const int id = EndDoc(hdc);
  DevCloseDC(hdc);
  EXPECT_EQ(JobFile("orvraw", id), "abc");
  // The backend leaves its arguments next to the job file, with the number of copies on the first
  // line; the data itself holds the job once.
  const std::string args = ReadFile(g_dir + "/out/orvraw-" + std::to_string(id) + ".args");
  EXPECT_EQ(args.substr(0, args.find('\n')), "3");
  WinDestroyWindow(helper);
}

}  // namespace
