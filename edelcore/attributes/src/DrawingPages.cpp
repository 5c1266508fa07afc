/*
 * Property pages that edit the attributes of a drawing, in two generations. Each page lists its
 * controls in Ctls(), one row per control with the member, the dialog id, the data name and the
 * flags, and the EDEL_PAGE macros fill in the rest of the class. Two local macros bundle those
 * lines for pages of the same shape. The reference point page with the geodetic system stands
 * apart: it binds its data by hand, because a combo box and a code edit there have to be kept in
 * step.
 */
#include "DrawingPages.h"

#include "NodeOb.h"
#include "PagesKit.h"

using attrpages::Ctl;
using attrpages::DrawingTrees;
using attrpages::kDef;
using attrpages::kExplain;
using attrpages::kLists;
using attrpages::kPlain;
using attrpages::kReadOnly;

namespace {
// The first n characters of a text (a double-byte character counts as one).
CString LeadChars(const CString& s, int n) {
  // i is a byte offset while k counts characters, so the cut cannot fall inside a double-byte
  // character. With n = 2 and a text of one single-byte and one double-byte character, i goes 0,
  // 1, 3 and three bytes come back. A text shorter than n characters comes back whole.
  int i = 0;
  // A lead byte that is the last byte of the text counts as one, which keeps i from passing the
  // end.
  for (int k = 0; k < n && i < s.GetLength(); ++k)
    i += (::IsDBCSLeadByte(static_cast<BYTE>(s[i])) && i + 1 < s.GetLength()) ? 2 : 1;
  return s.Left(i);
}
}  // namespace

// ---- Reference point with the geodetic system -------------------------------------

EDEL_PAGE_BASICS(CDrawing16Page2, DrawingTrees)
EDEL_PAGE_INIT_LISTS(CDrawing16Page2)
EDEL_PAGE_LISTS(CDrawing16Page2, DrawingTrees)
EDEL_PAGE_READONLY(CDrawing16Page2)
EDEL_PAGE_SELECT(CDrawing16Page2, 0, "draw_survey", "draw_longitudepoint", "draw_latitudepoint",
                 "draw_flatcrspoint_y", "draw_flatcrspoint_x", "draw_flatcrsnum")

BEGIN_MESSAGE_MAP(CDrawing16Page2, CPropertyPage)
  ON_NOTIFY(CLRN_SELCHANGE, 25173, OnUpdateSurveyStr)
END_MESSAGE_MAP()

std::vector<Ctl> CDrawing16Page2::Ctls() {
  // The last two rows show one value in two ways. The edit holds the short code, the combo box the
  // full name; SetData and OnUpdateSurveyStr carry the value between node, combo box and edit. The
  // combo box id must stay equal to the one in the message map above.
  return {{m_edtLongitude, 1121, "draw_longitudepoint", kLists},
          {m_edtLatitude, 1120, "draw_latitudepoint", kLists},
          {m_edtFlatY, 1124, "draw_flatcrspoint_y", kLists},
          {m_edtFlatX, 1122, "draw_flatcrspoint_x", kLists},
          {m_edtFlatNum, 1123, "draw_flatcrsnum", kLists},
          {m_cmbSurveyStr, 25173, "draw_surveystr", kDef | kExplain | kReadOnly},
          {m_edtSurvey, 25158, "draw_survey", kPlain}};
}

// Takes the place of the EDEL_PAGE_BIND line that the other pages here use, since the combo box
// needs a step of its own after the binding.
int CDrawing16Page2::SetData(CNodeOb* pData) {
  // With no node the page keeps whatever it was bound to before.
  if (!pData) return 0;
  attrpages::Bind(Ctls(), pData);
  // The combo box shows the name of the stored system; a code no item
  // begins with leaves the shown name as it was.
  CString code;
  pData->GetChildByPathText("図面情報\\基準点情報\\測地系", code);
  if (!code.IsEmpty() && ::IsWindow(m_cmbSurveyStr.GetSafeHwnd())) {
    // FindString compares beginnings, and -1 starts the search at the first item. A code of "02"
    // thus finds the item whose text starts with "02", whatever name follows.
    int nItem = m_cmbSurveyStr.FindString(-1, code);
    if (nItem != CB_ERR) m_cmbSurveyStr.SetCurSel(nItem);
  }
  return 0;
}

// The way back from the combo box to the data: the chosen item's leading code goes into the edit,
// and the edit passes it on.
void CDrawing16Page2::OnUpdateSurveyStr(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  int nItem = m_cmbSurveyStr.GetCurSel();
  if (nItem == CB_ERR) return;
  CString item;
  m_cmbSurveyStr.GetLBText(nItem, item);
  // The first two characters of an item are taken as its code. An item starting with "02" gives
  // "02", and SetData finds the same item again from that, so items must begin with distinct
  // two-character codes.
  m_edtSurvey.SetWindowText(LeadChars(item, 2));
  // Has to follow SetWindowText, as it is the new text of the edit that is to be passed on.
  m_edtSurvey.SetCtrlToData();
}

// ---- Descriptions ------------------------------------------------------------------

EDEL_PAGE_BASICS(CDrawing16Page3, DrawingTrees)
EDEL_PAGE_INIT_PLAIN(CDrawing16Page3)
EDEL_PAGE_BIND(CDrawing16Page3)
EDEL_PAGE_READONLY(CDrawing16Page3)
EDEL_PAGE_SELECT(CDrawing16Page3, 0, "draw_recivernote", "draw_ordernote")
BEGIN_MESSAGE_MAP(CDrawing16Page3, CPropertyPage)
END_MESSAGE_MAP()

std::vector<Ctl> CDrawing16Page3::Ctls() {
  return {{m_edtReciverNote, 1125, "draw_recivernote", kPlain}, {m_edtOrderNote, 1126, "draw_ordernote", kPlain}};
}

// ---- Reserve fields, both generations -------------------------------------------

#define EDEL_DRAW_SPARE_PAGE(Class)                                                       \
  EDEL_PAGE_BASICS(Class, DrawingTrees)                                                   \
  EDEL_PAGE_INIT_PLAIN(Class)                                                             \
  EDEL_PAGE_BIND(Class)                                                                   \
  EDEL_PAGE_READONLY(Class)                                                               \
  EDEL_PAGE_SELECT(Class, 1, "draw_reserve1", "draw_reserve2", "draw_reserve3")           \
  BEGIN_MESSAGE_MAP(Class, CPropertyPage)                                                 \
  END_MESSAGE_MAP()                                                                       \
  std::vector<Ctl> Class::Ctls() {                                                        \
    return {{m_edtReserve3, 1103, "draw_reserve3", kPlain},                               \
            {m_edtReserve2, 1032, "draw_reserve2", kPlain},                               \
            {m_edtReserve1, 1230, "draw_reserve1", kPlain}};                              \
  }

// Both generations share the ids, data names and flags of the macro above, so a change there
// affects the two pages alike, and both dialog templates must carry ids 1103, 1032 and 1230.
EDEL_DRAW_SPARE_PAGE(CDrawing16Page5)
EDEL_DRAW_SPARE_PAGE(CDrawingPage6)

// ---- The older generation's location, reference point and descriptions ------------

#define EDEL_DRAW_LIST_PAGE(Class, ...)                                                   \
  EDEL_PAGE_BASICS(Class, DrawingTrees)                                                   \
  EDEL_PAGE_INIT_LISTS(Class)                                                             \
  EDEL_PAGE_LISTS(Class, DrawingTrees)                                                    \
  EDEL_PAGE_BIND(Class)                                                                   \
  EDEL_PAGE_READONLY(Class)                                                               \
  EDEL_PAGE_SELECT(Class, 0, __VA_ARGS__)                                                 \
  BEGIN_MESSAGE_MAP(Class, CPropertyPage)                                                 \
  END_MESSAGE_MAP()

EDEL_DRAW_LIST_PAGE(CDrawingPage2, "draw_startpos_n", "draw_startpos_m", "draw_startdistns_n",
                    "draw_startdistns_m", "draw_finishpos_n", "draw_finishpos_m", "draw_finishdistns_n",
                    "draw_finishdistns_m", "draw_westpoint", "draw_southpoint", "draw_northpoint",
                    "draw_eastpoint")

std::vector<Ctl> CDrawingPage2::Ctls() {
  // In binding order: stations, distance marks, then west, east, north, south.
  return {{m_edtStartPosN, 1150, "draw_startpos_n", kLists},
          {m_edtStartPosM, 1151, "draw_startpos_m", kLists},
          {m_edtFinishPosN, 1152, "draw_finishpos_n", kLists},
          {m_edtFinishPosM, 1153, "draw_finishpos_m", kLists},
          {m_edtStartDistnsN, 1154, "draw_startdistns_n", kLists},
          {m_edtStartDistnsM, 1155, "draw_startdistns_m", kLists},
          {m_edtFinishDistnsN, 1156, "draw_finishdistns_n", kLists},
          {m_edtFinishDistnsM, 1157, "draw_finishdistns_m", kLists},
          {m_edtWestPoint, 1158, "draw_westpoint", kLists},
          {m_edtEastPoint, 1161, "draw_eastpoint", kLists},
          {m_edtNorthPoint, 1164, "draw_northpoint", kLists},
          {m_edtSouthPoint, 1167, "draw_southpoint", kLists}};
}

// The macro takes the names as a variable list, so one definition serves pages of twelve, six,
// five and three fields. The names given here must agree with those in the page's Ctls().
EDEL_DRAW_LIST_PAGE(CDrawingPage3, "draw_westfltcrs", "draw_southfltcrs", "draw_northfltcrs", "draw_flatcross",
                    "draw_eastfltcrs", "draw_detailadrs")

std::vector<Ctl> CDrawingPage3::Ctls() {
  // The ids do not follow the order of the rows (1115, 1118, 1117, 1170, 1116, 1119), so move or
  // copy a row as a whole.
  return {{m_edtWestFltCrs, 1115, "draw_westfltcrs", kLists},  {m_edtSouthFltCrs, 1118, "draw_southfltcrs", kLists},
          {m_edtNorthFltCrs, 1117, "draw_northfltcrs", kLists}, {m_edtFlatCross, 1170, "draw_flatcross", kLists},
          {m_edtEastFltCrs, 1116, "draw_eastfltcrs", kLists},   {m_edtDetailAdrs, 1119, "draw_detailadrs", kLists}};
}

// Same five fields and ids as the first five rows of CDrawing16Page2, but without a survey code,
// so the binding macro is enough and no SetData is written out.
EDEL_DRAW_LIST_PAGE(CDrawingPage4, "draw_longitudepoint", "draw_latitudepoint", "draw_flatcrspoint_y",
                    "draw_flatcrspoint_x", "draw_flatcrsnum")

std::vector<Ctl> CDrawingPage4::Ctls() {
  return {{m_edtLongitude, 1121, "draw_longitudepoint", kLists},
          {m_edtLatitude, 1120, "draw_latitudepoint", kLists},
          {m_edtFlatY, 1124, "draw_flatcrspoint_y", kLists},
          {m_edtFlatX, 1122, "draw_flatcrspoint_x", kLists},
          {m_edtFlatNum, 1123, "draw_flatcrsnum", kLists}};
}

// The page is built with the list macros for the sake of one field: draw_keepplace carries kLists,
// the two notes are plain.
EDEL_DRAW_LIST_PAGE(CDrawingPage5, "draw_recivernote", "draw_ordernote", "draw_keepplace")

std::vector<Ctl> CDrawingPage5::Ctls() {
  return {{m_edtReciverNote, 1125, "draw_recivernote", kPlain},
          {m_edtOrderNote, 1126, "draw_ordernote", kPlain},
          {m_edtKeepPlace, 1127, "draw_keepplace", kLists}};
}
