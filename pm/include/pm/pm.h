// Everything of the PM layer in one include.
#pragma once

#include "pmtypes.h"
#include "pmgpi.h"
#include "pmwin.h"
#if __has_include("pmdos.h")
#include "pmdos.h"
#endif
#if __has_include("pmshl.h")
#include "pmshl.h"
#endif
#if __has_include("pmres.h")
#include "pmres.h"
#endif
