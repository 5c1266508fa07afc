// Dialogs of the library that the record classes show: the date check
// options and the choice of a standard among several.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>

#include "FieldInfo.h"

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
