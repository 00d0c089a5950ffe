/*
 * Keeps the document window per thread, so parallel workers stay separate.
 */
#include "ops/operations.h"

namespace {
thread_local HWND t_document = NULLHANDLE;
}

HWND OperationDocument() { return t_document; }

void SetOperationDocument(HWND document) { t_document = document; }
