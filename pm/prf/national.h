// The system profile's "PM_National" application, from the locale of the environment.
#pragma once

#include "prf/ini.h"

namespace pm::prf {

Store NationalProfile();

// "PM_SPOOLER": "QUEUE" and "PRINTER" name the print system's default queue, each followed by
// ";" as the platform stores them. Nothing is added when there is no default queue.
inline constexpr const char* kSpoolerApp = "PM_SPOOLER";
void AddSpoolerDefaults(Store& store);

}  // namespace pm::prf
