// The editor's small dialogs: image information, window settings, zoom.
#pragma once
#include <afxwin.h>

class CImageInfoDialog : public CDialog {
 public:
  CImageInfoDialog(CWnd* parent, LPCTSTR path, const void* image, int depth);
  BOOL OnInitDialog() override;
  CString m_path;
  const void* m_image;
  int m_depth;
};

class CWindowSettingsDialog : public CDialog {
 public:
  CWindowSettingsDialog(CWnd* parent, int type);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  int m_nType;
};

class CZoomDialog : public CDialog {
 public:
  CZoomDialog(CWnd* parent, int percent);
  BOOL OnInitDialog() override;
  void OnOK() override;
  int m_nPercent;
};

// Inserts a comma between every group of three digits from the right.
CString GroupDigits(DWORD value);
