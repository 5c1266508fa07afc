// Print jobs: thumbnail sheets, photo sheets and the information sheet.
// Every job keeps the photos it prints grouped by photo box and paged per
// box; the geometry is worked out in twips (1440 to the inch) and turned
// into device units only when drawn. Where the photos and texts come from
// is the business of the job's source (PrintSource.h).
#pragma once
#include <afxwin.h>
#include <afxtempl.h>

#include <Dib.h>

#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "PrintSource.h"

class CPrintInfo;

// Mode word of a photo selection.
enum {
    PSEL_TREE = 0,          // bits 0-1: 0 and 1 the box and the boxes below it, 2 the box alone
    PSEL_BOX = 2,
    PSEL_KIND_SUBMIT = 4,   // bits 2-3: the kind of photos, as the source reads it
    PSEL_KIND_ALBUM = 8,
    PSEL_SELECTED = 256     // bits 8-11 equal to 256: with the box alone, the selected photos only
};

class CBPrintData : public CObject {
    DECLARE_DYNAMIC(CBPrintData)
public:
    struct BoxEntry {
        DWORD_PTR box;  // the source's key of the box
        int first;      // index of the box's first photo in the photo list, -1 while it has none
        int count;
        int pages;
    };

    CBPrintData();
    ~CBPrintData() override;

    virtual void Hook(int) {}
    virtual void BeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void EndPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void PrintPage(CDC* pDC, CPrintInfo* pInfo);

    // Selects the photos of a box by the mode word through the source; the
    // number selected (0 without a source).
    int SelectPictures(DWORD_PTR box, int mode);
    // Pages of each box and of the whole job; 0 when no photo fits a page.
    int CountPages(int perPage);
    // The box entry holding a page (0-based); the page becomes the page
    // within that box. Null past the last page.
    BoxEntry* FindPageCab(int& page);
    // The entry of a box, -1 when it has none.
    int FindBoxEntry(DWORD_PTR box) const;
    void DrawLine(CDC* pDC, CPoint from, CPoint to);

    int ToDevX(double twips) const { return (int)(twips / m_dScaleX + 0.5); }
    int ToDevY(double twips) const { return (int)(twips / m_dScaleY + 0.5); }
    CRect ToDevice(const CRect& twips) const
    {
        return CRect(ToDevX(twips.left), ToDevY(twips.top), ToDevX(twips.right), ToDevY(twips.bottom));
    }

    double m_dScaleX = 15.0;  // twips per device pixel
    double m_dScaleY = 15.0;
    std::vector<BoxEntry> m_boxes;
    std::vector<long> m_pics;
    CPrintSource* m_pSource = nullptr;
    int m_bPageBreak = 1;
    // What the header and footer show.
    int m_bPageNo = 1;
    int m_bConName = 1;
    int m_bCabName = 1;

protected:
    void SetStretchMode(CDC* pDC);
};

// The distance from the paper's edge that the sheets keep when the device
// prints to the very edge of the sheet (the PDF writer): a quarter inch, no
// less than what printers commonly leave unprinted, so that a file printed
// later on paper keeps its frame and header whole.
const int kSheetMarginTwips = 360;

// What the sheets keep inside the device's printable area (device units on
// each side): the sheet margin when the device reports no margins of its
// own, else nothing; nothing for a DC without paper (screen, memory).
CRect PaperInset(CDC* pDC);

// The area the sheets are laid out in, in twips: the printable area of a
// printer DC less PaperInset.
CSize PrintableTwips(CDC* pDC);

// Moves the DC's origin to the corner of that area; called before a page is
// drawn (the caller restores the DC after the page).
void MoveToPrintableArea(CDC* pDC);

// Reduces a picture so that its longer side is the larger of the two sizes.
int ReduceDibToFit(CDib& dst, CDib& src, int width, int height);

// Photo sheets: one to three large photos with their titles.
class CPrintImageData : public CBPrintData {
    DECLARE_DYNAMIC(CPrintImageData)
public:
    ~CPrintImageData() override;
    // Photo sheets of one to three photos on a printable area (twips): one
    // row of cells on a wide area, else one column.
    void SetLayout(int pageWidth, int pageHeight, int perSheet);
    void BeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void EndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void PrintPage(CDC* pDC, CPrintInfo* pInfo) override;
    // A cell's photo; c and r count from the top left cell.
    void DrawCell(CDC* pDC, CPrintInfo* pInfo, int c, int r, long id);
    // The preview picture of a photo, from the cache or loaded at the
    // cache's size; null when it cannot be read.
    CDib* GetPreviewImage(long id, CPrintPhoto& photo);

    int m_nPageWidth = 0, m_nPageHeight = 0;
    int m_nCellWidth = 0, m_nCellHeight = 0;
    int m_nCols = 0, m_nRows = 0, m_nPerPage = 0;
    int m_nLeftMargin = 0, m_nTopMargin = 720;
    // The last page the footer names (the print information's when 0).
    int m_nMaxPage = 0;
    CFont m_font;

    // Preview images, most recently used first.
    std::list<std::pair<long, std::unique_ptr<CDib>>> m_cache;

protected:
    virtual int CacheSize() const { return 600; }
    // The picture box of a cell at x, y (twips).
    virtual CRect PictureArea(int x, int y) const;
    // The caption and what else a cell shows below its picture.
    virtual void DrawCaption(CDC* pDC, CPrintPhoto& photo, int x, int y);
    // The longer side, in device pixels, of a picture area: a printed photo
    // is decoded at the size it is printed at, never larger.
    int PrintSize(const CRect& area, CSize image = CSize(0, 0)) const;
    void DrawHeader(CDC* pDC, const BoxEntry& entry, int pageInBox);
    void DrawFooter(CDC* pDC, CPrintInfo* pInfo);
    void DrawGrid(CDC* pDC);
    // Draws the picture fitted into an area (twips), centred.
    void DrawImage(CDC* pDC, CDib& dib, const CRect& area);
};

// Thumbnail sheets: a photo with its title per cell, and when asked an
// information area below it (the display items where the source has them).
class CPrintPictData : public CPrintImageData {
    DECLARE_DYNAMIC(CPrintPictData)
public:
    // Thumbnail cells of a size (0 large, 1 medium, 2 small), taller by the
    // information area when it is printed.
    void SetThumbLayout(int pageWidth, int pageHeight, int size, int info);
    static CSize CellSize(int size, int info);

    int m_bInfo = 0;             // cells keep the information area
    int m_bInfoItems = 0;        // the area holds the display items instead of the title
    CStringArray m_labelItems;   // field names of the display items

    // The short label of a field name (the name itself when it has none).
    static CString ShortLabel(const char* field);

protected:
    int CacheSize() const override { return 300; }
    CRect PictureArea(int x, int y) const override;
    void DrawCaption(CDC* pDC, CPrintPhoto& photo, int x, int y) override;
};

// Kinds of the information pages: the radio ids of the information page.
enum { INFO_ALL = 1263, INFO_BASIC = 1264, INFO_CONSTRUCTION = 1265 };

// The information sheet: the basic and software information and the
// construction information as ruled two-column tables (label, value). A
// trial run of the first page finds where the construction table breaks
// onto further pages.
class CPrintInfoData : public CBPrintData {
public:
    struct Row {
        CString label, value;
    };

    void BeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void EndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void PrintPage(CDC* pDC, CPrintInfo* pInfo) override;

    // Per page: its kind and its rows [first, end) of the construction table.
    std::vector<int> m_kinds = std::vector<int>(1, INFO_ALL);
    std::vector<int> m_first = std::vector<int>(1, 0);
    std::vector<int> m_end = std::vector<int>(1, 0);
    // Set for the trial run: nothing is drawn, the pages are found.
    int m_bPaginate = 0;
    int m_nPageCount = 1;
    // The format kind of the delivery standard (8 to 10: a wider label column).
    int m_nFormatKind = 0;
    CFont m_font;
    CSize m_sizePage = CSize(0, 0);  // printable area in twips

    // The texts, filled by the source when printing begins.
    CString m_strBasicTitle;
    std::vector<Row> m_basic, m_soft, m_construction;

    // Starts a trial run's pages over with a first page of a kind.
    void ResetPages(int kind);
    // The heading of the basic and software tables by which of them exist.
    static CString InfoTitle(bool basic, bool soft);
    // An eight-digit date under a label with "日" gets its hyphens.
    static CString DateValue(const CString& label, const CString& value);

    int DrawTable(CDC* pDC, int x, int x1, int y, const std::vector<Row>& rows);
    // Draws the construction table from y; while paginating, records the
    // page breaks. The number of pages the table needs beyond the first.
    int DrawConstructionTable(CDC* pDC, int x, int x1, int y, int page, int limit);
    int DrawInfoRow(CDC* pDC, int left, int top, int right, LPCTSTR label, LPCTSTR value, BOOL last);
    CRect WrapText(CDC* pDC, CRect rc, LPCTSTR text, BOOL draw);
    int GetPenWidth() const;
};
