// The print system as the spooler sees it: the destinations of CUPS with what printer device
// contexts need to know of them, asked over one connection with short time-outs, so that an
// unreachable print system means "no queues" quickly.
#pragma once

#include <cups/cups.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pm/pmspl.h"

namespace pm::spl {

using Options = std::vector<std::pair<std::string, std::string>>;  // name, value

// A job option the job-properties dialog offers, with its choices and the queue's default.
struct OptionChoice {
  std::string name;
  std::vector<std::string> choices;
  std::string defaultValue;
  int low = 0, high = 0;  // a number in this range (high > 0) in place of choices, as copies
};

struct QueueInfo {
  std::string name;
  std::string comment;    // the queue's description ("printer-info")
  std::string makeModel;  // the driver's name of the printer
  int dpiX = 300, dpiY = 300;
  int widthHmm = 21000, heightHmm = 29700;  // page size, hundredths of a millimetre
  bool color = false;
  bool postscript = false;  // takes PostScript as it is
  std::vector<OptionChoice> options;
};

struct HttpClose {
  void operator()(http_t* h) const { httpClose(h); }
};
using Http = std::unique_ptr<http_t, HttpClose>;

// A connection to the print system (CUPS_SERVER, the client configuration or the local socket),
// or nullptr when it cannot be reached within the time-out.
Http Connect();
std::vector<QueueInfo> ListQueues();
std::optional<QueueInfo> FindQueue(const std::string& name);  // case-insensitive
std::string DefaultQueue();  // "" when none

// The device capabilities of a queue (CAPS_COUNT values).
std::vector<LONG> QueueCaps(const QueueInfo& q);

// Pels per metre from dots per inch, and page pels from hundredths of a millimetre.
inline LONG PelsPerMetre(int dpi) { return LONG((dpi * 10000L + 127) / 254); }
inline LONG PagePels(int hmm, int dpi) { return LONG((int64_t(hmm) * dpi + 1270) / 2540); }

// Driver data: the platform's DRIVDATA head, then a checked block naming the queue and holding
// the chosen job options. Its size is fixed, so the job-properties dialog changes it in place.
inline constexpr ULONG kDriverDataSize = 1024;
std::vector<uint8_t> MakeDriverData(const QueueInfo& q, const Options& chosen);
// The queue and options of driver data, or nothing when it is not ours or is damaged.
struct DriverData {
  std::string queue;
  Options options;
};
std::optional<DriverData> ReadDriverData(const DRIVDATA* d);
bool WriteDriverData(DRIVDATA* d, const DriverData& data);  // false when it does not fit

// Option names and values go to the print system as IPP attributes, never through a shell;
// still only plain ones are accepted.
bool SafeOptionName(const std::string& s);
bool SafeOptionValue(const std::string& s);

}  // namespace pm::spl
