// The viewer's print sheets: a thumbnail sheet and a photo sheet (a grid of
// photos with captions, box by box) and the information sheet (the
// delivery's sections as ruled two-column tables). Layout numbers are twips.
#pragma once
#include <afxwin.h>

#include <list>
#include <memory>
#include <vector>

#include <Dib.h>

class CDb3XmlDoc;
class CPrintInfo;
class CXmlElementGroup;

class CBPrintData : public CObject {
  DECLARE_DYNAMIC(CBPrintData)
 public:
  struct BoxEntry {
    HTREEITEM item;
    int first;  // -1 while the box has no photo
    int count;
    int pages;
  };

  CBPrintData();
  ~CBPrintData() override;
  virtual void Hook() {}
  virtual void BeginPrinting(CDC* pDC, CPrintInfo* pInfo);
  virtual void EndPrinting(CDC* pDC, CPrintInfo* pInfo);
  virtual void PrintPage(CDC* pDC, CPrintInfo* pInfo);

  // scope bits 0-1: 0 every box from the root, 1 the box and below, 2 the box
  // only; bits 2-3 = 1 or bits 8-11 = 1: only the selected photos (box only).
  int BuildPhotoList(CDb3XmlDoc* pDoc, HTREEITEM item, int scope);
  void CollectTreePhotos(CDb3XmlDoc* pDoc, HTREEITEM item);
  void CollectBoxPhotos(CDb3XmlDoc* pDoc, HTREEITEM item, BOOL selectedOnly);
  void AddBoxEntries(CDb3XmlDoc* pDoc, HTREEITEM item);
  BOOL IsPhotoSelected(CDb3XmlDoc* pDoc, int photo);
  int CountPages(int perPage);
  int FindBoxEntry(HTREEITEM item) const;
  const BoxEntry* FindPageBox(int& page) const;
  int ToDevX(double twips) const;
  int ToDevY(double twips) const;

  double m_dTwipsX = 15.0, m_dTwipsY = 15.0;
  std::vector<BoxEntry> m_boxes;
  std::vector<int> m_photos;
  int m_bPageBreak = 1;
  CDb3XmlDoc* m_pDoc = nullptr;
};

// Photo sheet (and, through CPrintPictData, thumbnail sheet).
class CPrintImageData : public CBPrintData {
  DECLARE_DYNAMIC(CPrintImageData)
 public:
  void BeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void EndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void PrintPage(CDC* pDC, CPrintInfo* pInfo) override;
  virtual void DrawCell(CDC* pDC, CPrintInfo* pInfo, int col, int row, int photo);
  // The preview picture of a photo, from the cache or loaded (longer side
  // limited); null when it does not load.
  CDib* GetPreviewImage(int photo);

  int m_nPageWidth = 0, m_nPageHeight = 0;
  int m_nCellWidth = 0, m_nCellHeight = 0;
  int m_nCols = 0, m_nRows = 0, m_nPerPage = 0;
  int m_nLeftMargin = 0, m_nTopMargin = 720;
  CFont m_font;
  int m_nMaxPage = 0;

 protected:
  virtual int ImageBoxHeight() const { return m_nCellHeight - 480; }
  virtual int CaptionTop() const { return m_nCellHeight - 360; }
  virtual int PreviewSize() const { return 600; }
  std::list<std::pair<int, std::unique_ptr<CDib>>> m_cache;
};

class CPrintPictData : public CPrintImageData {
  DECLARE_DYNAMIC(CPrintPictData)
 public:
  int m_bInfoArea = 0;  // each cell keeps 960 twips blank under its caption

 protected:
  int ImageBoxHeight() const override { return m_nCellHeight - 360 - (m_bInfoArea ? 960 : 0); }
  int CaptionTop() const override { return m_nCellHeight - 240 - (m_bInfoArea ? 960 : 0); }
  int PreviewSize() const override { return 300; }
};

// Information sheet. Its pagination runs the drawing without output and
// records where each page's part of the construction table starts.
class CPrintInfoData : public CBPrintData {
 public:
  void BeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void EndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void PrintPage(CDC* pDC, CPrintInfo* pInfo) override;
  int DrawItemTable(CDC* pDC, int x, int x1, int y, CXmlElementGroup& group);
  // Draws the construction table from y; while paginating, records the page
  // breaks; the number of pages the table needs beyond page i.
  int DrawConstructionTable(CDC* pDC, int x, int x1, int y, int page, int limit);
  int DrawInfoRow(CDC* pDC, int left, int top, int right, LPCTSTR label, LPCTSTR value, BOOL last);
  CRect WrapText(CDC* pDC, CRect rc, LPCTSTR text, BOOL draw);
  int GetPenWidth() const;

  // Per page: its kind (1263 all, 1264 basic and software, 1265 construction)
  // and its rows of the construction table [first, end).
  std::vector<int> m_kinds = std::vector<int>(1, 1263);
  std::vector<int> m_first = std::vector<int>(1, 0);
  std::vector<int> m_end = std::vector<int>(1, 0);
  int m_bPaginate = 0;
  int m_nFormatKind = -1;
  int m_nPageCount = 1;
  CFont m_font;
  CSize m_sizePage = CSize(0, 0);  // printable area in twips

 private:
  struct Row {
    CString label, value;
  };
  static void TableRows(CXmlElementGroup& group, std::vector<Row>& rows);
};
