/*
 * Supplies the run-time class by which the form is created.
 */
#include "UserCombForm.h"

IMPLEMENT_DYNCREATE(CUserCombForm, CFormView)

CUserCombForm::CUserCombForm() : CFormView(IDD) {}

void CUserCombForm::DoDataExchange(CDataExchange* pDX) { CFormView::DoDataExchange(pDX); }
