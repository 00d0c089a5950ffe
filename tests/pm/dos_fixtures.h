/* Resource ids of the module test's two scripts (dos_module_own.rc, dos_fixture_mod.rc). */
#ifndef DOS_FIXTURES_H
#define DOS_FIXTURES_H

#define IDS_BOTH 1        /* in the program and in the module: each keeps its own */
#define IDS_MODULE_ONLY 2 /* only in the module */
#define ID_MODULE_DATA 5  /* RCDATA of the module */

#endif
