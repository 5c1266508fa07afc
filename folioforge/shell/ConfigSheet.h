// The album program's settings sheet "各種設定": the general page (paste
// confirmation, layout choice for new albums, always on top) and the
// template page (where a photo is placed in a template's frame). The
// application's values change when the sheet is closed with OK, and only
// through the pages that were shown.
#pragma once
#include <afxwin.h>
#include <afxdlgs.h>

#include "DialogHeader.h"

class CGeneralSettingsPage : public CPropertyPage {
 public:
  enum { IDD = 1568 };
  CGeneralSettingsPage() : CPropertyPage(IDD) {}
  int m_dropCheckMsg = 1;
  int m_showSelectLayout = 1;
  int m_alwaysOnTop = 0;
  CDialogHeader* m_pHeader = nullptr;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnSetActive() override;
};

class CTplEnvPage : public CPropertyPage {
 public:
  enum { IDD = 107 };
  CTplEnvPage() : CPropertyPage(IDD) {}
  CDialogHeader* m_pHeader = nullptr;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnSetActive() override;
};

class CConfigSheet : public CPropertySheet {
 public:
  CConfigSheet(const char* caption, CWnd* pParent = nullptr, UINT firstPage = 0);
  BOOL OnInitDialog() override;

  CGeneralSettingsPage m_general;
  CTplEnvPage m_template;
  CDialogHeader m_header;
};

// Puts a frame into the topmost band or takes it out, as the application's
// always-on-top option says.
void ApplyAlwaysOnTop(CWnd* pFrame, BOOL bOnTop);
