// The installed hooks, as copies (a hook may be removed while a copy is in use: drivers keep
// their functions valid for the life of the process).
#pragma once

#include "hooks.h"

namespace pm::ipc {

DesktopHooks Desktop();
ClipboardHandleCodec HandleCodec();

}  // namespace pm::ipc
