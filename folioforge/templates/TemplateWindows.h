// The template windows of the album view and the small template dialogs:
// the template window (a palette of the current layout's templates with a
// paste button), the template manager, the name prompt of a card saved as a
// template, the photo position of template frames and the automatic
// template.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include <memory>

#include "AlbumObjects.h"
#include "AutoLayoutDlg.h"
#include "LayoutDialogs.h"
#include "TemplateDialogs.h"
#include "TemplateFile.h"

class CCardObject;
class CPageListObject;

// What the template windows need of the album view that shows them.
class CTemplateHost {
 public:
  virtual ~CTemplateHost() {}
  virtual const CPageListObject& HostPages() = 0;
  virtual int HostPage() = 0;  // 0-based
  virtual int HostCard() = 0;  // -1 none
  // The paste button of the template window: the chosen template onto the
  // current card; 1 pasted, 0 not.
  virtual int PasteTemplate(class CTemplateChooser* pFrom) = 0;
  // The paste button of the template manager, optionally as the default
  // templates; 1 done, 0 not.
  virtual int ApplyTemplate(BOOL bDefault) = 0;
  // The window's close box or Close button: the host destroys and deletes it.
  virtual void CloseTemplateWindow(CDialog* pWnd) = 0;
};

// The message the view sends after its card windows were rebuilt: the
// template windows follow the layout of the page shown.
enum : UINT { WM_TEMPLATE_REFRESH = 32771 };

// A dialog with a template list from which one template is chosen.
class CTemplateChooser : public CTemplateListDialog {
 public:
  CTemplateChooser(UINT nID, CWnd* pParent) : CTemplateListDialog(nID, pParent) {}
  // A new card read from the chosen template file (the caller deletes it
  // with its objects) and its layout; null when none is chosen or the file
  // cannot be read.
  CCardObject* GetSelectedTemplate(int& columns, int& rows);
  // The host's layer: set before the window is created; the window owns it.
  void SetHost(std::unique_ptr<CTemplateHost> host) { m_host = std::move(host); }
  CTemplateHost* Host() const { return m_host.get(); }
  int Columns() const { return m_columns; }
  int Rows() const { return m_rows; }
  // Lists the templates of the layout of the page the host shows.
  void FollowHostLayout();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;
  void PostNcDestroy() override {}
  void OnSelectionChanged() override;
  afx_msg void OnPaint();
  afx_msg LRESULT OnRefreshMessage(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 protected:
  void ShowPreview();
  void UpdateLayoutText();
  std::unique_ptr<CTemplateHost> m_host;
  CTemplatePreview m_preview;
  int m_columns = 1, m_rows = 1;
};

// The template window: the registered templates of the page's layout and a
// button that pastes the chosen one onto the current card.
class CTemplateWnd : public CTemplateChooser {
 public:
  enum { IDD = 199 };
  CTemplateWnd() : CTemplateChooser(IDD, nullptr) {}
  BOOL Create(CWnd* pParent);

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnPaste();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

// The template manager: the templates of the page's layout to paste, as
// the default templates if asked, to rename and delete, and the current
// card saved as a new one.
class CTemplateManageDlg : public CTemplateChooser {
 public:
  enum { IDD = 282 };
  CTemplateManageDlg() : CTemplateChooser(IDD, nullptr) {}
  // Set before Create: the paste makes the default templates.
  BOOL m_default = FALSE;
  // Creates the window and shows it (bShow FALSE: hidden, for a save).
  BOOL Create(CWnd* pParent, BOOL bShow = TRUE);
  // Saves the host's current card under the name into the template folder
  // of its layout (the name's checks and the overwrite question included);
  // the list shows it afterwards. FALSE after a message.
  BOOL SaveCardAsTemplate(const char* name);

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnPaste();
  afx_msg void OnSave();
  afx_msg void OnDefault();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 protected:
  void UpdateButtons() override;
};

// Asks for the name under which a card is saved as a template; a free name
// is proposed.
class CTemplateSaveDlg : public CDialog {
 public:
  enum { IDD = 118 };
  CTemplateSaveDlg(CWnd* pParent, const CPageListObject& pages, int page, int card);
  // The name typed, blanks trimmed; empty unless OK.
  CString GetTemplateName() const { return m_name; }
  // Shown in the edit when the dialog opens; empty: the first free name of
  // the layout's folder.
  CString m_proposal;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  const CPageListObject& m_pages;
  int m_page, m_card;
  int m_columns = 1, m_rows = 1;
  CString m_name;
  CCardPreview m_preview;
};

// Where a photo goes in a template's photo frame: 0 upper left, 1 centre.
class CTemplatePosDlg : public CDialog {
 public:
  enum { IDD = 247 };
  explicit CTemplatePosDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}
  int m_tempPosMode = 1;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};

// The automatic template: a card built from photo information items, photo
// size, margin and frames, in the normal and the mirrored arrangement.
class CAutoTemplateDlg : public CDialog {
 public:
  enum { IDD = 101 };
  CAutoTemplateDlg(CWnd* pParent, int columns, int rows);
  // The photo information items offered, by index.
  CStringArray m_itemNames;
  // Results (also the choices shown at opening, taken from the profile).
  CArray<int, int> m_items;  // chosen item indexes in list order
  int m_pictureSize = 10;    // 0 … 14
  int m_margin = 0;          // 0 normal, 1 narrow, 2 wide
  int m_frame = 1;           // 0 none, 1 frames, 2 ruled lines
  int m_arrangement = 0;     // odd/even pages: 0 normal/normal … 3 mirrored/mirrored
  BOOL m_itemNamesShown = TRUE;
  BOOL m_group = TRUE;
  CAPTIONFORMAT& Format() { return m_format; }
  // The card record of the results (its format points into this dialog).
  void FillInfo(AUTOCARDINFO& info) const;
  int Columns() const { return m_columns; }
  int Rows() const { return m_rows; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnPaint();
  afx_msg void OnChange();
  afx_msg void OnChangeRange(UINT id);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  DECLARE_MESSAGE_MAP()

 protected:
  void Collect();
  void DrawPreview();
  int m_columns, m_rows;
  CAPTIONFORMAT m_format{};
  CAutoCardPreview m_preview;
  BOOL m_ready = FALSE;
};
