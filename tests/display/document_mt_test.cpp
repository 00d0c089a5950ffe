// The document window and its operation worker: destruction and replacement while the worker
// runs wait for it without leaving its sends to this thread unanswered, and drop its late result.
#include <thread>

#include "document_fixture.h"

namespace doctest {
namespace {

// A stand-in for the operation worker: it waits until the document cancels it, asks the view
// for the background colour and hands a result back, as a worker does, then ends.
class FakeWorker {
 public:
  FakeWorker(HWND client, DocumentState& doc) : doc_(doc) {
    doc.client = client;
    doc.source = doc.image;
    doc.operation = &kRow;
    thread_ = std::thread([this, client] { Run(client); });
  }
  ~FakeWorker() { thread_.join(); }
  bool asked = false;

 private:
  void Run(HWND client) {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    while (!doc_.cancel.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    LONG index = 0;
    BYTE colour[3] = {};
    WinSendMsg(WinWindowFromID(client, ORV_VIEW_ID), XMM_QUERYBACKGROUND, MPFROMP(&index), MPFROMP(colour));
    asked = colour[0] == 255;
    TovImage* result = nullptr;
    TovCopyImage(doc_.source, &result);
    WinSendMsg(client, XMM_TAKEIMAGE, MPFROMP(result), MPFROMSHORT(IDS_UNDO_INVERT));
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    doc_.operation = nullptr;
  }
  static constexpr OperationEntry kRow{OPKIND_INPLACE, IDM_INVERT, nullptr, nullptr, IDS_OP_INVERT, 0, IDS_UNDO_INVERT};
  DocumentState& doc_;
  std::thread thread_;
};

TEST_F(DocumentTest, DestroyWaitsForTheWorkerAndDropsItsLateResult) {
  HWND client = Open(MakeImage(24, TOV_MODEL_TRUECOLOR, 16, 16));
  const HWND frame = g_lastFrame;
  FakeWorker worker(client, Doc(client));
  WinDestroyWindow(frame);  // returns only once the worker has ended
  EXPECT_FALSE(WinIsWindow(hab, frame));
  EXPECT_TRUE(worker.asked);  // its send to the view was answered while the document waited
}

TEST_F(DocumentTest, ReplacingOrUndoingWhileAnOperationRuns) {
  ImagePtr original = MakeImage(24, TOV_MODEL_TRUECOLOR, 16, 16);
  TovImage* old = original.get();
  HWND client = Open(std::move(original));
  DocumentState& doc = Doc(client);
  WinSendMsg(client, XMM_TAKEUNDO, nullptr, nullptr);
  {
    FakeWorker worker(client, doc);
    // The worker reads the image: its palette is not written meanwhile.
    WinSendMsg(client, XMM_SETSTATE, MPFROMSHORT(DOCSTATE_SAVED), nullptr);
    const BYTE entries[4] = {};
    WinSendMsg(client, XMM_SETPALETTE, MPFROMP(entries), nullptr);
    EXPECT_EQ(doc.state, DOCSTATE_SAVED);
    // Undo would swap the image the worker reads: refused.
    WinSendMsg(client, XMM_TAKEIMAGE, MPFROMP(kUndo), MPFROMSHORT(IDS_UNDO_UNDO));
    EXPECT_EQ(doc.image, old);
    // A reloaded file cancels the operation, whose result is dropped, and becomes the image.
    ImagePtr reloaded = MakeImage(8, TOV_MODEL_GRAY, 16, 16);
    TovImage* fresh = reloaded.get();
    WinSendMsg(client, XMM_REPLACEIMAGE, MPFROMP(reloaded.release()), nullptr);
    EXPECT_EQ(doc.operation.load(), nullptr);
    EXPECT_EQ(doc.image, fresh);
    EXPECT_EQ(doc.undoImage, old);
    EXPECT_EQ(MenuText(Menu(client), IDM_UNDO), UndoText(IDS_UNDO_REPLACED));
  }
  {
    // So does any image made on this thread: the second would otherwise delete the worker's source.
    TovImage* const current = doc.image;
    FakeWorker worker(client, doc);
    ImagePtr pasted = MakeImage(24, TOV_MODEL_TRUECOLOR, 16, 16);
    TovImage* fresh = pasted.get();
    WinSendMsg(client, XMM_TAKEIMAGE, MPFROMP(pasted.release()), MPFROMSHORT(IDS_UNDO_PASTE));
    EXPECT_EQ(doc.operation.load(), nullptr);
    EXPECT_EQ(doc.image, fresh);
    EXPECT_EQ(doc.undoImage, current);
  }
  WinDestroyWindow(g_lastFrame);
}

}  // namespace
}  // namespace doctest
