// The original-file pane of the mechanical works' title binders (meetings,
// plans, other documents and the B and D binders): the list of the selected
// title's original files, and the version, content, facility code and
// device code of the one selected file. The page works as the framework's
// original-file page and adds the two code fields with their code list
// dialogs; which fields show depends on the binder.
#pragma once

#include <afxdlgs.h>
#include <afxext.h>
#include <afxwin.h>

#include "OrgFilePage.h"

class CNodeList;
class CNodeOb;

class CMechOrgFileDropTarget : public COrgFileDropTarget {
 public:
  DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
  BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
};

class CMechOrgFilePage : public COrgFilePageCommon {
  DECLARE_DYNCREATE(CMechOrgFilePage)

 public:
  enum {
    IDD = 25140,
    IDC_INSTCODE = 25221, IDC_DEVICECODE = 25159, IDC_INSTCODE_LABEL = 25222, IDC_DEVICECODE_LABEL = 25220,
    IDC_INSTCODE_BTN = 25163, IDC_DEVICECODE_BTN = 25164
  };
  CMechOrgFilePage();
  ~CMechOrgFilePage() override;

  // The binder kind: from the hosting view when it knows it, else from the
  // frame's views of the input view, else by the input view's class.
  void SetDataType() override;
  CNodeOb* GetCtrlData() override;
  CNodeOb* GetExplainData() override;
  CNodeOb* GetHistoryData() override;
  CNodeOb* GetCandidateData() override;
  int SetData(CNodeOb* pNode) override;

  void ShowView(int bShow);
  void SetFileData(CNodeOb* pNode);
  int SelectEditCtrl(CString strDataPath, CNodeOb* pNode);
  void ReSizeCtrl();
  // Removing rows first lets go of the record the fields are bound to: the
  // input view deletes the records from the document before it asks the
  // page to drop their rows.
  void DelItem(CNodeOb* pNode);
  void DelSelectedItems(CNodeList* pList);

  // Which code fields the binder has: 0 none, 1 the facility code, 2 both.
  static int CodeFields(const CString& strDataName);

  CStatic m_stInstCode, m_stDeviceCode;
  CClrEdit m_edInstCode, m_edDeviceCode;
  CButton m_btnInstCode, m_btnDeviceCode;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnInstCodeBtn();
  afx_msg void OnDeviceCodeBtn();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowCodes(int bShow);
  // Binds the fields to an empty record, so that they write nowhere.
  void ReleaseFields();
  void CodeDialog(bool bDevice);

  CNodeOb* m_pBlank;
};

class CMechOrgFileSheet : public COrgFileSheet16Base {
  DECLARE_DYNAMIC(CMechOrgFileSheet)

 public:
  explicit CMechOrgFileSheet(CWnd* pParentWnd = nullptr, UINT iSelectPage = 0)
      : COrgFileSheet16Base(pParentWnd, iSelectPage) {}
  COrgFilePageCommon* GetFilePage() override { return new CMechOrgFilePage; }
  CMechOrgFilePage* GetMechPage() { return DYNAMIC_DOWNCAST(CMechOrgFilePage, GetOrgFilePage()); }
};

class CMechOrgFileView : public COrgFileView16Base {
  DECLARE_DYNCREATE(CMechOrgFileView)

 public:
  CMechOrgFilePage* GetMechPage();
  // The binder kind, for a host that knows it before the first update.
  void SetDataName(const CString& strDataName) { m_strDataName = strDataName; }
  CString GetDataName() const { return m_strDataName; }

 protected:
  CMechOrgFileView();
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  bool MakesSheetWhenNeeded() const override { return true; }
  DECLARE_MESSAGE_MAP()

  CString m_strDataName;
};

namespace mech {
// The original-file view class of a binder kind for the frame's views of
// that kind: the title binders have this pane, the drawing binders (and
// any other kind) none.
CRuntimeClass* OrgFileViewClass(const CString& strDataName);
}  // namespace mech
