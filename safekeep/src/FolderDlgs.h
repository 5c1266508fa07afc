// The folder dialogs of the backup library: a folder tree under a header
// band, OK and Cancel, and each dialog's options. The options are read
// from the registry when the dialog object is made and written back when it
// goes: after OK as the user left them, after Cancel as they were read,
// except the split switch of the backup, which is kept at each click.
#pragma once
#include <afxwin.h>

#include "DialogHeader.h"
#include "ShellFolderTree.h"

class CDlgFolderBase : public CDialog {
public:
    CDlgFolderBase(UINT idd, const char* caption, const char* title, const char* desc, UINT icon, CWnd* parent);
    // The start folder before, the chosen one after OK.
    CString m_strFolder;
    CShellFolderTree m_tree;
    CDialogHeader m_header;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnMakeFolder();
    DECLARE_MESSAGE_MAP()

protected:
    CString m_strCaption, m_strTitle, m_strDesc;
    UINT m_nIcon;
    bool m_bOK = false;
};

// Registry options of the library ("XML" section), as numbers.
int GetOption(const char* name, int fallback);
void SetOption(const char* name, int value);

class CDlgBackUpDest : public CDlgFolderBase {
public:
    enum { IDD = 3104 };
    explicit CDlgBackUpDest(CWnd* parent = NULL);
    ~CDlgBackUpDest() override;
    int m_bConFolder;
    int m_bSplit;
    CString m_strSize;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSplit();
    DECLARE_MESSAGE_MAP()

protected:
    void EnableSize();
    int m_bConFolderRead;
    CString m_strSizeRead;
};

class CDlgExportDest : public CDlgFolderBase {
public:
    enum { IDD = 3109 };
    explicit CDlgExportDest(CWnd* parent = NULL);
    ~CDlgExportDest() override;
    int m_bTreeOnly = 0;
    int m_bCabFolder;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    int m_bCabFolderRead;
};

class CDlgRestoreSrc : public CDlgFolderBase {
public:
    enum { IDD = 3108 };
    explicit CDlgRestoreSrc(CWnd* parent = NULL);
    ~CDlgRestoreSrc() override;
    int m_bOverwrite;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    int m_bOverwriteRead;
};

class CDlgImportSrc : public CDlgFolderBase {
public:
    enum { IDD = 3110 };
    explicit CDlgImportSrc(CWnd* parent = NULL);
};
