// The import engines: an exported photo box tree into a box of the open
// construction, and a backup into the open construction.
#pragma once
#include <functional>
#include <set>

#include "Reader.h"

namespace xfer {

class CImportEngine : public CReaderEngine {
public:
    // intoConstruction: the import of a backup (the whole tree under the
    // root box, albums, old data sets); else the import of an export into
    // the given box.
    CImportEngine(CDatabase* db, bool intoConstruction);

    void Init(CConstruction* con, CCabinet* target);
    int Start(void* ctx, const char* folder, XFER_CONTINUE cont, XFER_PROGRESS progress, XFER_STATUS status,
              XFER_PAUSE pause, int lastDisk);

private:
    int Confirm();
    int ForRows(const char* table, const char* statusFormat, bool withDisk,
                const std::function<int(CCsvTableFile&)>& work);
    int ImportCabinets();
    int ImportPictures();
    int ImportDrawings();
    int ImportDrawingLinks();
    int ImportAlbums();
    int UpdateDrawingLinks();
    int UpdateDrawingBoxes();
    // 0 no drawing of that identifier, 1 one of this construction, 2 one of
    // another construction.
    int FindDrawing(const CString& guid);
    void CopyBoxInfoToPicture(CCabinet* box, CRecset& rs);

    bool m_bCon;
    CCabinet* m_pTarget;
    std::set<long> m_links;   // link rows this run added
};

// The import of a backup into the open construction.
class CImportConEngine : public CImportEngine {
public:
    explicit CImportConEngine(CDatabase* db) : CImportEngine(db, true) {}
};

}  // namespace xfer
