// Printing in the viewer: the delivery's photos and information as the print
// jobs' source, and the document's side of the print dialog.
#pragma once
#include <afxwin.h>

#include <PrintDlg.h>
#include <PrintJobs.h>

class CDb3XmlDoc;
class CXmlElementGroup;

// The photos of the loaded delivery, grouped by the boxes of the left
// pane's tree (box keys are its tree items); photo ids are positions in the
// delivery's photo list.
class CDeliveryPhotos : public CPrintSource {
public:
    explicit CDeliveryPhotos(CDb3XmlDoc* doc) : m_pDoc(doc) {}
    // Bits 0-1 of the mode: 0 every box from the item, 1 the item and the
    // boxes below it, 2 the item alone; bits 2-3 or 8-11 equal to 1: the
    // photos selected in the view only (the item alone).
    int SelectPictures(CBPrintData& job, DWORD_PTR box, int mode) override;
    std::unique_ptr<CPrintPhoto> OpenPhoto(long id) override;
    CString ConstructionName() override;
    CString BoxName(DWORD_PTR box) override;
    bool CaptionWithoutPicture() const override { return false; }
    void LoadInfoTexts(CPrintInfoData& job) override;
    bool IsPhotoSelected(int photo);

    // The rows of a group's table: each item with each of its labels.
    static void TableRows(CXmlElementGroup& group, std::vector<CPrintInfoData::Row>& rows);

private:
    void AddBoxEntries(CBPrintData& job, HTREEITEM item);
    CDb3XmlDoc* m_pDoc;
};

// The document's side of the print dialog.
class CViewerPrintHost : public CPrintHost {
public:
    explicit CViewerPrintHost(CDb3XmlDoc* doc);
    CPrintSettings& Settings() override;
    CPrintPictData& ThumbJob() override;
    CPrintImageData& PhotoJob() override;
    CPrintInfoData& InfoJob() override;
    DWORD_PTR ScopeBox(int scope) override;
    bool InfoPrintsWhole() const override { return true; }

    CDb3XmlDoc* m_pDoc;
};
