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
#if __has_include("pmframe.h")
#include "pmframe.h"
#endif
#if __has_include("pmctl.h")
#include "pmctl.h"
#endif
#if __has_include("pmipc.h")
#include "pmipc.h"
#endif
#if __has_include("pmdlg.h")
#include "pmdlg.h"
#endif
#if __has_include("pmdrag.h")
#include "pmdrag.h"
#endif
#if __has_include("pmhelp.h")
#include "pmhelp.h"
#endif
#if __has_include("pmspl.h")
#include "pmspl.h"
#endif
#if __has_include("pmnls.h")
#include "pmnls.h"
#endif
