// The card of an information paste as the paste would make it, drawn into
// the preview window's static control.
#pragma once
#include <afxwin.h>


#include "AlbumHelpers.h"
#include "InfoPaste.h"

class CPastePreview : public CPaintedStatic {
 public:
  int m_columns = 1, m_rows = 3;
  // Builds the card from the items (values of the construction, else of
  // the open photo) and draws it, into pDC or else the control's own
  // device context; the card is made anew each time.
  void ShowPreview(const PasteSettings& settings, BOOL bConstruction, CDC* pDC = nullptr);
  // Texts the last preview held.
  int m_lastTexts = 0;

 protected:
  virtual BOOL OpenConstruction();
  virtual void CloseConstruction();
  virtual BOOL Value(BOOL bConstruction, const char* field, CString& value);
};
