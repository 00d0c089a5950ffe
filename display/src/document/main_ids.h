/* The main program's strings the document shows through the main client, until the program's
   id header names them. */
#ifndef ORVDOC_MAIN_IDS_H
#define ORVDOC_MAIN_IDS_H

#include "orv/ids.h"

#ifndef IDS_HELP_ERROR
#define IDS_HELP_ERROR 9520
#endif
#ifndef IDS_ASK_SAVE_UNTITLED
#define IDS_ASK_SAVE_UNTITLED 9600
#endif
#ifndef IDS_ASK_SAVE_MODIFIED
#define IDS_ASK_SAVE_MODIFIED 9601
#endif

#endif
