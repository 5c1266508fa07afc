// Print jobs of the photo management program. Every job keeps the photos it
// prints grouped by photo box and paged per box; the geometry is worked out
// in twips (1440 to the inch) and turned into device units only when drawn.
#pragma once
#include <afxwin.h>
#include <afxtempl.h>

#include <Dib.h>

#include <list>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class CConstruction;
class CCabinet;
class CBCabinet;
class CPicture;
class CPrintInfo;

// Mode word of a photo selection.
enum {
    PSEL_TREE = 0,       // bits 0-1: 0 and 1 the box and the boxes below it, 2 the box alone
    PSEL_BOX = 2,
    PSEL_KIND_SUBMIT = 4,   // bits 2-3: 1 submitted photos, 2 photos submitted for the album
    PSEL_KIND_ALBUM = 8,
    PSEL_SELECTED = 256  // bits 8-11 equal to 256: with the box alone, the selected photos only
};

class CBPrintData : public CObject {
    DECLARE_DYNAMIC(CBPrintData)
public:
    struct BoxEntry {
        int id;
        int first;  // index of the box's first photo in the photo list, -1 while it has none
        int count;
        int pages;
    };

    CBPrintData();
    ~CBPrintData() override;

    virtual void Hook(int) {}
    virtual void BeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void EndPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void PrintPage(CDC* pDC, CPrintInfo* pInfo);

    // Selects the photos of a box by the mode word; the number selected.
    int SelectPictures(int box, int mode);
    // Pages of each box and of the whole job; 0 when no photo fits a page.
    int CountPages(int perPage);
    // The box entry holding a page (0-based); the page becomes the page
    // within that box. Null past the last page.
    BoxEntry* FindPageCab(int& page);
    void DrawLine(CDC* pDC, CPoint from, CPoint to);
    bool IsPicSelected(long id) const { return m_selected.count(id) != 0; }

    int ToDevX(double twips) const { return (int)(twips / m_dScaleX); }
    int ToDevY(double twips) const { return (int)(twips / m_dScaleY); }
    CRect ToDevice(const CRect& twips) const
    {
        return CRect(ToDevX(twips.left), ToDevY(twips.top), ToDevX(twips.right), ToDevY(twips.bottom));
    }

    double m_dScaleX = 15.0;  // twips per device pixel
    double m_dScaleY = 15.0;
    std::vector<BoxEntry> m_boxes;
    std::vector<long> m_pics;
    CConstruction* m_pCon = nullptr;
    int m_bPageBreak = 1;
    int m_bPageNo = 0;
    int m_bConName = 0;
    int m_bCabName = 0;
    // The photos selected in the photo view, for the selected-photos mode.
    std::set<long> m_selected;

protected:
    int SelectTree(int box, int kind);
    int SelectBox(int box, int kind, int selectedOnly);
    void AddTreeEntries(CCabinet* box);
    // The photo of a page's cell: from the box when it holds it, else loaded
    // from the construction (owned is then set and the caller deletes it).
    CPicture* TakePicture(CBCabinet* box, long id, bool& owned);
    void SetStretchMode(CDC* pDC);
};

// The printable area of a printer DC in twips.
CSize PrintableTwips(CDC* pDC);

// A photo's picture with its longer side at the size (the whole picture for
// 0 or less); 0 when it cannot be read.
int LoadPrintDib(CPicture* pic, CDib& dib, int size);

// Reduces a picture so that its longer side is the larger of the two sizes.
int ReduceDibToFit(CDib& dst, CDib& src, int width, int height);

// Photo sheets: one to three large photos with their names.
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

    int m_nPageWidth = 0, m_nPageHeight = 0;
    int m_nCellWidth = 0, m_nCellHeight = 0;
    int m_nCols = 0, m_nRows = 0, m_nPerPage = 0;
    int m_nLeftMargin = 0, m_nTopMargin = 720;
    CFont m_font;

    // Preview images, most recently used first.
    std::list<std::pair<long, std::unique_ptr<CDib>>> m_cache;

protected:
    virtual int CacheSize() const { return 600; }
    virtual void DrawPicture(CDC* pDC, CPicture* pic, int x, int y, bool preview);
    // The longer side, in device pixels, of a picture area: a printed photo
    // is decoded at the size it is printed at, never larger.
    int PrintSize(const CRect& area) const;
    void DrawHeader(CDC* pDC, CCabinet* box, int pageInBox);
    void DrawFooter(CDC* pDC, CPrintInfo* pInfo);
    void DrawGrid(CDC* pDC);
    // Draws the picture fitted into an area (twips), centred.
    void DrawImage(CDC* pDC, CDib& dib, const CRect& area);
    CDib* GetCachedDib(CPicture* pic);
};

// Thumbnail sheets: a photo with its name or three display items per cell.
class CPrintPictData : public CPrintImageData {
    DECLARE_DYNAMIC(CPrintPictData)
public:
    // Thumbnail cells of a size (0 large, 1 medium, 2 small), taller by
    // the display items when they are printed.
    void SetThumbLayout(int pageWidth, int pageHeight, int size, int info);
    static CSize CellSize(int size, int info);

    int m_bInfo = 0;             // print the display items instead of the name
    CStringArray m_labelItems;   // field names of the display items

    // The short label of a field name (the name itself when it has none).
    static CString ShortLabel(const char* field);

protected:
    int CacheSize() const override { return 300; }
    void DrawPicture(CDC* pDC, CPicture* pic, int x, int y, bool preview) override;
};

// Kinds of the information pages: the radio ids of the information page.
enum { INFO_ALL = 1263, INFO_BASIC = 1264, INFO_CONSTRUCTION = 1265 };

// Construction information as ruled two-column tables.
class CPrintInfoData : public CBPrintData {
public:
    CPrintInfoData();
    void BeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void EndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void PrintPage(CDC* pDC, CPrintInfo* pInfo) override;

    int m_aKind[10];
    int m_aFirst[10];
    int m_aEnd[10];
    int m_bSplit = 0;
    CFont m_font;
    int m_nEnterKbn = 0;

    // The texts: basic and software information (name, value) and the
    // construction fields (name, display name) with their values.
    CStringArray m_basicNames, m_basicValues, m_softNames, m_softValues;
    CStringArray m_fieldNames, m_fieldViews;
    // Fills the texts from the construction information library and the
    // construction to print.
    void LoadTexts();
    virtual CString FieldValue(int index);

    static CString InfoTitle(const CStringArray& basic, const CStringArray& soft);

protected:
    int DrawRow(CDC* pDC, const CRect& rect, CString value, CString name, bool last);
    CRect WrapText(CDC* pDC, CRect cell, const CString& text);
    int PenWidth() const;
    int m_nRight = 0;  // right edge, twips
};
