// Small dialogs of the library that the core and the record classes show:
// the share search window, the date check options and the choice of a
// standard among several; and the two file dialogs other programs open
// through the library.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>

#include "DlgCancel.h"
#include "FieldInfo.h"
#include "PhotobaseApp.h"

// Shows the background image dialog modally; its result.
PHOTOBASE_API int SelBackImage(CWnd* parent);
// Lets the user open a bitmap with a preview; on OK the path becomes the
// chosen file's. The dialog's result.
PHOTOBASE_API int ThumbFileDialog(CString& path);

#define IDD_SHARESEARCH 1007
#define IDC_SHARESEARCH_BAR 1000
#define IDC_SHARESEARCH_TEXT 1005

// The modeless window of the search for shared databases: a bar, a status
// text and a Cancel button that only raises the cancel flag. The parent is
// disabled while the window exists and enabled again once when it goes.
class PHOTOBASE_API CDlgShareSearch : public CDlgCancel {
public:
    explicit CDlgShareSearch(CWnd* pParent);
    ~CDlgShareSearch() override;
    BOOL Create();
    void Destroy();

    CWnd* m_pParent;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void EnableParent();
};

#define IDD_DATECHECK 440
#define IDC_DATECHECK_NOTE 1080
#define IDC_DATECHECK_NOEXIF 1425
#define IDC_DATECHECK_EXIFDATE 1426
#define IDC_DATECHECK_FILEDATE 1427

#define IDD_SELKIJYUN 1050
#define IDC_SELKIJYUN_LIST 1079

class CDialogHeader;

// "日付チェック内容": three check boxes, the first two preset.
class PHOTOBASE_API CDlgDateCheck : public CDialog {
public:
    explicit CDlgDateCheck(CWnd* pParent = NULL);
    int DoModal() override;

    BOOL m_bNoExif;
    BOOL m_bExifDate;
    BOOL m_bFileDate;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
typedef CDlgDateCheck CDlgCondExifDate;

// "適用区分の選択": the given texts in a list, the first preselected; OK
// or a double click hands out the selected position (-1 when none).
class PHOTOBASE_API CDlgSelKijyun : public CDialog {
public:
    CDlgSelKijyun(CWnd* pParent, CStringArray& names);
    ~CDlgSelKijyun() override;
    int DoModal() override;
    // The standards offered, as the list shows them.
    const CStringArray& Names() const { return m_names; }

    int m_nSelect;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnDblclkList();
    DECLARE_MESSAGE_MAP()

private:
    CStringArray& m_names;
    CListBox m_list;
    CDialogHeader* m_pHeader;
};
