// Printing in the viewer: the delivery's photos and information handed to
// the print jobs, and the document's print settings.
#include "ViewerPrint.h"

#include <afxcmn.h>

#include <map>
#include <utility>

#include "Db3XmlDoc.h"
#include "Db3XmlView.h"
#include "ImageDll.h"
#include "resource.h"

// ---- The delivery's photos -----------------------------------------------------------------

int CDeliveryPhotos::SelectPictures(CBPrintData& job, DWORD_PTR box, int mode)
{
    // The low two bits of mode choose the scope: 2 means this box alone, anything else the box and
    // all boxes below it. In the single-box case a 1 in bits 2-3 or in bits 8-11 limits it to
    // selected photos, so 2 takes the whole box, while 6 and 0x102 take the selection.
    HTREEITEM item = (HTREEITEM)box;
    CViewerModel& m = Model();
    if ((mode & 3) == 2) {
        BOOL selectedOnly = ((mode >> 2) & 3) == 1 || ((mode >> 8) & 15) == 1;
        // This entry must land at index 0, where the loop below counts, so the job's box list has
        // to be empty on entry. The tree entries added after it keep first at -1.
        job.m_boxes.push_back(CBPrintData::BoxEntry{box, 0, 0, 0});
        AddBoxEntries(job, item);
        for (size_t i = 0; i < m.photos.size(); ++i) {
            if (m.photos[i]->m_hBox != item) continue;
            if (selectedOnly && !IsPhotoSelected((int)i)) continue;
            job.m_pics.push_back((long)i);
            ++job.m_boxes[0].count;
        }
    } else {
        // Every photo of each box, box after box in tree order, whether or
        // not the box's photos stand together in the delivery.
        AddBoxEntries(job, item);
        std::map<HTREEITEM, std::vector<long>> byBox;
        // Indexes are collected in ascending order, so each box keeps its photos in delivery
        // order.
        for (size_t i = 0; i < m.photos.size(); ++i) byBox[m.photos[i]->m_hBox].push_back((long)i);
        for (CBPrintData::BoxEntry& e : job.m_boxes) {
            auto it = byBox.find((HTREEITEM)e.box);
            // A box without photos stays in the list with first -1 and count 0.
            if (it == byBox.end() || it->second.empty()) continue;
            // first is the position in m_pics where the box's run begins: starting from an empty
            // list, boxes with 3 and 2 photos get first 0, count 3 and first 3, count 2.
            e.first = (int)job.m_pics.size();
            e.count = (int)it->second.size();
            job.m_pics.insert(job.m_pics.end(), it->second.begin(), it->second.end());
        }
    }
    return (int)job.m_pics.size();
}

// Walks the tree depth first, so a box comes before its children and siblings keep their tree
// order. A missing tree or null item adds nothing.
void CDeliveryPhotos::AddBoxEntries(CBPrintData& job, HTREEITEM item)
{
    CTreeCtrl* tree = m_pDoc ? m_pDoc->GetTree() : nullptr;
    if (!tree || !item) return;
    job.m_boxes.push_back(CBPrintData::BoxEntry{(DWORD_PTR)item, -1, 0, 0});
    for (HTREEITEM c = tree->GetChildItem(item); c; c = tree->GetNextSiblingItem(c)) AddBoxEntries(job, c);
}

// The selection exists only in the thumbnail list, whose item data is the photo's index. Without
// that window no photo counts as selected. The list is scanned anew on each call.
bool CDeliveryPhotos::IsPhotoSelected(int photo)
{
    CDb3XmlView* view = m_pDoc ? m_pDoc->GetThumbView() : nullptr;
    if (!view || !view->m_thumb.m_hWnd) return false;
    int n = view->m_thumb.GetListCount();
    for (int i = 0; i < n; ++i)
        if (view->m_thumb.GetIsItemSelected(i) && view->m_thumb.GetItemData(i) == (DWORD_PTR)photo) return true;
    return false;
}

namespace {

// Holds only the document and an index, and looks up path and rotation on each call, so the
// document must outlive it.
class CDeliveryPhoto : public CPrintPhoto {
public:
    CDeliveryPhoto(CDb3XmlDoc* doc, int photo) : m_pDoc(doc), m_nPhoto(photo) {}
    CString Title() override { return m_pDoc->m_data.GetPhotoTitle(m_nPhoto); }
    BOOL LoadDib(CDib& dib, int size) override
    {
        CString path = m_pDoc->m_data.GetPhotoPath(m_nPhoto, IDS_PHOTO_FILE);
        CImageDll dll;
        if (path.IsEmpty() || !dll.LoadDib(dib, path, size > 0 ? size : 0, 0)) return FALSE;
        // The turn is applied after loading, so the size passed to LoadDib concerns the unturned
        // picture. A photo without a record is left as it is.
        if (CPhotoRecord* rec = GetPhotoRecord(m_nPhoto))
            if (rec->m_nRotation) dll.RotateDib(dib, rec->m_nRotation);
        return TRUE;
    }
    CSize ImageSize() override
    {
        CString path = m_pDoc->m_data.GetPhotoPath(m_nPhoto, IDS_PHOTO_FILE);
        unsigned long w = 0, h = 0, bits = 0;
        CImageDll dll;
        if (path.IsEmpty() || !dll.GetInfoImage(path, w, h, bits)) return CSize(0, 0);
        // A quarter turn of the record swaps the sides.
        CPhotoRecord* rec = GetPhotoRecord(m_nPhoto);
        // Odd values swap, even ones do not: 1600 x 1200 becomes 1200 x 1600 for 1 or 3 and stays
        // as it is for 2.
        if (rec && (rec->m_nRotation & 1)) std::swap(w, h);
        return CSize((int)w, (int)h);
    }

private:
    CDb3XmlDoc* m_pDoc;
    int m_nPhoto;
};

}  // namespace

// The id is an index into the model's photos, as SelectPictures puts into m_pics. One out of range
// gives null.
std::unique_ptr<CPrintPhoto> CDeliveryPhotos::OpenPhoto(long id)
{
    if (!m_pDoc || id < 0 || id >= (long)Model().photos.size()) return nullptr;
    return std::make_unique<CDeliveryPhoto>(m_pDoc, (int)id);
}

CString CDeliveryPhotos::ConstructionName()
{
    CConstructionGroup& g = Model().construction;
    CString item;
    item.LoadString(IDS_KOJI_NAME);
    // Items and values run parallel, so the label's position also finds its value.
    int pos = g.GetItems().Find(item);
    if (pos < 0) return "不明工事";
    return g.GetValues().TextAt(pos);
}

CString CDeliveryPhotos::BoxName(DWORD_PTR box)
{
    return m_pDoc ? m_pDoc->BareName((HTREEITEM)box) : CString();
}

void CDeliveryPhotos::TableRows(CXmlElementGroup& group, std::vector<CPrintInfoData::Row>& rows)
{
    rows.clear();
    CXmlItemTable& items = group.GetItems();
    CXmlItemTable& values = group.GetValues();
    for (int i = 0; i < items.GetSize(); ++i) {
        const CXmlItem* item = items.GetAt(i);
        // A null item yields no rows.
        int labels = item ? item->GetSize() : 0;
        for (int j = 0; j < labels; ++j) {
            CPrintInfoData::Row r;
            r.label = item->TextAt(j);
            // An item with several labels gets them numbered from 1: two labels A and B become
            // A(1) and B(2), while a single one stays bare. The text is fetched again because
            // Format should not read the string it is writing.
            if (labels >= 2) r.label.Format("%s(%d)", (LPCTSTR)item->TextAt(j), j + 1);
            r.value = CPrintInfoData::DateValue(r.label, values.TextAt(i, j));
            rows.push_back(r);
        }
    }
}

void CDeliveryPhotos::LoadInfoTexts(CPrintInfoData& job)
{
    CViewerModel& m = Model();
    job.m_nFormatKind = m.formatKind;
    TableRows(m.basic, job.m_basic);
    TableRows(m.software, job.m_soft);
    TableRows(m.construction, job.m_construction);
    // Kinds 8 to 10 get the title without the software part; 7 or 11 gets the combined one. The
    // software rows are loaded either way.
    job.m_strBasicTitle = m.formatKind >= 8 && m.formatKind <= 10 ? "基礎情報" : "基礎・ソフトウェア情報";
}

// ---- The print dialog's document side ------------------------------------------------------

CViewerPrintHost::CViewerPrintHost(CDb3XmlDoc* doc) : m_pDoc(doc)
{
    // The three jobs share one source that lives in the document, so their pointers stay valid
    // after this host is gone.
    doc->m_printPict.m_pSource = doc->m_printImage.m_pSource = doc->m_printInfo.m_pSource = &doc->m_printSource;
}

// This and the three job getters return references into the document, so changes made through them
// outlast the host.
CPrintSettings& CViewerPrintHost::Settings()
{
    return m_pDoc->m_printSettings;
}

CPrintPictData& CViewerPrintHost::ThumbJob()
{
    return m_pDoc->m_printPict;
}

CPrintImageData& CViewerPrintHost::PhotoJob()
{
    return m_pDoc->m_printImage;
}

CPrintInfoData& CViewerPrintHost::InfoJob()
{
    return m_pDoc->m_printInfo;
}

// Scope 0 is the root of the tree and any other value the selected box. The handle is returned as
// the number that SelectPictures casts back; 0 means there is no box.
DWORD_PTR CViewerPrintHost::ScopeBox(int scope)
{
    CTreeCtrl* tree = m_pDoc->GetTree();
    if (!tree) return 0;
    return (DWORD_PTR)(scope == 0 ? tree->GetRootItem() : m_pDoc->m_hSelBox);
}
