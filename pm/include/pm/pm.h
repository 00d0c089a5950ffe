// Everything of the PM layer in one include.
#pragma once

#include "pmtypes.h"
#include "pmgpi.h"
#include "pmwin.h"
#include "pmdos.h"
#include "pmshl.h"
#include "pmres.h"
#include "pmframe.h"
#include "pmctl.h"
#include "pmipc.h"
#include "pmdlg.h"
#include "pmdrag.h"
#include "pmhelp.h"
#include "pmspl.h"
#include "pmnls.h"
