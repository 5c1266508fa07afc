// The album program's window on a new document for the album benchmarks:
// a frame with the album view, made the application's main window. Null
// when the frame cannot be created.
#pragma once
#include <afxwin.h>

#include "AlbumDoc.h"
#include "AlbumState.h"
#include "AlbumView.h"

inline CFrameWnd* OpenAlbumWindow(CWinApp& app, CQVDoc*& doc) {
  GetAlbumState().paperDirection = 1;
  GetAlbumState().UpdatePaperSize();
  doc = new CQVDoc;
  CFrameWnd* frame = new CFrameWnd;
  CCreateContext ctx;
  ctx.m_pNewViewClass = RUNTIME_CLASS(CQVView);
  ctx.m_pCurrentDoc = doc;
  if (!frame->Create(nullptr, "album", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 1000), nullptr, nullptr, 0, &ctx))
    return nullptr;
  app.m_pMainWnd = frame;
  frame->InitialUpdateFrame(doc, TRUE);
  return frame;
}
