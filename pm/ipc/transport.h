// The process's endpoint: a Unix socket in the session directory (named by pid) served by one
// IPC thread that does all socket input and output, so no other thread ever blocks on a peer.
// Peers are accepted only when the kernel says they run as the same user. Incoming requests
// that reach windows run on a small pool of worker threads; answers wake the thread waiting
// for them, which meanwhile answers messages sent to its own windows (a peer may send back
// while it waits), and a peer that does not answer in a few seconds counts as gone.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "frame.h"
#include "unique_fd.h"

namespace pm::ipc {

// Starts the endpoint once; false when there is no session (then nothing crosses processes).
bool Start();
bool Started();

// Queues a frame for pid (connecting on demand); fd, if any, travels with it. False when pid
// cannot be reached.
bool SendFrame(pid_t pid, std::vector<uint8_t> frame, UniqueFd fd = {});

struct Answer {
  bool ok = false;  // an answer came (false: the peer could not be reached or went away)
  uint32_t status = 0;
  uint64_t value = 0;
  std::vector<uint8_t> payload;
  UniqueFd fd;  // a memory file that came with the answer
};
// Sends a request (the body follows the request id) and waits for its answer.
Answer Request(pid_t pid, FrameKind kind, const Writer& body, UniqueFd fd = {});
// Writes bytes on a socket as sendmsg does, with fd (unless -1) passed along.
ssize_t SendWithFd(int sock, const uint8_t* p, size_t n, int fd, int flags);
// Answers request id of pid.
void Reply(pid_t pid, uint64_t id, uint32_t status, uint64_t value, const std::vector<uint8_t>& payload = {},
           UniqueFd fd = {});

// Runs job on a worker thread (for incoming requests that reach windows); false, counted as
// when all workers are busy and too many jobs wait already.
bool RunOnWorker(std::function<void()> job);
// Reports (as "queue full") and counts a message from peer refused for want of room.
void Refuse(pid_t peer, const char* what);

// Frames received whose payload did not parse, connections dropped for a bad stream or a
// stranger, messages refused for want of room, the worker threads now running, and the
// requests made so far (the last one's id); for diagnostics and tests.
uint64_t DroppedFrames();
uint64_t DroppedConnections();
uint64_t Refused();
int Workers();
uint64_t RequestsMade();

// Handlers of incoming frames, run on the IPC thread.
void HandlePost(pid_t peer, Reader& r);
void HandleSend(pid_t peer, uint64_t id, Reader& r);
void HandleInitiate(pid_t peer, uint64_t id, Reader& r);
void HandleSwitchTo(pid_t peer, Reader& r);
void HandleGiveMem(pid_t peer, uint64_t id, Reader& r, UniqueFd fd);
void HandleGetMem(pid_t peer, uint64_t id, Reader& r);
// Called on the IPC thread at each turn; true while it wants to be called again soon.
bool RetryPosts();
// Reports a payload that did not parse.
void Drop(pid_t peer, const char* what);

}  // namespace pm::ipc
