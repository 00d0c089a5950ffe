// SplEnumQueue, the driver data of a queue and the system profile's default queue.
#include <strings.h>

#include <cstddef>
#include <cstring>

#include "core/error.h"
#include "pm/pmdos.h"
#include "prf/national.h"
#include "spl/cups_client.h"

namespace pm::spl {
namespace {

// Stores a print queue's name and chosen options inside the general data of a DRIVDATA, and hands
// queues to callers as level 3 records. General builds the byte form, MakeDriverData and
// WriteDriverData put it into a block, and ReadDriverData takes it apart again. SplEnumQueue lists
// the queues, makes driver data from their default options and packs records, texts and driver
// data into the caller's buffer. AddSpoolerDefaults separately puts the default queue into a
// profile store. Writer and reader share one layout, so a change to one needs the same change in
// the other.
constexpr char kMagic[4] = {'O', 'R', 'V', 'Q'};
constexpr size_t kHead = offsetof(DRIVDATA, abGeneralData);

// Low byte first, the order take16 in ReadDriverData expects: 300 is stored as 0x2c, 0x01.
void Put16(std::vector<uint8_t>& v, size_t n) {
  v.push_back(uint8_t(n & 0xff));
  v.push_back(uint8_t(n >> 8));
}

// Options whose name or value fails the filter are left out without an error. The reader splits at
// newlines and at the first '=' of a line.
std::string OptionText(const Options& o) {
  std::string s;
  for (const auto& [n, v] : o)
    if (SafeOptionName(n) && SafeOptionValue(v)) s += n + "=" + v + "\n";
  return s;
}

// The general data of driver data: magic, queue name, options, each length-prefixed.
std::vector<uint8_t> General(const DriverData& d) {
  std::vector<uint8_t> g(kMagic, kMagic + 4);
  Put16(g, d.queue.size());
  g.insert(g.end(), d.queue.begin(), d.queue.end());
  const std::string text = OptionText(d.options);
  Put16(g, text.size());
  g.insert(g.end(), text.begin(), text.end());
  return g;
}

}  // namespace

std::vector<uint8_t> MakeDriverData(const QueueInfo& q, const Options& chosen) {
  std::vector<uint8_t> out(kDriverDataSize, 0);
  auto* d = reinterpret_cast<DRIVDATA*>(out.data());
  // WriteDriverData measures its room from cb, so cb has to be set before that call.
  d->cb = LONG(kDriverDataSize);
  d->lVersion = 1;
  // The buffer starts as zeros and the copy stops one byte short, so a long model name is cut but
  // still ends in a NUL.
  std::strncpy(d->szDeviceName, q.makeModel.empty() ? q.name.c_str() : q.makeModel.c_str(), sizeof d->szDeviceName - 1);
  WriteDriverData(d, DriverData{q.name, chosen});
  return out;
}

std::optional<DriverData> ReadDriverData(const DRIVDATA* d) {
  // The 8 bytes are the smallest general data possible: the magic and two 16-bit lengths of zero.
  if (!d || d->cb < LONG(kHead + 8) || d->cb > LONG(64 * 1024)) return std::nullopt;
  const auto* p = reinterpret_cast<const uint8_t*>(d) + kHead;
  const size_t n = size_t(d->cb) - kHead;
  if (std::memcmp(p, kMagic, 4) != 0) return std::nullopt;
  size_t pos = 4;
  auto take16 = [&](size_t* v) {
    if (pos + 2 > n) return false;
    *v = size_t(p[pos]) | size_t(p[pos + 1]) << 8;
    pos += 2;
    return true;
  };
  DriverData out;
  size_t len = 0;
  if (!take16(&len) || pos + len > n) return std::nullopt;
  out.queue.assign(reinterpret_cast<const char*>(p + pos), len);
  pos += len;
  if (!take16(&len) || pos + len > n) return std::nullopt;
  const std::string text(reinterpret_cast<const char*>(p + pos), len);
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const size_t eq = line.find('=');
    // For "PageSize=A4\n", end is 11 and eq is 8, which gives "PageSize" and "A4"; start becomes
    // 12 and the loop ends. A line without '=' is skipped.
    if (eq != std::string::npos && SafeOptionName(line.substr(0, eq)) && SafeOptionValue(line.substr(eq + 1)))
      out.options.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    start = end + 1;
  }
  return out;
}

// d->cb must already hold the size of the whole block. When the data does not fit, the block is
// left as it was.
bool WriteDriverData(DRIVDATA* d, const DriverData& data) {
  if (!d || d->cb < LONG(kHead) || d->cb > LONG(64 * 1024)) return false;
  const std::vector<uint8_t> g = General(data);
  const size_t room = size_t(d->cb) - kHead;
  if (g.size() > room) return false;
  auto* p = reinterpret_cast<uint8_t*>(d) + kHead;
  std::memcpy(p, g.data(), g.size());
  // Clears what a longer, earlier option list may have left behind.
  std::memset(p + g.size(), 0, room - g.size());
  return true;
}

}  // namespace pm::spl

namespace pm::prf {

void AddSpoolerDefaults(Store& store) {
  const std::string q = pm::spl::DefaultQueue();
  // Without a default queue neither key is set.
  if (q.empty()) return;
  const std::string v = q + ";";
  std::vector<uint8_t> text(v.begin(), v.end());
  text.push_back(0);
  store.Set(kSpoolerApp, "QUEUE", text);
  store.Set(kSpoolerApp, "PRINTER", text);
}

}  // namespace pm::prf

using namespace pm::spl;

PM_EXTERN_C SPLERR APIENTRY SplEnumQueue(PSZ pszComputerName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                                         PULONG pcReturned, PULONG pcTotal, PULONG pcbNeeded, PVOID) {
  if (!pcReturned || !pcTotal || !pcbNeeded) return ERROR_INVALID_PARAMETER;
  *pcReturned = *pcTotal = *pcbNeeded = 0;
  if (ulLevel != 3) return ERROR_INVALID_LEVEL;
  if (pszComputerName && *pszComputerName) return ERROR_INVALID_PARAMETER;  // only the local spooler
  const std::vector<QueueInfo> queues = ListQueues();

  // One record's texts and driver data, laid out after all records.
  struct Packed {
    std::vector<std::string> texts;  // name, separator file, processor, parameters, comment, printers, driver
    std::vector<uint8_t> driver;
    // The texts with their NULs are rounded up to 8 before the driver data: 13 bytes of text take
    // 16. The copy loop below rounds its offset too, and the two have to agree.
    size_t Size() const {
      size_t n = 0;
      for (const auto& t : texts) n += t.size() + 1;
      return ((n + 7) & ~size_t(7)) + driver.size();
    }
  };
  std::vector<Packed> packed;
  for (const QueueInfo& q : queues) {
    Options defaults;
    for (const OptionChoice& o : q.options)
      if (!o.defaultValue.empty()) defaults.emplace_back(o.name, o.defaultValue);
    std::string device = q.makeModel.empty() ? q.name : q.makeModel;
    packed.push_back(Packed{{q.name, "", "PMPRINT", "", q.comment, q.name, "CUPS." + device},
                            MakeDriverData(q, defaults)});
  }
  const size_t recAligned = (sizeof(PRQINFO3) + 7) & ~size_t(7);
  size_t need = 0;
  for (const Packed& p : packed) need += recAligned + p.Size();
  *pcTotal = ULONG(packed.size());
  *pcbNeeded = ULONG(need);
  if (packed.empty()) return NO_ERROR;

  // The records that fit, with all of their data.
  size_t fit = 0, used = 0;
  while (fit < packed.size() && used + recAligned + packed[fit].Size() <= cbBuf) used += recAligned + packed[fit++].Size();
  // Total and needed size are already set here, so a first call without a buffer tells the caller
  // how much to allocate.
  if (fit == 0 || !pBuf) return NERR_BufTooSmall;
  auto* base = static_cast<uint8_t*>(pBuf);
  auto* recs = reinterpret_cast<PRQINFO3*>(base);
  // The records are stepped by their plain size, which is at most recAligned, so the texts start
  // behind the last record and on a multiple of 8.
  size_t tail = fit * recAligned;
  for (size_t i = 0; i < fit; ++i) {
    const Packed& p = packed[i];
    PRQINFO3& r = recs[i];
    std::memset(&r, 0, sizeof r);
    // Filled in the order of Packed::texts; the assignments below rely on that order. The pointers
    // lead into the caller's own buffer.
    PSZ ptrs[7];
    for (size_t t = 0; t < p.texts.size(); ++t) {
      ptrs[t] = reinterpret_cast<PSZ>(base + tail);
      std::memcpy(base + tail, p.texts[t].c_str(), p.texts[t].size() + 1);
      tail += p.texts[t].size() + 1;
    }
    tail = (tail + 7) & ~size_t(7);
    std::memcpy(base + tail, p.driver.data(), p.driver.size());
    r.pDriverData = reinterpret_cast<PDRIVDATA>(base + tail);
    tail += p.driver.size();
    r.pszName = ptrs[0];
    r.pszSepFile = ptrs[1];
    r.pszPrProc = ptrs[2];
    r.pszParms = ptrs[3];
    r.pszComment = ptrs[4];
    r.pszPrinters = ptrs[5];
    r.pszDriverName = ptrs[6];
    r.uPriority = PRQ_DEF_PRIORITY;
    r.fsType = 0;
  }
  *pcReturned = ULONG(fit);
  return fit < packed.size() ? ERROR_MORE_DATA : NO_ERROR;
}
