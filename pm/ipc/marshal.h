// Window handles and DDE blocks as they travel between processes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame.h"
#include "pm/pmipc.h"
#include "pm/pmwin.h"

namespace pm::ipc {

// A window handle travels as (process, handle in that process); a handle of this process
// arrives as itself, any other as a proxy.
void PutHwnd(Writer& w, HWND hwnd);
HWND GetHwnd(Reader& r);
HWND ProxyFor(uint32_t pid, uint32_t raw);
bool ResolveProxy(HWND hwnd, uint32_t* pid, uint32_t* raw);

// DDEINIT: built by the layer (aligned storage holding the record, the context and the names).
std::shared_ptr<std::vector<uint64_t>> BuildDdeInit(const char* app, const char* topic, const CONVCONTEXT* ctx);
inline PDDEINIT DdeInitOf(const std::shared_ptr<std::vector<uint64_t>>& b) { return reinterpret_cast<PDDEINIT>(b->data()); }
void PutDdeInit(Writer& w, const DDEINIT* init);
std::shared_ptr<std::vector<uint64_t>> GetDdeInit(Reader& r);  // nullptr when malformed

// DDESTRUCT blocks: the sender's giveable block read as bytes (false when p is no such block or
// too large to travel), and the receiver's new block made from them after checking that the
// header fits what arrived (nullptr when it does not).
bool DdeBlockBytes(const void* p, std::vector<uint8_t>* bytes);
void* MakeDdeBlock(const std::vector<uint8_t>& bytes);
bool DdeBlockFits(const uint8_t* p, size_t n);
// Whether the giveable block at base was given to pid (and is still the block that was given),
// and whether the block at base of this process is one pid gave it.
bool GivenTo(const void* base, pid_t pid);
bool GivenBy(const void* base, pid_t pid);

}  // namespace pm::ipc
