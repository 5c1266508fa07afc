// The photos of a construction in the photo database, as the print jobs'
// source: selected box by box, opened one at a time while a cell is drawn.
#pragma once
#include <afxwin.h>

#include <set>

#include "PrintJobs.h"

class CConstruction;
class CCabinet;
class CPicture;

// The photos of a construction, selected by one ordered query per job.
class CConstructionPhotos : public CPrintSource {
public:
    explicit CConstructionPhotos(CConstruction* con = nullptr) : m_pCon(con) {}
    int SelectPictures(CBPrintData& job, DWORD_PTR box, int mode) override;
    std::unique_ptr<CPrintPhoto> OpenPhoto(long id) override;
    CString ConstructionName() override;
    CString BoxName(DWORD_PTR box) override;
    void LoadInfoTexts(CPrintInfoData& job) override;

    CConstruction* m_pCon;
    // The photos selected in the photo view, for the selected-photos mode.
    std::set<long> m_selected;
    bool IsPicSelected(long id) const { return m_selected.count(id) != 0; }

protected:
    int SelectTree(CBPrintData& job, int box, int kind);
    int SelectBox(CBPrintData& job, int box, int kind, int selectedOnly);
    void AddTreeEntries(CBPrintData& job, CCabinet* box);
};

// A photo of the construction, open from the database; null when it is gone.
CPicture* TakePicture(CConstruction* con, long id);
// A photo's picture with its longer side at the size (the whole picture for
// 0 or less); 0 when it cannot be read.
int LoadPrintDib(CPicture* pic, CDib& dib, int size);

