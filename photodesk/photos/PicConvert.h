// Converted copies of the selected photos of a box (JPEG, a standard size,
// rotated or mirrored), each added right after its source as a photo that
// is not submitted; and the JPEG quality setting of the options.
#pragma once
#include <afxwin.h>
#include <afxtempl.h>

#include <DialogHeader.h>

class CBCabinet;
class CPicture;

class CDlgPicConvert : public CDialog {
public:
    enum Kind { kJpeg, kSize, kRotate };
    CDlgPicConvert(Kind kind, CWnd* view, CBCabinet* box, CArray<long, long&>& ids);

    // Rotation: quarter turns to the right (0..3) and the mirror flag.
    int m_nTurns = 0, m_bMirror = 0;
    // Size: the chosen size and whether photos that already fit are passed over.
    int m_nSize = 0, m_bNoEnlarge = 1;
    static const SIZE kSizes[5];

    // Converts from the last photo to the first; the number of photos that
    // were taken up (a copy made or tried).
    int Run();
    int Converted() const { return m_nConverted; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool Skipped(CPicture* pic);
    bool IsUnsorted();
    void TellOthers();

    Kind m_kind;
    CWnd* m_pView;
    CBCabinet* m_pCab;
    CArray<long, long&> m_ids;
    CDialogHeader m_header;
    int m_nConverted = 0;
};

// The three dialogs of the commands: JPEG copies (272), copies of a
// standard size (270), rotated or mirrored copies (286).
class CDlgJpegConv : public CDlgPicConvert {
public:
    enum { IDD = 272 };
    CDlgJpegConv(CWnd* view, CBCabinet* box, CArray<long, long&>& ids) : CDlgPicConvert(kJpeg, view, box, ids) {}
};

class CDlgSizeConv : public CDlgPicConvert {
public:
    enum { IDD = 270 };
    CDlgSizeConv(CWnd* view, CBCabinet* box, CArray<long, long&>& ids) : CDlgPicConvert(kSize, view, box, ids) {}
};

class CDlgRotate : public CDlgPicConvert {
public:
    enum { IDD = 286 };
    // The caller sets m_nTurns and m_bMirror before DoModal.
    CDlgRotate(CWnd* view, CBCabinet* box, CArray<long, long&>& ids) : CDlgPicConvert(kRotate, view, box, ids) {}
};

// The names the document's commands know the size and rotation dialogs by.
using CDlgPicResize = CDlgSizeConv;
using CDlgPicRotate = CDlgRotate;

class CDlgJpegDetail : public CDialog {
public:
    enum { IDD = 273 };
    explicit CDlgJpegDetail(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    int m_nQuality = -1;   // 0..3 for 70, 80, 90, 100
    int m_bProgressive = 0;
    static int IndexOfQuality(int quality);
    static int QualityOfIndex(int index);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
