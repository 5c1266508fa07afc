// Print sheets: the photo lists of a sheet, its page count and each page.
#include "PrintData.h"

#include <afxcmn.h>
#include <afxwin.h>

#include <DiskInfo.h>
#include <PhotoCtrls.h>
#include <StrExt.h>
#include <XRegKey.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "Db3XmlDoc.h"
#include "Db3XmlView.h"
#include "ImageBinding.h"
#include "resource.h"

// Turns a tree box and its photos into printed pages, and the delivery's item groups into ruled
// tables. BuildPhotoList fills m_boxes and m_photos, CountPages then gives each box its number of
// pages, and FindPageBox uses those numbers to turn a sheet page into a box and a page within it.
// The information sheet runs one drawing path twice, first to measure and record page breaks, then
// to print. BeginPrinting must come before the drawing, since it sets the twips scale and the
// font.
IMPLEMENT_DYNAMIC(CBPrintData, CObject)
IMPLEMENT_DYNAMIC(CPrintImageData, CBPrintData)
IMPLEMENT_DYNAMIC(CPrintPictData, CPrintImageData)

namespace {

// Windows asks for the brush origin to be set again after HALFTONE is chosen, so the order of the
// two calls matters.
void SetStretch(CDC* pDC) {
  pDC->SetStretchBltMode(GetRegStretchBltMode() ? HALFTONE : COLORONCOLOR);
  pDC->SetBrushOrg(0, 0);
}

const UINT kText = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;

CString ConstructionName() {
  CConstructionGroup& g = Model().construction;
  CString item;
  item.LoadString(IDS_KOJI_NAME);
  int pos = g.GetItems().Find(item);
  if (pos < 0) return "不明工事";
  return g.GetValues().TextAt(pos);
}

}  // namespace

// ---- CBPrintData ----------------------------------------------------------------------

CBPrintData::CBPrintData() {}
CBPrintData::~CBPrintData() {}

// Stores how many twips one device unit covers: 1440 / 600 dpi = 2.4. A device that reports no
// resolution gets 15, which is 96 dpi. ToDevX and ToDevY divide by these, so they must stay above
// zero.
void CBPrintData::BeginPrinting(CDC* pDC, CPrintInfo*) {
  int px = pDC->GetDeviceCaps(LOGPIXELSX), py = pDC->GetDeviceCaps(LOGPIXELSY);
  m_dTwipsX = px > 0 ? 1440.0 / px : 15.0;
  m_dTwipsY = py > 0 ? 1440.0 / py : 15.0;
}

void CBPrintData::EndPrinting(CDC*, CPrintInfo*) {}
void CBPrintData::PrintPage(CDC*, CPrintInfo*) {}

int CBPrintData::ToDevX(double twips) const { return (int)std::lround(twips / m_dTwipsX); }
int CBPrintData::ToDevY(double twips) const { return (int)std::lround(twips / m_dTwipsY); }

// Rebuilds both lists from nothing, so an earlier CountPages result no longer holds. With scope 6
// the low bits are 2 and the next two are 1: the box alone, selected photos only. For scope 0 or 1
// the selection bits are not looked at.
int CBPrintData::BuildPhotoList(CDb3XmlDoc* pDoc, HTREEITEM item, int scope) {
  m_pDoc = pDoc;
  m_boxes.clear();
  m_photos.clear();
  if ((scope & 3) == 2) {
    BOOL selected = ((scope >> 2) & 3) == 1 || ((scope >> 8) & 15) == 1;
    CollectBoxPhotos(pDoc, item, selected);
  } else {
    CollectTreePhotos(pDoc, item);
  }
  return (int)m_photos.size();
}

void CBPrintData::AddBoxEntries(CDb3XmlDoc* pDoc, HTREEITEM item) {
  CTreeCtrl* tree = pDoc ? pDoc->GetTree() : nullptr;
  if (!tree || !item) return;
  m_boxes.push_back(BoxEntry{item, -1, 0, 0});
  for (HTREEITEM c = tree->GetChildItem(item); c; c = tree->GetNextSiblingItem(c)) AddBoxEntries(pDoc, c);
}

// Every photo of each box, box after box in tree order, whether or not the
// box's photos stand together in the delivery.
void CBPrintData::CollectTreePhotos(CDb3XmlDoc* pDoc, HTREEITEM item) {
  AddBoxEntries(pDoc, item);
  // One pass sorts the photo indexes by box, keeping their order; each box with photos then owns
  // one unbroken run of m_photos.
  std::map<HTREEITEM, std::vector<int>> byBox;
  CViewerModel& m = Model();
  for (size_t i = 0; i < m.photos.size(); ++i) byBox[m.photos[i]->m_hBox].push_back((int)i);
  for (BoxEntry& e : m_boxes) {
    auto it = byBox.find(e.item);
    if (it == byBox.end() || it->second.empty()) continue;
    e.first = (int)m_photos.size();
    e.count = (int)it->second.size();
    m_photos.insert(m_photos.end(), it->second.begin(), it->second.end());
  }
}

// Needs m_boxes empty on entry, because the count goes to m_boxes[0]. That leading entry carries
// the photos found; the entries AddBoxEntries puts after it keep a count of 0 and so add no pages.
void CBPrintData::CollectBoxPhotos(CDb3XmlDoc* pDoc, HTREEITEM item, BOOL selectedOnly) {
  m_boxes.push_back(BoxEntry{item, 0, 0, 0});
  AddBoxEntries(pDoc, item);
  CViewerModel& m = Model();
  for (size_t i = 0; i < m.photos.size(); ++i) {
    if (m.photos[i]->m_hBox != item) continue;
    if (selectedOnly && !IsPhotoSelected(pDoc, (int)i)) continue;
    m_photos.push_back((int)i);
    ++m_boxes[0].count;
  }
}

// Without a thumbnail window nothing counts as selected, so a selected-only list comes out empty.
BOOL CBPrintData::IsPhotoSelected(CDb3XmlDoc* pDoc, int photo) {
  CDb3XmlView* view = pDoc ? pDoc->GetThumbView() : nullptr;
  if (!view || !view->m_thumb.m_hWnd) return FALSE;
  int n = view->m_thumb.GetListCount();
  for (int i = 0; i < n; ++i)
    if (view->m_thumb.GetIsItemSelected(i) && view->m_thumb.GetItemData(i) == photo) return TRUE;
  return FALSE;
}

// Boxes of 7 and 5 photos at 6 per page give 2 + 1 = 3 pages with page breaks, but (12 + 5) / 6 =
// 2 when the photos run on. The pages of each box are stored in both cases because FindPageBox
// needs them.
int CBPrintData::CountPages(int perPage) {
  int sum = 0, total = 0;
  for (BoxEntry& e : m_boxes) {
    // A layout without a single cell has no pages.
    e.pages = perPage > 0 ? (e.count + perPage - 1) / perPage : 0;
    sum += e.pages;
    total += e.count;
  }
  if (perPage <= 0) return 0;
  return m_bPageBreak ? sum : (total + perPage - 1) / perPage;
}

int CBPrintData::FindBoxEntry(HTREEITEM item) const {
  for (size_t i = 0; i < m_boxes.size(); ++i)
    if (m_boxes[i].item == item) return (int)i;
  return -1;
}

// Takes a zero-based sheet page and leaves in page the zero-based page within the box found. With
// boxes of 2 and 1 pages, page 2 drops to 0 at the second box. Past the last page the result is
// null.
const CBPrintData::BoxEntry* CBPrintData::FindPageBox(int& page) const {
  for (const BoxEntry& e : m_boxes) {
    if (e.first != -1 && e.pages > page) return &e;
    page -= e.pages;
  }
  return nullptr;
}

// ---- Photo and thumbnail sheets --------------------------------------------------------------

void CPrintImageData::BeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
  CBPrintData::BeginPrinting(pDC, pInfo);
  m_font.DeleteObject();
  m_font.CreatePointFont(90, "ＭＳ 明朝", pDC);
}

void CPrintImageData::EndPrinting(CDC* pDC, CPrintInfo* pInfo) {
  CBPrintData::EndPrinting(pDC, pInfo);
  m_font.DeleteObject();
}

// Works out for each cell an index into m_photos. With breaks, boxes of 7 and 5 photos and 6 per
// page, sheet page 3 becomes page 0 of the second box, whose first is 7, so cells 0 to 4 show
// m_photos 7 to 11 and the sixth stays blank. Without breaks the index counts straight through the
// list.
void CPrintImageData::PrintPage(CDC* pDC, CPrintInfo* pInfo) {
  SetStretch(pDC);
  int page = (int)pInfo->m_nCurPage - 1;
  const BoxEntry* box = FindPageBox(page);
  if (!box) return;
  CFont* oldFont = pDC->SelectObject(&m_font);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(0, 0, 0));
  CRect head(ToDevX(m_nLeftMargin), 0, ToDevX(m_nPageWidth / 2.0), ToDevY(720));
  pDC->DrawText(ConstructionName(), &head, kText | DT_LEFT);
  if (m_bPageBreak) {
    CString text;
    text.Format("%s(%d)", (LPCTSTR)(m_pDoc ? m_pDoc->BareName(box->item) : CString()), page + 1);
    CRect right(ToDevX(m_nPageWidth / 2.0), 0, ToDevX(m_nPageWidth - 2.0 * m_nLeftMargin), ToDevY(720));
    pDC->DrawText(text, &right, kText | DT_RIGHT);
  }
  for (int r = 0; r < m_nRows; ++r) {
    for (int c = 0; c < m_nCols; ++c) {
      int k = r * m_nCols + c;
      int pos = -1;
      if (m_bPageBreak) {
        k += m_nPerPage * page;
        if (k < box->count) pos = box->first + k;
      } else {
        k += m_nPerPage * ((int)pInfo->m_nCurPage - 1);
        if (k < (int)m_photos.size()) pos = k;
      }
      if (pos >= 0 && pos < (int)m_photos.size()) DrawCell(pDC, pInfo, c, r, m_photos[pos]);
    }
  }
  CString foot;
  foot.Format("- %d/%d -", pInfo->m_nCurPage, m_nMaxPage ? m_nMaxPage : pInfo->GetMaxPage());
  CRect footer(ToDevX(m_nLeftMargin), ToDevY(m_nPageHeight - 720.0), ToDevX(m_nPageWidth - (double)m_nLeftMargin),
               ToDevY(m_nPageHeight));
  pDC->DrawText(foot, &footer, kText | DT_CENTER);
  // The grid last, over the pictures' edges.
  CPen pen(PS_SOLID, std::max(1, ToDevX(15)), RGB(0, 0, 0));
  CPen* oldPen = pDC->SelectObject(&pen);
  // Each cell takes 15 twips more than its size, the room for one rule, so n cells need n + 1
  // lines. DrawCell uses the same pitch and the two must stay equal.
  double w = (m_nCellWidth + 15.0) * m_nCols, h = (m_nCellHeight + 15.0) * m_nRows;
  for (int i = 0; i <= m_nRows; ++i) {
    int y = ToDevY(m_nTopMargin + i * (m_nCellHeight + 15.0));
    pDC->MoveTo(ToDevX(m_nLeftMargin), y);
    pDC->LineTo(ToDevX(m_nLeftMargin + w), y);
  }
  for (int i = 0; i <= m_nCols; ++i) {
    int x = ToDevX(m_nLeftMargin + i * (m_nCellWidth + 15.0));
    pDC->MoveTo(x, ToDevY(m_nTopMargin));
    pDC->LineTo(x, ToDevY(m_nTopMargin + h));
  }
  // The pen is a local object and EndPrinting deletes m_font, so both have to leave the device
  // context before that.
  pDC->SelectObject(oldPen);
  pDC->SelectObject(oldFont);
}

// Keeps recently used pictures at the front. A hit is spliced forward without moving the picture
// itself; a miss first drops the oldest entries beyond two pages' worth, then loads. The cache
// owns the result, so the pointer holds only until a later miss drops it. A failed load is not
// remembered and is tried again next time.
CDib* CPrintImageData::GetPreviewImage(int photo) {
  for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
    if (it->first != photo) continue;
    m_cache.splice(m_cache.begin(), m_cache, it);
    return m_cache.front().second.get();
  }
  size_t keep = (size_t)std::max(0, 2 * m_nPerPage);
  while (m_cache.size() > keep) m_cache.pop_back();
  CString path = m_pDoc ? m_pDoc->m_data.GetPhotoPath(photo, IDS_PHOTO_FILE) : CString();
  if (path.IsEmpty()) return nullptr;
  auto dib = std::make_unique<CDib>();
  CImageBinding dll;
  if (!dll.LoadDib(*dib, path, PreviewSize(), 0)) return nullptr;
  m_cache.emplace_front(photo, std::move(dib));
  return m_cache.front().second.get();
}

void CPrintImageData::DrawCell(CDC* pDC, CPrintInfo* pInfo, int col, int row, int photo) {
  double x0 = m_nLeftMargin + col * (m_nCellWidth + 15.0), y0 = m_nTopMargin + row * (m_nCellHeight + 15.0);
  CDib* dib = nullptr;
  CDib full;
  if (pInfo->m_bPreview) {
    dib = GetPreviewImage(photo);
  } else {
    CString path = m_pDoc ? m_pDoc->m_data.GetPhotoPath(photo, IDS_PHOTO_FILE) : CString();
    CImageBinding dll;
    if (path.IsEmpty() || !dll.LoadDib(full, path, 0, 0)) return;  // nothing, caption included
    if (CPhotoRecord* rec = GetPhotoRecord(photo))
      if (rec->m_nRotation) dll.RotateDib(full, rec->m_nRotation);
    dib = &full;
  }
  if (dib && dib->m_lpBMIH) {
    CSize img = dib->GetDimensions();
    int bx = ToDevX(x0 + 120), by = ToDevY(y0 + 120);
    int bw = ToDevX(m_nCellWidth - 240.0), bh = ToDevY((double)ImageBoxHeight());
    if (img.cx > 0 && img.cy > 0 && bw > 0 && bh > 0) {
      // The smaller ratio keeps the whole picture inside the box. An image of 2000 x 1000 in a box
      // of 1000 x 800 gets 0.5, is drawn at 1000 x 500 and starts 150 units down to be centred.
      double scale = std::min((double)bw / img.cx, (double)bh / img.cy);
      CSize drawn((int)(img.cx * scale), (int)(img.cy * scale));
      CPoint at(bx + (bw - drawn.cx) / 2, by + (bh - drawn.cy) / 2);
      if (scale >= 1.0) {
        dib->Draw(pDC, at, drawn);
      } else {
        CDib reduced;
        if (!ReducePrintImage(reduced, *dib, drawn)) {
          // The two sides keep the picture's shape at an area of about 1948 x 1948. A 4:3 image
          // gives 2249 by 1687, and the longer one goes to ConvThumbnail.
          int side = (int)(std::sqrt((double)img.cx / img.cy) * 1948);
          CSize approx(side, (int)(std::sqrt((double)img.cy / img.cx) * 1948));
          GraphUtil::ConvThumbnail(reduced, *dib, std::max(approx.cx, approx.cy), 24);
        }
        if (reduced.m_lpBMIH)
          reduced.Draw(pDC, at, drawn);
        else
          dib->Draw(pDC, at, drawn);
      }
    }
  }
  CRect caption(ToDevX(x0 + 120), ToDevY(y0 + CaptionTop()), ToDevX(x0 + m_nCellWidth - 120.0),
                ToDevY(y0 + CaptionTop() + 240.0));
  CString title = m_pDoc ? m_pDoc->m_data.GetPhotoTitle(photo) : CString();
  pDC->DrawText(title, &caption, kText | DT_CENTER);
}

// ---- Information sheet -----------------------------------------------------------------------------

void CPrintInfoData::BeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
  CBPrintData::BeginPrinting(pDC, pInfo);
  m_font.DeleteObject();
  m_font.CreatePointFont(90, "ＭＳ 明朝", pDC);
  m_sizePage = GetDeviceSize(pDC);
}

void CPrintInfoData::EndPrinting(CDC* pDC, CPrintInfo* pInfo) {
  CBPrintData::EndPrinting(pDC, pInfo);
  m_font.DeleteObject();
}

int CPrintInfoData::GetPenWidth() const { return std::max(1, ToDevX(15)); }

// An item with three labels becomes three rows marked (1), (2) and (3), with value j of item i
// beside label j; an item without labels gives no row.
void CPrintInfoData::TableRows(CXmlElementGroup& group, std::vector<Row>& rows) {
  CXmlItemTable& items = group.GetItems();
  CXmlItemTable& values = group.GetValues();
  for (int i = 0; i < items.GetSize(); ++i) {
    const CXmlItem* item = items.GetAt(i);
    int labels = item ? item->GetSize() : 0;
    for (int j = 0; j < labels; ++j) {
      Row r;
      r.label = item->TextAt(j);
      if (labels >= 2) r.label.Format("%s(%d)", (LPCTSTR)item->TextAt(j), j + 1);
      r.value = values.TextAt(i, j);
      // An eight-digit date under a label with "日" gets its hyphens.
      if (r.value.GetLength() == 8 && r.label.Find("日") >= 0)
        r.value = r.value.Left(4) + "-" + r.value.Mid(4, 2) + "-" + r.value.Mid(6, 2);
      rows.push_back(r);
    }
  }
}

// Breaks the text by measuring ever shorter prefixes, and returns the box with the height the
// lines need. Measuring and drawing share this path, so the heights used for page breaks match
// those on paper.
CRect CPrintInfoData::WrapText(CDC* pDC, CRect rc, LPCTSTR text, BOOL draw) {
  CString rest = text ? text : "";
  CString wrapped;
  int width = rc.Width();
  int lines = 0;
  while (!rest.IsEmpty()) {
    int len = rest.GetLength();
    // The longest prefix that fits; at least one character per line.
    for (;;) {
      CRect m(0, 0, width, 0);
      pDC->DrawText(rest.Left(len), &m, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
      if (m.Width() <= width) break;
      int shorter = len - 1;
      // State 2 is taken as a cut inside a two-byte character, so one more byte goes. When nothing
      // shorter is left, len stays at a single character, which is put on the line even if too
      // wide.
      if (GetDbcsCutState(rest, shorter) == 2) --shorter;
      if (shorter <= 0) break;
      len = shorter;
    }
    if (len <= 0) len = std::min(rest.GetLength(), IsSjisLead((unsigned char)rest[0]) ? 2 : 1);
    if (!wrapped.IsEmpty()) wrapped += "\n";
    wrapped += rest.Left(len);
    rest = rest.Mid(len);
    ++lines;
  }
  TEXTMETRIC tm = {};
  pDC->GetTextMetrics(&tm);
  int lineHeight = tm.tmHeight > 0 ? tm.tmHeight : ToDevY(180);
  CRect out = rc;
  // Empty text still takes one line. Three lines of 75 units at 600 dpi give 225 plus 30 for the
  // 72 twips of padding, half of which lies above the text.
  out.bottom = rc.top + std::max(lines, 1) * lineHeight + ToDevY(72);
  if (draw) {
    CRect t = rc;
    t.top += ToDevY(36);
    t.bottom = out.bottom;
    pDC->DrawText(wrapped, &t, DT_LEFT | DT_NOPREFIX);
  }
  return out;
}

// Returns the row's height in twips; the value alone decides it, as the label stays on one line.
// While m_bPaginate is set nothing is drawn. A row draws its top rule and leaves the bottom one to
// the next row, hence the last flag.
int CPrintInfoData::DrawInfoRow(CDC* pDC, int left, int top, int right, LPCTSTR label, LPCTSTR value, BOOL last) {
  int pen = GetPenWidth();
  CString l = label && *label ? label : " ", v = value && *value ? value : " ";
  double labelWidth = (m_nFormatKind >= 8 && m_nFormatKind <= 10) ? 2.0 * 1440 : 1.3 * 1440;
  int L = ToDevX(left), T = ToDevY(top), R = ToDevX(right), G = ToDevX(left + labelWidth);
  BOOL draw = !m_bPaginate;
  CRect box = WrapText(pDC, CRect(G + pen, T, R - pen, T), v, draw);
  int B = box.bottom;
  if (draw) {
    CRect lr(L + pen, T, G - pen, B);
    pDC->DrawText(l, &lr, kText | DT_LEFT);
    CPen p(PS_SOLID, pen, RGB(0, 0, 0));
    CPen* old = pDC->SelectObject(&p);
    pDC->MoveTo(L, T);
    pDC->LineTo(L, B);
    pDC->MoveTo(L, T);
    pDC->LineTo(R, T);
    pDC->MoveTo(R, T);
    pDC->LineTo(R, B);
    if (last) {
      pDC->MoveTo(L, B);
      pDC->LineTo(R, B);
    }
    pDC->MoveTo(G, T);
    pDC->LineTo(G, B);
    pDC->SelectObject(old);
  }
  return (int)std::lround((B - T) * m_dTwipsY);
}

int CPrintInfoData::DrawItemTable(CDC* pDC, int x, int x1, int y, CXmlElementGroup& group) {
  std::vector<Row> rows;
  TableRows(group, rows);
  for (size_t i = 0; i < rows.size(); ++i)
    y += DrawInfoRow(pDC, x, y, x1, rows[i].label, rows[i].value, i + 1 == rows.size());
  return y;
}

int CPrintInfoData::DrawConstructionTable(CDC* pDC, int x, int x1, int y, int page, int limit) {
  std::vector<Row> rows;
  TableRows(Model().construction, rows);
  int n = (int)rows.size();
  if (m_bPaginate) {
    // Every row is measured; each row that takes y past the limit ends its
    // page, and the next page goes on after it, as many pages as it takes.
    m_kinds.resize(1);
    // m_kinds keeps its first entry, the kind chosen for page one, while the row ranges start
    // over.
    m_first.assign(1, 0);
    m_end.assign(1, 0);
    int top = y;
    for (int r = 0; r < n; ++r) {
      y += DrawInfoRow(pDC, x, y, x1, rows[r].label, rows[r].value, FALSE);
      // The row that crosses the limit stays on its page. From y 1023 with limit 1900 and rows of
      // 300, y reaches 1923 at row 2: page one gets rows 0 to 2 and the next starts at row 3. The
      // test on n keeps a last row from opening an empty page.
      if (y > limit && r + 1 < n) {
        m_end.back() = r + 1;
        m_kinds.push_back(1265);
        m_first.push_back(r + 1);
        m_end.push_back(r + 1);
        // Has to equal the y at which PrintPage starts the table on a continuation page: 735 plus
        // 288 for the heading.
        y = 735 + 288;
        (void)top;
      }
    }
    m_end.back() = n;
    return (int)m_kinds.size() - 1;
  }
  if (page < 0 || page >= (int)m_first.size()) return 0;
  int first = m_first[page], end = std::min(m_end[page], n);
  for (int r = first; r < end; ++r)
    y += DrawInfoRow(pDC, x, y, x1, rows[r].label, rows[r].value, r + 1 == end);
  return 0;
}

// Serves measuring and printing alike: with m_bPaginate set the headings are left out but y moves
// the same way, so the breaks found then hold for the print run.
void CPrintInfoData::PrintPage(CDC* pDC, CPrintInfo* pInfo) {
  m_nFormatKind = Model().formatKind;
  SetStretch(pDC);
  if (m_sizePage.cx <= 0) m_sizePage = GetDeviceSize(pDC);
  int x1 = m_sizePage.cx - 480, limit = m_sizePage.cy - 720;
  CFont* oldFont = pDC->SelectObject(&m_font);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(0, 0, 0));
  int p = (int)(pInfo ? pInfo->m_nCurPage : 1);
  int kind = p - 1 < (int)m_kinds.size() ? m_kinds[p - 1] : 1265;
  int y = 735;
  CViewerModel& m = Model();
  if (kind == IDC_PR_INFO_ALL || kind == IDC_PR_INFO_BASIC) {
    if (!m_bPaginate) {
      CRect head(ToDevX(480), ToDevY(735), ToDevX(x1), ToDevY(1023));
      pDC->DrawText(m_nFormatKind >= 8 && m_nFormatKind <= 10 ? "基礎情報" : "基礎・ソフトウェア情報", &head,
                    kText | DT_LEFT);
    }
    y = DrawItemTable(pDC, 480, x1, 1023, m.basic);
    if (m.software.GetItems().GetSize() > 0) y = DrawItemTable(pDC, 480, x1, y, m.software);
    y += 576;
  }
  if (kind == IDC_PR_INFO_ALL || kind == IDC_PR_INFO_KOJI) {
    if (!m_bPaginate) {
      CRect head(ToDevX(480), ToDevY(y), ToDevX(x1), ToDevY(y + 288.0));
      pDC->DrawText("工事情報", &head, kText | DT_LEFT);
    }
    int more = DrawConstructionTable(pDC, 480, x1, y + 288, p - 1, limit);
    if (m_bPaginate) m_nPageCount = 1 + more;
  }
  pDC->SelectObject(oldFont);
}
