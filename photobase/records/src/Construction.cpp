// The construction record: members, opening and closing, fields and the
// rename of a construction.
#include "Construction.h"

#include "Cabinet.h"
#include "DBSchema.h"
#include "DBSystem.h"
#include "DraCab.h"
#include "Enterprise.h"
#include "RecUtil.h"
#include "Recset.h"

CString CConstruction::m_XmlExpFilter;

void ReadStandard(CConstruction* con);   // ConKijyun.cpp

// Loads the fields, the box tree and the standard, but leaves the record closed; Init opens it.
CConstruction::CConstruction(long id, CEnterprise* ent, CMaster* master, CDatabase* db)
    : m_bAlbumMsg(0), m_bAlbumOpen(0), m_bLgcRunning(0), m_hLgcWnd(NULL), m_bUserTable(0), m_nKijyunNo(-1),
      m_pEnterprise(ent), m_nID(id), m_pTrashBox(NULL), m_bModify(0), m_mapPicCount(10), m_pPartCount(NULL),
      m_nPartCount(0), m_nEnterKbn(0), m_nTreeDspMode(0), m_bKijyunInit(0)
{
    m_mapPicCount.InitHashTable(17);
    m_pDatabase = db;
    // A database of an older layout gets its later columns before any of
    // its photos is read.
    CDBSchema::UpgradeOnce(db);
    // When the record cannot be read, the tree and the standard are left unloaded.
    if (!GetFieldInfo()) return;
    if (master) CreateTree(master, NULL);
    InitKijyunInfo();
    if (m_pDatabase) ReadStandard(this);
}

void ForgetBoxIndex(const CConstruction* con);   // ConTree.cpp

CConstruction::~CConstruction()
{
    ForgetBoxIndex(this);
    if (m_nOpen != 0) {
        // However many Init calls are still open, a count of 1 makes the single Exit below do the
        // real closing.
        m_nOpen = 1;
        try {
            Exit();
        } catch (CException* e) {
            // An exception must not leave a destructor, so the one Exit may rethrow ends here.
            e->Delete();
        }
    }
    delete[] m_pPartCount;
    m_pPartCount = NULL;
    ExitKijyunInfo();
}

// A missing row still counts as success and leaves the name empty; only a missing database or a
// failed read gives 0.
int CConstruction::GetFieldInfo()
{
    if (!m_pDatabase) return 0;
    CRecset rs(m_pDatabase);
    CString filter;
    filter.Format("CON_RECNO = %ld", m_nID);
    m_strName.Empty();
    if (!ReadFieldInfo(rs, "CONSTRUCTION", filter)) return 0;
    if (m_nID != 0 && !rs.IsEOF()) rs.GetField("工事名称", m_strName);
    return 1;
}

// Calls are counted: the first one opens and loads, later ones only raise the count and ignore
// their arguments. A failed opening leaves the count at 0, so callers must not take the record as
// open merely because Init returned.
void CConstruction::Init(int countPictures, int loadDrawingBoxes)
{
    if (m_nOpen == 0) {
        if (!m_pDatabase) return;
        if (m_bUserTable) InitUserTable();
        // Held locally until it is open, so that m_pRecset does not point to a recordset that
        // failed.
        CRecset* rs = new CRecset(m_pDatabase);
        rs->m_strFilter.Format("CON_RECNO = %ld", m_nID);
        int opened = 0;
        try {
            opened = rs->Open("SELECT * FROM CONSTRUCTION");
        } catch (CDBException* e) {
            e->Delete();
        }
        if (!opened) {
            delete rs;
            // Nothing was opened: the registration does not stay behind.
            if (m_bUserTable) ExitUserTable();
            return;
        }
        m_pRecset = rs;
        GetItemInfo(m_nID);
        if (loadDrawingBoxes && m_nID > 0) GetItemInfoDra(m_nID);
        if (countPictures) CountPictureAll();
        ReadStandard(this);
        if (!IsNoFilling() && m_pEnterprise) CDBSystem::m_pCurConst = this;
        m_XmlExpFilter.Empty();
        if (m_bUserTable) {
            // A construction without photo boxes registers no box.
            int root = (int)RootID();
            CDBSystem::SetUserTbl("CAB_RECNO", root, NULL);
        }
    }
    ++m_nOpen;
}

// Only the Exit that brings the count back to 0 releases anything; extra calls do nothing.
void CConstruction::Exit()
{
    if (m_nOpen <= 0) return;
    if (--m_nOpen > 0) return;
    CException* pending = NULL;
    if (m_pRecset && m_pRecset->IsOpen()) {
        try {
            m_pRecset->RClose();
        } catch (CException* e) {
            // Kept until the end, so that a failed close does not stop the lists, boxes and
            // registrations below from being released.
            pending = e;
        }
    }
    DelAllItem();
    DelAllItemDra();
    // Whatever the classification is now, no facility or route outlives the
    // open construction.
    DelAllItemIns();
    DelAllItemRou();
    delete m_pTrashBox;
    m_pTrashBox = NULL;
    delete m_pRecset;
    m_pRecset = NULL;
    if (m_bUserTable) ExitUserTable();
    // Another construction may have become the current one meanwhile; its entry is left alone.
    if (!IsNoFilling() && m_pEnterprise && CDBSystem::m_pCurConst == this) CDBSystem::m_pCurConst = NULL;
    if (pending) throw pending;
}

// The construction without filling goes by the name of its root box, if it has one.
CString& CConstruction::Name()
{
    if (IsNoFilling() && RootCab()) return RootCab()->Name();
    return m_strName;
}

int CConstruction::SetField(const char* name, CString& value)
{
    int r = CDBRecord::SetField(name, value);
    // A successful change of the name column is carried on to the root box and the list of the
    // enterprise.
    if (r > 0 && name && CString(name).CompareNoCase("工事名称") == 0) EditConName(value);
    return r;
}

int CConstruction::SetField(const char* name, int& value) { return CDBRecord::SetField(name, value); }

// The root box gets the name cut to the size of its column "工種", or to 254 if that is not found,
// while the list entry and m_strName take it whole. m_strName changes only when the construction
// is found in the enterprise's list, and only then is 1 returned.
int CConstruction::EditConName(const char* name)
{
    CCabinet* root = RootCab();
    if (root) {
        int size = 254;
        int k = tblCabinet.FindIndex("工種");
        if (k >= 0) size = tblCabinet[k].Size();
        CString cut = rec::CutMbs(name, size);
        root->Init(0);
        root->SetField("CAB_NAME", cut);
        root->Exit();
    }
    if (!m_pEnterprise) return 0;
    for (int i = 0; i < m_pEnterprise->m_aryCon.GetSize(); ++i) {
        if (m_pEnterprise->m_aryCon[i].pCon == this) {
            m_pEnterprise->m_aryCon[i].strName = name;
            m_strName = name;
            return 1;
        }
    }
    return 0;
}

// These four accessors address the row by its number through the database rather than through
// m_pRecset.
short CConstruction::GetFieldData(const char* name, int& value)
{
    return rec::GetColumn(m_pDatabase, "CONSTRUCTION", "CON_RECNO", m_nID, name, value);
}

short CConstruction::SetFieldData(const char* name, int& value)
{
    return rec::SetColumn(m_pDatabase, "CONSTRUCTION", "CON_RECNO", m_nID, name, value);
}

short CConstruction::GetFieldData(const char* name, CString& value)
{
    return rec::GetColumn(m_pDatabase, "CONSTRUCTION", "CON_RECNO", m_nID, name, value);
}

short CConstruction::SetFieldData(const char* name, CString& value)
{
    return rec::SetColumn(m_pDatabase, "CONSTRUCTION", "CON_RECNO", m_nID, name, value);
}

// Changes in the construction without filling count for every other construction as well.
int CConstruction::GetModify()
{
    int modify = m_bModify;
    CConstruction* nf = CDBSystem::m_pNoFilling;
    if (!IsNoFilling() && nf && nf != this) modify |= nf->m_bModify;
    return modify;
}

void CConstruction::SetModifyAllCab(int flag)
{
    for (int i = 0; i < m_aryCab.GetSize(); ++i)
        if (m_aryCab[i].pCab) m_aryCab[i].pCab->SetModify(flag);
}

// The record number -1 marks the construction without filling.
int CConstruction::IsNoFilling() { return m_nID == -1; }

CConstruction* CConstruction::GetNoFilling() { return CDBSystem::m_pNoFilling; }

int CConstruction::GetJpegQuality() { return CDBSystem::m_jpegQuality; }

// Gives 0 when there is no trash box, which is also the case after the last Exit.
long CConstruction::TrashBoxID() const { return m_pTrashBox ? m_pTrashBox->ID() : 0; }

// A box missing from the map counts as having no pictures.
int CConstruction::CountPicture(int box)
{
    int n = 0;
    return m_mapPicCount.Lookup(box, n) ? n : 0;
}
