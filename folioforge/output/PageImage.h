// Album pages on paper and in picture files: the placing of a page's cards
// on the paper, the drawing of a card's objects, and the page images that
// the JPEG and web outputs write.
#pragma once
#include <afxwin.h>

#include <functional>

class CCardObject;
class CPageListObject;

// Pixel size of a page image of the current paper at a resolution:
// paper cm / 2.54 x dpi, each side truncated.
CSize PageImageSize(int dpi);

// JPEG quality of the quality index 0..3 (70, 80, 90, 100); indexes out of
// range are taken as the nearest one.
int JpegQualityOf(int index);

// Draws the objects of one card into a rectangle at a scale in pixels per
// inch, on the card's colour. Without bAll a card whose photo frames are all
// empty shows only its colour, and texts bound to an empty frame are left out.
// stop, when given, is asked before each object; once it answers true the
// drawing ends there and FALSE is returned (TRUE when the card was drawn).
BOOL DrawCardContents(CCardObject* pCard, CDC* pDC, const CRect& rc, double scale, BOOL bAll,
                      const std::function<bool()>& stop = {});

// Draws a page of the list into a rectangle: the paper fitted and centred,
// the cards placed by inches (bThumbnail: the fitted rectangle divided
// evenly). bindingMm shifts pages bound at the left.
void DrawAlbumPage(CDC* pDC, const CRect& rc, const CPageListObject& pages, int page, BOOL bThumbnail,
                   double bindingMm = 0);

// Renders pages first..last (0-based) into picture files "<folder>page%03d"
// with the 1-based page number and the extension of the format (0 JPEG,
// 1 FlashPix), one image of the paper at dpi reused for every page. step is
// called before each page. Returns 1 when every page was written; 0 at the
// first page that could not be (the pages before it stay); -1 when the image
// could not be made.
int SavePageImages(const CPageListObject& pages, const CString& folder, int first, int last, int qualityIndex,
                   int format, int dpi, const std::function<void(int page)>& step = {});

// Writes one page as a picture file; FALSE on failure. FlashPix (format 1)
// is not written by this system and always fails.
BOOL SavePageImage(const CPageListObject& pages, const char* path, int page, int qualityIndex, int format, int dpi);

// The name of a page image file: "page%03d" with the 1-based number.
CString PageImageName(int pageIndex, int format);

// The album name as a folder name part: "index" when the name holds a
// character a file name cannot hold.
CString OutputBaseName(const CString& albumName);
