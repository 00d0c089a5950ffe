// Registration of the frame's classes (frame, title bar, scroll bar, menu) with the layer's
// system classes, and the accelerator translation of the message retrieval.
#include "frame_int.h"
#include "window.h"

namespace pm::frame {
namespace {

void Register(HAB hab) {
  WinRegisterClass(hab, WC_FRAME, FrameWndProc, CS_FRAME | CS_PUBLIC | CS_CLIPCHILDREN | CS_CLIPSIBLINGS, FRAME_CBWINDOWDATA);
  WinRegisterClass(hab, WC_TITLEBAR, TitleBarWndProc, CS_PUBLIC | CS_SIZEREDRAW | CS_CLIPSIBLINGS | CS_SYNCPAINT, 4);
  WinRegisterClass(hab, WC_SCROLLBAR, ScrollBarWndProc, CS_PUBLIC | CS_SIZEREDRAW | CS_SYNCPAINT, 4);
  WinRegisterClass(hab, WC_MENU, MenuWndProc, CS_PUBLIC | CS_SIZEREDRAW | CS_CLIPSIBLINGS | CS_SAVEBITS | CS_SYNCPAINT, 4);
  win::TranslateAccelHook = TranslateForQueue;
}

const win::SystemClassRegistrar registrar(Register);

}  // namespace

}  // namespace pm::frame
