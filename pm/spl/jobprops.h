// The job-properties dialog of a queue: one row per job option of the print system, OK and Cancel.
#pragma once

#include "pm/pmwin.h"
#include "spl/cups_client.h"

namespace pm::spl {

// Row i of the dialog: the option's name in item kJobPropLabelId + i, its control in
// kJobPropControlId + i.
inline constexpr USHORT kJobPropLabelId = 100;
inline constexpr USHORT kJobPropControlId = 200;

// The option values the dialog starts from: those of `have` for the options the queue offers,
// else the queue's defaults; options of `have` the queue does not offer are kept as they are.
Options StartingChoices(const QueueInfo& q, const Options& have);

// Shows the dialog modal to owner (0: none) over `start`. True with *chosen set on OK, false on
// Cancel or when the dialog could not be made (*failed tells which).
bool RunJobProperties(HWND owner, const QueueInfo& q, const Options& start, Options* chosen, bool* failed);

}  // namespace pm::spl
