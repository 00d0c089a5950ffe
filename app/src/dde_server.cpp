// The DDE server: the main frame answers initiates for "OrvOS" (topic "System" or a document's
// title), the main client runs execute strings and refuses requests and advises; and the blocks
// both sides post.
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "orv/dde.h"
#include "orv/documents.h"
#include "orv/program.h"
#include "pm/pmframe.h"

namespace {

// Document titles of the program are at most this long (a full path and its NUL fit in 266).
constexpr size_t kTitleMax = 265;

// The partners the main client is in conversation with. Only their terminate is answered, once:
// answering every terminate would let two windows post terminates to each other for ever.
constexpr size_t kPartnersMax = 256;
std::vector<std::pair<HWND, HWND>> g_partners;  // (server, partner), oldest first

void AddPartner(HWND server, HWND partner) {
  if (std::find(g_partners.begin(), g_partners.end(), std::pair{server, partner}) != g_partners.end()) return;
  if (g_partners.size() >= kPartnersMax) g_partners.erase(g_partners.begin());
  g_partners.emplace_back(server, partner);
}

bool RemovePartner(HWND server, HWND partner) {
  const auto it = std::find(g_partners.begin(), g_partners.end(), std::pair{server, partner});
  if (it == g_partners.end()) return false;
  g_partners.erase(it);
  return true;
}

void FreeBlock(MPARAM mp2) {
  if (PVOID block = PVOIDFROMMP(mp2)) DosFreeMem(block);
}

}  // namespace

ULONG PostDdeData(HWND to, HWND from, ULONG msg, const char* item, USHORT status, USHORT format, const void* data,
                  ULONG length) {
  if (!item) item = "";
  const size_t itemLength = std::strlen(item);
  const size_t dataOffset = sizeof(DDESTRUCT) + itemLength + 1;
  const size_t size = dataOffset + (data ? length : 0);
  if (dataOffset > 0xFFFF || size > 0xFFFFFFFFu) return 0;
  PVOID p = nullptr;
  if (DosAllocSharedMem(&p, nullptr, ULONG(size), PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE) != NO_ERROR)
    return 0;
  auto* block = static_cast<PDDESTRUCT>(p);
  block->cbData = ULONG(size);
  block->fsStatus = status;
  block->usFormat = format;
  block->offszItemName = USHORT(sizeof(DDESTRUCT));
  block->offabData = USHORT(dataOffset);
  std::memcpy(DDES_PSZITEMNAME(block), item, itemLength + 1);
  if (data && length) std::memcpy(DDES_PABDATA(block), data, length);
  PID pid = 0;
  if (WinQueryWindowProcess(to, &pid, nullptr) && pid != PID(getpid())) DosGiveSharedMem(p, pid, PAG_READ);
  if (WinDdePostMsg(to, from, msg, block, DDEPM_RETRY)) return 1;
  DosFreeMem(p);
  return 0;
}

ULONG PostDdeAck(HWND to, HWND from, const char* item) {
  return PostDdeData(to, from, WM_DDE_ACK, item, DDE_FACK, DDEFMT_TEXT, nullptr, 0);
}

ULONG PostDdeNack(HWND to, HWND from, const char* item) {
  return PostDdeData(to, from, WM_DDE_ACK, item, DDE_NOTPROCESSED, DDEFMT_TEXT, nullptr, 0);
}

bool DdeBlockText(const DDESTRUCT* block, std::string* text) {
  text->clear();
  if (!block) return false;
  ULONG real = 0x7FFFFFFF, flags = 0;
  if (DosQueryMem(const_cast<PDDESTRUCT>(block), &real, &flags) != NO_ERROR || real < sizeof(DDESTRUCT)) return false;
  const ULONG offset = block->offabData;
  if (offset < sizeof(DDESTRUCT) || offset >= real || block->offszItemName >= real) return false;
  // The header's size counts either the whole block or its data; neither may reach past the block.
  const ULONG end = ULONG(std::min<uint64_t>(real, uint64_t(offset) + block->cbData));
  const char* data = reinterpret_cast<const char*>(block) + offset;
  const char* stop = static_cast<const char*>(std::memchr(data, 0, end - offset));
  text->assign(data, stop ? stop : data + (end - offset));
  return true;
}

bool AnswerDdeInitiate(HWND mainClient, MPARAM mp1, MPARAM mp2) {
  const auto* init = static_cast<const DDEINIT*>(PVOIDFROMMP(mp2));
  if (!mainClient || !init || !init->pszAppName || strcasecmp(init->pszAppName, ORV_APPNAME) != 0) return false;
  const char* topic = init->pszTopic ? init->pszTopic : "";
  HWND server = NULLHANDLE;
  if (strcasecmp(topic, SZDDESYS_TOPIC) == 0) {
    server = mainClient;
  } else if (std::strlen(topic) <= kTitleMax) {
    if (HWND frame = FrameWithTitle(mainClient, topic)) server = WinWindowFromID(frame, FID_CLIENT);
  }
  if (!server) return false;
  WinSendMsg(server, WM_DDE_INITIATE, mp1, mp2);
  AddPartner(server, HWNDFROMMP(mp1));
  const CONVCONTEXT context{};
  WinDdeRespond(HWNDFROMMP(mp1), server, ORV_APPNAME, topic, &context);
  return true;
}

bool HandleDdeTransaction(HWND mainClient, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const HWND partner = HWNDFROMMP(mp1);
  switch (msg) {
    case WM_DDE_EXECUTE: {
      // The block may be read only, and comes from outside: its text is copied before it is parsed.
      std::string text;
      const bool readable = DdeBlockText(static_cast<const DDESTRUCT*>(PVOIDFROMMP(mp2)), &text);
      FreeBlock(mp2);
      const ULONG result = readable ? ExecuteDdeCommands(text.data()) : DDE_SYNTAX_ERROR;
      if (result == 0) PostDdeAck(partner, mainClient, "");
      else PostDdeNack(partner, mainClient, "");
      return true;
    }
    case WM_DDE_REQUEST:
    case WM_DDE_ADVISE:
      FreeBlock(mp2);
      PostDdeNack(partner, mainClient, "");
      return true;
    case WM_DDE_POKE:
    case WM_DDE_UNADVISE:
    case WM_DDE_DATA:
      // Not served; the block is the receiver's to free all the same.
      FreeBlock(mp2);
      return true;
    case WM_DDE_TERMINATE:
      if (RemovePartner(mainClient, partner)) WinDdePostMsg(partner, mainClient, WM_DDE_TERMINATE, nullptr, 0);
      return true;
    default: return false;
  }
}
