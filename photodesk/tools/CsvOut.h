// The three CSV lists of the program: the photo box tree, chosen items of
// the construction information, chosen fields of a set of photos. The
// writers are free functions; the dialogs choose the file and the items.
#pragma once
#include <afxwin.h>

#include <DialogHeader.h>

#include <vector>

class CConstruction;
class CDlgCancel;
class CQvDBMainDoc;
class CSiteFieldsNameDef;

namespace csvout {

// A photo box and the boxes below it, in the order the tree shows them.
struct BoxNode {
  CString name;
  std::vector<BoxNode> children;
};

// One line per box, depth first: the box's name last, before it one field
// per ancestor, holding the ancestor's name when withParents is set, else
// empty.
CString BoxTreeText(const BoxNode& top, bool withParents);
// Lines of item (view name) and value; items the table does not know are
// left out.
CString ConstructionText(CConstruction* con, const CSiteFieldsNameDef& table, const CStringArray& items);
// The header line and one line per photo. 1 when every photo was written;
// 0 when a field could not be read or the cancel dialog was cancelled (the
// lines before stay in the file).
int WritePictures(CFile& file, CConstruction* con, const std::vector<long>& ids, const CStringArray& items,
                  CDlgCancel* cancel);

// Creates the file anew and writes the text; a failure is reported with
// the framework's message and answers false.
bool WriteFile(const char* path, const CString& text);

}  // namespace csvout

// What the three dialogs share: the path edit with its file button, the
// overwrite question, the header band and the item lists of the two
// dialogs that compose one.
class CCsvOutDlg : public CDialog {
 public:
  CCsvOutDlg(UINT idd, CQvDBMainDoc* doc, CWnd* parent);

  CQvDBMainDoc* m_pDoc;
  CString m_strPath;

 protected:
  // The path shown, or the documents folder and the default name.
  void InitPath(const CString& stored, const char* defaultName);
  // Asks before an existing file is replaced; false to stay in the dialog.
  bool ConfirmOverwrite();
  // Sets up the header band; false (after the message) without a document.
  bool InitHeader(const char* title, const char* text);
  afx_msg void OnBrowse();
  afx_msg void OnItemsAdd();
  afx_msg void OnItemsInsert();
  afx_msg void OnItemsDelete();
  afx_msg void OnItemsClear();
  afx_msg void OnItemsSelChange();
  virtual void UpdateButtons();

  CDialogHeader m_header;
  CListBox m_all;    // 1375
  CListBox m_items;  // 1376
  DECLARE_MESSAGE_MAP()
};

class CDlgCabCsvOut : public CCsvOutDlg {
 public:
  enum { IDD = 364 };
  CDlgCabCsvOut(CQvDBMainDoc* doc, CWnd* parent);
  // The tree as the box tree pane shows it; false without the pane.
  static bool CollectTree(CQvDBMainDoc* doc, csvout::BoxNode& top);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnDestroy();
  void UpdateButtons() override {}
  DECLARE_MESSAGE_MAP()
};

class CDlgConCsvOut : public CCsvOutDlg {
 public:
  enum { IDD = 365 };
  CDlgConCsvOut(CQvDBMainDoc* doc, CWnd* parent);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnDestroy();
  afx_msg void OnSetLib();
  afx_msg void OnSetPhoto();
  void SwitchSet(int photoSet);
  void FillLists();
  CStringArray& ItemList();

  CSiteFieldsNameDef* m_pTable;
  bool m_bOnlyLib;  // owner kinds with the completion-documents set alone
  DECLARE_MESSAGE_MAP()
};

class CDlgPicCsvOut : public CCsvOutDlg {
 public:
  enum { IDD = 4123 };
  CDlgPicCsvOut(CQvDBMainDoc* doc, CWnd* parent);

  int m_nBoxRange;
  int m_nKind;
  int m_nCount;
  std::vector<long> m_ids;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnDestroy();
  afx_msg void OnChoice();
  void UpdateButtons() override;
  void Count();
  DECLARE_MESSAGE_MAP()
};

// The photos of the choice (box range 0..2, kind 0..2) through the
// document's thumbnail print job, when the program has it.
int SelectCsvPictures(CQvDBMainDoc* doc, int box, int mode, std::vector<long>& ids);
