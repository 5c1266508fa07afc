// The restore engine.
#pragma once
#include <functional>
#include <string>
#include <unordered_set>

#include "Reader.h"

class CDBSystem;
class CEnterprise;

namespace xfer {

class CRestoreEngine : public CReaderEngine {
public:
    explicit CRestoreEngine(CDBSystem* sys);
    ~CRestoreEngine() override;

    // The number of users who have the backup's construction open.
    int Check(const char* folder);
    int Start(void* ctx, const char* folder, XFER_CONTINUE cont, XFER_PROGRESS progress, XFER_STATUS status,
              XFER_PAUSE pause, int lastDisk);
    // Ends the restore: the construction and the business write their
    // pending values; the construction's access bit of the restore is
    // cleared.
    void Release();

    long m_nEntNo;
    long m_nConNo;

private:
    int Confirm();
    int DocumentCount(long oldCon);
    int Steps(int lastDisk);
    int ForRows(const char* table, const char* statusFormat, const std::function<int(CCsvTableFile&)>& work);
    int ForConstructionRows(const char* sql, const char* sort, const char* statusFormat,
                            const std::function<int(CRecset&)>& work);
    void SetConstruction(CCsvTableFile& f, CRecset& rs);
    long NewCon(long old) const;
    int RewriteTree(const CString& from, const CString& to, long oldCon, long newCon);
    int CopyDocuments(const CString& from, const CString& to, long oldCon, long newCon);

    int Businesses();
    int Constructions();
    int Facilities();
    int WaterRoutes();
    int Boxes();
    int Drawings();
    int Pictures();
    int Links();
    int DrawingBoxes();
    int Albums();
    int Documents();
    int FixDrawingBoxParents();
    int FixLinkGuids();
    int FixDrawingBoxesOfDrawings();
    // Whether a photo or drawing of the database has a GUID: the GUIDs of
    // the folder's table are looked up in groups when its step begins, and
    // the rows the step adds join them.
    struct UsedGuids {
        const char* table;
        const char* column;
        std::unordered_set<std::string> known;
    };
    void FindUsedGuids(UsedGuids& used);
    bool GuidUsed(const UsedGuids& used, const CString& guid) const;
    bool GuidInTable(const UsedGuids& used, const CString& guid) const;
    static void GuidAdded(UsedGuids& used, const CString& guid);

    CDBSystem* m_pSys;
    CEnterprise* m_pEnt;
    CConstruction* m_pRestored;
    long m_nOldCon;
    // The group of rows the table step in progress writes, if any.
    WriteBatch* m_pRowBatch = nullptr;
    CMap<long, long, long, long> m_mapEnt;
    CMap<long, long, long, long> m_mapCon;
    CMap<long, long, long, long> m_mapIns;
    CMap<long, long, long, long> m_mapDcb;
    UsedGuids m_usedPhotoGuids{"PICTURE", "写真GUID", {}};
    UsedGuids m_usedDrawingGuids{"DRAFT", "参考図GUID", {}};
};

}  // namespace xfer
