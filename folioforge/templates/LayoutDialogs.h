// Small layout dialogs: which division of the selected pages a layout
// change is for, the confirmation of the automatic layout's release with a
// picture of its template, and the preview control that draws a template.
#pragma once
#include <afxwin.h>

#include <list>
#include <utility>
#include <vector>

#include "DialogHeader.h"
#include "TemplateFile.h"
#include "widgets/ResizingDialog.h"

class CCardObject;
class CPageListObject;

// Draws a template file's card scaled into the control.
class CTemplatePreview : public CStatic {
 public:
  // Reads the file with its card and draws it; a refused file draws nothing.
  void ShowTemplate(const char* path);
  void DrawTemplateCard(CCardObject* pCard, int columns, int rows);
  void Clear();

 protected:
  CTemplateFile m_file;
};

// The divisions (columns x rows) of the selected pages; closes by itself
// with OK when they share one.
class CLayoutPageSelDlg : public CDialog {
 public:
  enum { IDD = 342 };
  explicit CLayoutPageSelDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}
  // 1-based page numbers and the pages they are of, set before DoModal.
  const std::list<int>* m_pPageNumbers = nullptr;
  const CPageListObject* m_pPages = nullptr;
  int m_columns = 0, m_rows = 0;
  // The distinct divisions in the order of the page numbers.
  static std::vector<std::pair<int, int>> CollectDivisions(const std::list<int>& pages,
                                                           const CPageListObject& list);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnDblClk() { OnOK(); }
  DECLARE_MESSAGE_MAP()

  std::vector<std::pair<int, int>> m_divisions;
  CDialogHeader m_header;
};

// Asks whether to switch the automatic layout off, showing its template.
class CLayoutReleaseDlg : public CResizingDialog {
 public:
  enum { IDD = 349 };
  explicit CLayoutReleaseDlg(CWnd* pParent = nullptr) : CResizingDialog(IDD, pParent) {}
  CString GetTemplatePath() const { return m_path; }

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CTemplatePreview m_preview;
  CString m_path;
  CDialogHeader m_header;
};
