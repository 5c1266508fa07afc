#include "AlbumState.h"

void AlbumState::UpdatePaperSize() {
  if (paperDirection == 1) {
    paperWidthCm = 21.0;
    paperHeightCm = 29.7;
  } else {
    paperWidthCm = 29.7;
    paperHeightCm = 21.0;
  }
}

AlbumState& GetAlbumState() {
  static AlbumState state;
  return state;
}

AlbumHooks& GetAlbumHooks() {
  static AlbumHooks hooks;
  return hooks;
}

CStatusBarProgress::CStatusBarProgress(int n) {
  AlbumHooks& h = GetAlbumHooks();
  m_shown = h.beginStatusProgress && h.beginStatusProgress(n);
}

CStatusBarProgress::~CStatusBarProgress() {
  AlbumHooks& h = GetAlbumHooks();
  if (m_shown && h.endStatusProgress) h.endStatusProgress();
}

void CStatusBarProgress::Step() {
  AlbumHooks& h = GetAlbumHooks();
  if (m_shown && h.stepStatusProgress) h.stepStatusProgress();
}
