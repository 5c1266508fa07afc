// What the print jobs and the print dialog ask of the program that prints:
// its photos grouped by photo box, each photo's picture and title, the texts
// of the information sheet, and the settings the dialog starts from and
// keeps. The photo database and a delivery's photo data answer them each
// in their own way.
#pragma once
#include <afxwin.h>

#include <memory>

class CDib;
class CBPrintData;
class CPrintInfoData;
class CPrintPictData;
class CPrintImageData;
class CDlgPrintMain;

// One photo of a cell, open while the cell is drawn.
class CPrintPhoto {
public:
    virtual ~CPrintPhoto() = default;
    // The caption under the picture.
    virtual CString Title() = 0;
    // The picture with its longer side at most size pixels (the whole
    // picture for 0 or less); FALSE when it cannot be read.
    virtual BOOL LoadDib(CDib& dib, int size) = 0;
    // The picture's size in pixels as it is shown, when it is known without
    // reading the whole picture; (0, 0) otherwise.
    virtual CSize ImageSize() { return CSize(0, 0); }
    // The shown value of a photo field; empty for a field it does not know.
    virtual CString Field(const CString& /*name*/) { return CString(); }
};

class CPrintSource {
public:
    virtual ~CPrintSource() = default;
    // Fills the job's box entries and photo list for a box and a selection
    // mode word (bits 0-1 the boxes, the rest the kind of photos, read by
    // the source); the number of photos.
    virtual int SelectPictures(CBPrintData& job, DWORD_PTR box, int mode) = 0;
    // A photo of the list; null when it is gone.
    virtual std::unique_ptr<CPrintPhoto> OpenPhoto(long id) = 0;
    // The header's texts; an empty construction name leaves it out.
    virtual CString ConstructionName() = 0;
    virtual CString BoxName(DWORD_PTR box) = 0;
    // A printed photo whose picture cannot be read keeps its caption.
    virtual bool CaptionWithoutPicture() const { return true; }
    // Fills the information sheet's tables, title and format kind.
    virtual void LoadInfoTexts(CPrintInfoData& /*job*/) {}
};

// The print settings that outlive a print dialog.
struct CPrintSettings {
    unsigned m_nSetting = 0;  // the print setting word of the thumbnail and photo tabs
    int m_nTab = 0;           // the tab to reopen
    int m_bThumbInfo = 0;     // thumbnail cells with their information area
    // Header and footer choices shared by the pages, where the program has them.
    int m_bPageNo = 0, m_bConName = 0, m_bCabName = 0;
};

// The program side of the print dialog.
class CPrintHost {
public:
    virtual ~CPrintHost() = default;
    virtual CPrintSettings& Settings() = 0;
    virtual CPrintPictData& ThumbJob() = 0;
    virtual CPrintImageData& PhotoJob() = 0;
    virtual CPrintInfoData& InfoJob() = 0;
    // The box a scope starts from: the top of the tree for 0, else the
    // current box.
    virtual DWORD_PTR ScopeBox(int scope) = 0;
    // The current box is one of the unsorted boxes: the captions say so and
    // the kinds of photo do not apply.
    virtual bool Unsorted() { return false; }
    // The pages offer the header and footer choices; without them every
    // sheet prints the construction, the box and the page number.
    virtual bool HeaderChoices() const { return false; }
    // The tabs after the thumbnail and photo tabs; the information tab
    // unless overridden.
    virtual void AddPages(CDlgPrintMain& dlg);
    // Last touches to the thumbnail job before it prints.
    virtual void PrepareThumbJob(CPrintPictData& /*job*/) {}
    // The information sheet prints whole, whatever page range was chosen.
    virtual bool InfoPrintsWhole() const { return false; }
    // The name the dialog shows for a paper code.
    virtual CString PaperText(int code);
};
