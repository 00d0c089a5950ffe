// The national settings the dialogs and status texts show numbers and dates with: read once from
// the system's national profile ("PM_National"), with the country information as the default.
#ifndef KS_NLS_H
#define KS_NLS_H

#include "pm/pmtypes.h"

// The decimal separator character; 0 while neither the profile nor the country information gives
// one (asked again on the next call).
char NlsDecimalSeparator();
// The date separator character, read the same way ("sDate").
char NlsDateSeparator();
// The date order: 0 month-day-year, 1 day-month-year, 2 year-month-day ("iDate").
int NlsDateOrder();

#endif
