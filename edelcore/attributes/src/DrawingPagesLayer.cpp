// The new layers page. It opens the layer name dialog of the drawing
// library and is built into that library.
#include "DrawingPages.h"
#include "LayerNameDlg.h"
#include "NodeOb.h"
#include "PagesKit.h"

using attrpages::Ctl;
using attrpages::DrawingTrees;
using attrpages::kDef;
using attrpages::kExplain;
using attrpages::kReadOnly;

namespace {
// The tables in this block run in parallel: index k, from 0, is the row. The ids cannot be
// computed from k by one formula. Rows 0 to 4 have consecutive name ids from 25158, while from row
// 5 on they step by three: 25173, 25176 and so on. Row 5 as a whole is name 25173, select 25174,
// delete 25193, content 25175.
const int kNameIds[] = {25158, 25159, 25160, 25161, 25162, 25173, 25176, 25179, 25182, 25185};
const int kSelectIds[] = {25163, 25164, 25165, 25166, 25167, 25174, 25177, 25180, 25183, 25186};
// The message map below repeats the select and delete ids as plain numbers, so a change here must
// be made there too.
const int kDeleteIds[] = {25188, 25189, 25190, 25191, 25192, 25193, 25194, 25195, 25196, 25197};
const int kContentIds[] = {25168, 25169, 25170, 25171, 25172, 25175, 25178, 25181, 25184, 25187};
const char* const kNameNames[] = {"draw_layername1", "draw_layername2", "draw_layername3", "draw_layername4",
                                  "draw_layername5", "draw_layername6", "draw_layername7", "draw_layername8",
                                  "draw_layername9", "draw_layername10"};
// These differ from the name fields by a few letters only: draw_layer1 is the content of row 0,
// draw_layername1 its name.
const char* const kContentNames[] = {"draw_layer1", "draw_layer2", "draw_layer3", "draw_layer4", "draw_layer5",
                                     "draw_layer6", "draw_layer7", "draw_layer8", "draw_layer9", "draw_layer10"};
// Path of the layer elements, which GetLayerNode tells apart by their "no" attribute.
const char kLayerPath[] = "図面情報\\その他\\新規レイヤ";
// Put before an edit's own data path to form the full path that SelectEditCtrl compares.
const char kLayerPrefix[] = "図面情報\\その他\\";
}  // namespace

// The four lookups below expect k from 0 to 9 and index the tables directly.
int CDrawing16Page4::NameId(int k) { return kNameIds[k]; }
int CDrawing16Page4::SelectId(int k) { return kSelectIds[k]; }
int CDrawing16Page4::DeleteId(int k) { return kDeleteIds[k]; }
int CDrawing16Page4::ContentId(int k) { return kContentIds[k]; }

IMPLEMENT_DYNCREATE(CDrawing16Page4, CPropertyPage)
CDrawing16Page4::CDrawing16Page4() : CPropertyPage(CDrawing16Page4::IDD) {}
CDrawing16Page4::~CDrawing16Page4() = default;
void CDrawing16Page4::SetCtrlName() { attrpages::SetCtrlNames(Ctls()); }
// The trees are reached through the parent sheet, so the page has to belong to one when this runs.
void CDrawing16Page4::SetCtrlInfo() { attrpages::PassCtrlData(Ctls(), DrawingTrees(m_pParentSheet).ctrl); }
void CDrawing16Page4::SetExplainDataToCtrl() {
  attrpages::PassExplainData(Ctls(), DrawingTrees(m_pParentSheet).explain);
}
// Activation passes 1 and OnKillActive passes 0, so the two calls must stay a pair.
BOOL CDrawing16Page4::OnSetActive() {
  attrpages::Highlight(this, m_pParentSheet, 1);
  return CPropertyPage::OnSetActive();
}
BOOL CDrawing16Page4::OnKillActive() {
  attrpages::Highlight(this, m_pParentSheet, 0);
  return CPropertyPage::OnKillActive();
}
EDEL_PAGE_INIT_PLAIN(CDrawing16Page4)

BEGIN_MESSAGE_MAP(CDrawing16Page4, CPropertyPage)
  ON_BN_CLICKED(25163, OnDrawLayerBtn1)
  ON_BN_CLICKED(25164, OnDrawLayerBtn2)
  ON_BN_CLICKED(25165, OnDrawLayerBtn3)
  ON_BN_CLICKED(25166, OnDrawLayerBtn4)
  ON_BN_CLICKED(25167, OnDrawLayerBtn5)
  ON_BN_CLICKED(25174, OnDrawLayerBtn6)
  ON_BN_CLICKED(25177, OnDrawLayerBtn7)
  ON_BN_CLICKED(25180, OnDrawLayerBtn8)
  ON_BN_CLICKED(25183, OnDrawLayerBtn9)
  ON_BN_CLICKED(25186, OnDrawLayerBtn10)
  ON_BN_CLICKED(25188, OnLayerDelBtn1)
  ON_BN_CLICKED(25189, OnLayerDelBtn2)
  ON_BN_CLICKED(25190, OnLayerDelBtn3)
  ON_BN_CLICKED(25191, OnLayerDelBtn4)
  ON_BN_CLICKED(25192, OnLayerDelBtn5)
  ON_BN_CLICKED(25193, OnLayerDelBtn6)
  ON_BN_CLICKED(25194, OnLayerDelBtn7)
  ON_BN_CLICKED(25195, OnLayerDelBtn8)
  ON_BN_CLICKED(25196, OnLayerDelBtn9)
  ON_BN_CLICKED(25197, OnLayerDelBtn10)
END_MESSAGE_MAP()

// The content edits first (the switched ones), then the name edits.
std::vector<Ctl> CDrawing16Page4::Ctls() {
  // With ten rows this gives 20 entries: 0 to 9 are the contents, 10 to 19 the names. The
  // kReadOnly flag is set on the contents alone.
  std::vector<Ctl> ctls;
  for (int k = 0; k < kRows; ++k) ctls.push_back({m_edtLayer[k], kContentIds[k], kContentNames[k], kDef | kExplain | kReadOnly});
  for (int k = 0; k < kRows; ++k) ctls.push_back({m_edtLayerName[k], kNameIds[k], kNameNames[k], kDef | kExplain});
  return ctls;
}

// The select buttons are not part of Ctls(), so they are attached here. The delete buttons have no
// member and are reached by id where needed.
void CDrawing16Page4::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  attrpages::DoExchange(pDX, Ctls());
  for (int k = 0; k < kRows; ++k) DDX_Control(pDX, kSelectIds[k], m_btnSelect[k]);
}

// Finds the layer element with the given number, or null when there is none. The numbers are
// compared as text, so "1" does not match "01", and the first match wins.
CNodeOb* CDrawing16Page4::GetLayerNode(CNodeOb* pData, CString strNo) {
  if (!pData || strNo.IsEmpty()) return nullptr;
  CNodeList list(0);
  pData->GetChildNodesByPath(CString(kLayerPath), &list);
  for (int i = 0; i < list.GetSize(); ++i) {
    CNodeOb* pLayer = list.GetObjectA(i);
    CString no;
    if (pLayer && pLayer->GetAttValue(CString("no"), &no) && no == strNo) return pLayer;
  }
  return nullptr;
}

int CDrawing16Page4::SetData(CNodeOb* pData) {
  if (!pData) return 0;
  // A row whose layer is missing is cleared and bound to nothing, so that
  // nothing typed there lands in the previous drawing.
  static CNodeOb s_none(CString("-"), nullptr);
  CNodeOb* pLayers[kRows];
  for (int k = 0; k < kRows; ++k) {
    CString no;
    // Rows count from 0 but layers from 1: row 0 looks for the layer with no "1", row 9 for "10".
    no.Format("%d", k + 1);
    pLayers[k] = GetLayerNode(pData, no);
  }
  // Both edits of a row get the same node. The placeholder is static, so its address stays valid
  // after this method returns, and all rows without a layer share it.
  for (int k = 0; k < kRows; ++k) m_edtLayerName[k].SetDataToCtrl(pLayers[k] ? pLayers[k] : &s_none);
  for (int k = 0; k < kRows; ++k) m_edtLayer[k].SetDataToCtrl(pLayers[k] ? pLayers[k] : &s_none);
  return 0;
}

// A row matches by its name edit's data number; rows whose definitions
// give no number go by their row number.
int CDrawing16Page4::SelectEditCtrl(CString strDataPath, int nDataNo) {
  // The number is read from the name edit even when e is the content edit, so both edits of a row
  // answer to the same number. If the name edit in row 2 gives none, the row answers to 3. An edit
  // without a data path is refused, since the bare prefix would otherwise count as its path.
  auto matches = [&](CClrEdit& e, int k) {
    int nRowNo = m_edtLayerName[k].GetCtrlNum();
    if (nRowNo < 1) nRowNo = k + 1;
    CString path;
    path.Format("%s%s", kLayerPrefix, static_cast<LPCTSTR>(e.GetDataPath()));
    return !e.GetDataPath().IsEmpty() && path == strDataPath && nRowNo == nDataNo;
  };
  // The names of all rows are tried before any content. The result is 1 once an edit has been
  // focused and 0 when no row fits.
  for (int k = 0; k < kRows; ++k)
    if (matches(m_edtLayerName[k], k)) {
      attrpages::FocusOnPage(this, m_pParentSheet, &m_edtLayerName[k]);
      return 1;
    }
  for (int k = 0; k < kRows; ++k)
    if (matches(m_edtLayer[k], k)) {
      attrpages::FocusOnPage(this, m_pParentSheet, &m_edtLayer[k]);
      return 1;
    }
  return 0;
}

// The buttons are hidden rather than disabled in read-only mode and come back when it ends.
// GetDlgItem gives null for a button that does not exist, which is skipped.
void CDrawing16Page4::ReadOnlyCon(int bReadOnly) {
  attrpages::ReadOnly(Ctls(), bReadOnly);
  for (int k = 0; k < kRows; ++k)
    for (int id : {kSelectIds[k], kDeleteIds[k]})
      if (CWnd* p = GetDlgItem(id)) p->ShowWindow(bReadOnly ? SW_HIDE : SW_SHOW);
}

// The dialog starts with the name now in the row; leaving it by anything but OK keeps that name.
void CDrawing16Page4::SelectLayerName(int k) {
  CString name;
  m_edtLayerName[k].GetWindowText(name);
  CLayerNameDlg dlg;
  dlg.SetLayerName(name);
  if (dlg.DoModal() != IDOK) return;
  m_edtLayerName[k].SetWindowText(dlg.GetLayerName());
}

// Empties the name and passes the empty text on at once. The content edit of the row is not
// touched.
void CDrawing16Page4::DeleteLayerName(int k) {
  m_edtLayerName[k].SetWindowText("");
  m_edtLayerName[k].SetCtrlToData();
}

// Button handlers take no argument, so each button has its own, and button n stands for row n - 1:
// button 10 calls row 9. The delete handlers below follow the same rule.
void CDrawing16Page4::OnDrawLayerBtn1() { SelectLayerName(0); }
void CDrawing16Page4::OnDrawLayerBtn2() { SelectLayerName(1); }
void CDrawing16Page4::OnDrawLayerBtn3() { SelectLayerName(2); }
void CDrawing16Page4::OnDrawLayerBtn4() { SelectLayerName(3); }
void CDrawing16Page4::OnDrawLayerBtn5() { SelectLayerName(4); }
void CDrawing16Page4::OnDrawLayerBtn6() { SelectLayerName(5); }
void CDrawing16Page4::OnDrawLayerBtn7() { SelectLayerName(6); }
void CDrawing16Page4::OnDrawLayerBtn8() { SelectLayerName(7); }
void CDrawing16Page4::OnDrawLayerBtn9() { SelectLayerName(8); }
void CDrawing16Page4::OnDrawLayerBtn10() { SelectLayerName(9); }
void CDrawing16Page4::OnLayerDelBtn1() { DeleteLayerName(0); }
void CDrawing16Page4::OnLayerDelBtn2() { DeleteLayerName(1); }
void CDrawing16Page4::OnLayerDelBtn3() { DeleteLayerName(2); }
void CDrawing16Page4::OnLayerDelBtn4() { DeleteLayerName(3); }
void CDrawing16Page4::OnLayerDelBtn5() { DeleteLayerName(4); }
void CDrawing16Page4::OnLayerDelBtn6() { DeleteLayerName(5); }
void CDrawing16Page4::OnLayerDelBtn7() { DeleteLayerName(6); }
void CDrawing16Page4::OnLayerDelBtn8() { DeleteLayerName(7); }
void CDrawing16Page4::OnLayerDelBtn9() { DeleteLayerName(8); }
void CDrawing16Page4::OnLayerDelBtn10() { DeleteLayerName(9); }
