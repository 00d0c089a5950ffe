// The system profile's "PM_National" application, from the locale of the environment.
#pragma once

#include "prf/ini.h"

namespace pm::prf {

Store NationalProfile();

}  // namespace pm::prf
