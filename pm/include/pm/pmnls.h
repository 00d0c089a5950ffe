// National language support of the control program: country information.
#pragma once

#include "pmtypes.h"

#ifndef ERROR_NLS_NO_COUNTRY_FILE
#define ERROR_NLS_NO_COUNTRY_FILE 396
#define ERROR_NLS_OPEN_FAILED 397
#define ERROR_NLS_NO_CTRY_CODE 398
#define ERROR_NLS_TABLE_TRUNCATED 404
#define ERROR_NLS_BAD_TYPE 405
#endif

typedef struct _COUNTRYCODE {
  ULONG country;   // 0: the current country
  ULONG codepage;  // 0: the process code page
} COUNTRYCODE, *PCOUNTRYCODE;

// The platform's 44-byte layout.
typedef struct _COUNTRYINFO {
  ULONG country;
  ULONG codepage;
  ULONG fsDateFmt;  // 0 month-day-year, 1 day-month-year, 2 year-month-day
  CHAR szCurrency[5];
  CHAR szThousandsSeparator[2];
  CHAR szDecimal[2];
  CHAR szDateSeparator[2];
  CHAR szTimeSeparator[2];
  UCHAR fsCurrencyFmt;  // 1 symbol after the amount, 2 a blank between, 4 symbol for the decimal
  UCHAR cDecimalPlace;
  UCHAR fsTimeFmt;  // 0 12-hour clock, 1 24-hour clock
  USHORT abReserved1[2];
  CHAR szDataSeparator[2];
  USHORT abReserved2[5];
} COUNTRYINFO, *PCOUNTRYINFO;

// Fills at most cb bytes of *pci from the system profile's "PM_National" (the locale, with what a
// system profile file sets on top). ERROR_NLS_TABLE_TRUNCATED when cb is below the record's size
// (what fits is filled), ERROR_NLS_NO_CTRY_CODE for a country other than the current one.
PM_EXTERN_C APIRET APIENTRY DosQueryCtryInfo(ULONG cb, PCOUNTRYCODE pcc, PCOUNTRYINFO pci, PULONG pcbActual);

// National comparison and case mapping of the window system. Code page 0 is the process code page
// (850); 819 and 1004 are Latin-1. WinCompareStrings orders by letters first (accents and case
// decide only between otherwise equal texts) and answers WCS_EQ only for identical bytes.
#ifndef WCS_ERROR
#define WCS_ERROR 0
#define WCS_EQ 1
#define WCS_LT 2
#define WCS_GT 3
#endif
PM_EXTERN_C ULONG APIENTRY WinCompareStrings(HAB hab, ULONG idcp, ULONG idcc, PCSZ psz1, PCSZ psz2, ULONG reserved);
// Upper-cases psz in place; the length of the text.
PM_EXTERN_C ULONG APIENTRY WinUpper(HAB hab, ULONG idcp, ULONG idcc, PSZ psz);
