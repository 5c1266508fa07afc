// Placeholders for members whose implementations arrive with the box,
// drawing, picture, facility, query and image classes; each is removed as
// its real one lands.
#include "Records.h"
#include "DlgSelExpPhoto.h"
#include "Recset.h"

// Constructors here store their arguments and clear counters and pointers, openers start no query,
// and lookups and loads answer 0 or NULL. Some members still do work: text fields of boxes, drafts
// and pictures go on to CDBRecord, CBCabinet counts its openings, and a box can read its columns
// and name from a recordset handed to it. The selection dialog answers as cancelled without being
// shown.
CBCabinet::CBCabinet() : m_pCabinet(NULL), m_nMaxSort(0), m_bModify(0), m_nOwnCount(0), m_nOwnViewCount(0) {}
CBCabinet::~CBCabinet() {}
// Raises the count without opening a recordset; Exit leaves the way down to CDBRecord.
void CBCabinet::Init() { ++m_nOpen; }
void CBCabinet::Exit() { CDBRecord::Exit(); }
void CBCabinet::SetModify(int flag) { m_bModify = flag; }
CCabinet::CCabinet(long id, CConstruction* con, CDatabase* db)
    : m_nID(id), m_pConstruction(con), m_bLoadPics(0), m_nOpenRow(0)
{
    // The box points at itself here. This is no ownership, so nothing may delete the box through
    // this pointer.
    m_pCabinet = this;
    m_pDatabase = db;
}
CCabinet::~CCabinet() {}
// Neither opens a row nor touches m_nOpen, so Init and Exit of a box may be called in any number.
void CCabinet::Init(int) {}
void CCabinet::Exit() {}
int CCabinet::SetField(const char* name, CString& value) { return CDBRecord::SetField(name, value); }
int CCabinet::CabNameCheck(const char*, int, CCabinet*) { return 0; }
CCabinet* CCabinet::CreateCab(const char*, int) { return NULL; }
int CCabinet::DeleteCab(CCabinet*) { return 0; }
CCabinet* CCabinet::FindByNameCab(const char*) { return NULL; }
int CCabinet::GetCount() { return 0; }
// The recordset stays the caller's and is not closed here. For a box number other than 0 it must
// stand on the box's row, as CAB_NAME comes from the current one.
int CCabinet::GetFieldInfo(CRecset* rs)
{
    ReadFieldInfo(*rs);
    if (m_nID != 0) rs->GetField("CAB_NAME", m_strName);
    return 1;
}
void CCabinet::GetTreeName(CRecset*, const char*, int) {}
int CCabinet::IsRightCabName(const char*, CCabinet*) { return 0; }
void CCabinet::UpdateCabinet() {}
int CConstruction::GetItemInfoDra(long) { return 0; }
void CConstruction::DelAllItemDra() {}
CDraCab* CConstruction::ItemDraCab(int) const { return NULL; }
// The first argument to CDialog is the resource ID of the dialog template.
CDlgSelExpPhoto::CDlgSelExpPhoto(CConstruction* con, int mode, CWnd* pParent)
    : CDialog(1046, pParent), m_pConstruction(con), m_nMode(mode)
{
}
CDlgSelExpPhoto::~CDlgSelExpPhoto() {}
// Does not call CDialog::DoModal, so no window appears and OnInitDialog is not reached from here.
int CDlgSelExpPhoto::DoModal() { return IDCANCEL; }
BOOL CDlgSelExpPhoto::OnInitDialog() { return TRUE; }
// Without a call to CDialog::OnOK this handler does not close the dialog.
void CDlgSelExpPhoto::OnOK() {}
BEGIN_MESSAGE_MAP(CDlgSelExpPhoto, CDialog)
END_MESSAGE_MAP()
CDraft::CDraft(long id, long conId, CDatabase* db) : m_nID(id), m_nConID(conId), m_bLockFlag(0) { m_pDatabase = db; }
CDraft::~CDraft() {}
void CDraft::Init() {}
int CDraft::SetField(const char* name, CString& value) { return CDBRecord::SetField(name, value); }
int CDraft::LoadDib(CDib&, int) { return 0; }
void CDraft::SetName(const char*) {}
CImageDll::CImageDll() {}
CImageDll::~CImageDll() {}
// 0 is the failure answer of a conversion; the target buffer is left untouched.
int CImageDll::FileConv(const char*, char*, int, int) { return 0; }
CInstitution::CInstitution(long id, CConstruction* con, CDatabase* db) : m_pConstruction(con), m_nID(id), m_bModify(0)
{
    m_pDatabase = db;
}
CInstitution::~CInstitution() { DelAllItem(); }
void CInstitution::Init() {}
void CInstitution::Exit() {}
void CInstitution::DelAllItem() {}
CWaterRoute::CWaterRoute(long id, CConstruction* con, CDatabase* db) : m_pConstruction(con), m_nID(id), m_bModify(0)
{
    m_pDatabase = db;
}
CWaterRoute::~CWaterRoute() {}
void CWaterRoute::Init() {}
void CWaterRoute::Exit() {}
// Leaves m_nOpen and m_pTree alone, so no row and no tree is there after the call.
void CMaster::Init(int) {}
CPicPart::CPicPart() : m_nCount(0) {}
CPicPart::~CPicPart() {}
CArray<CODBCFieldInfo, CODBCFieldInfo&> CPicture::m_picfieldarray;
// The last three arguments are accepted and ignored; the thumbnail pointer stays NULL, so users
// have to test it.
CPicture::CPicture(long id, CCabinet* box, CDatabase* db, CRecset*, long, const char*)
    : m_pCabinet(box), m_nID(id), m_pThumbNail(NULL), m_nSelectMode(1), m_nImageIndex(0), m_nTouch(0),
      m_nLockState(0)
{
    m_pDatabase = db;
}
CPicture::~CPicture() {}
void CPicture::Init(int) {}
int CPicture::FieldCount() { return 0; }
CString& CPicture::FieldName(int i) { return CDBRecord::FieldName(i); }
int CPicture::GetField(const char* name, CString& value) { return CDBRecord::GetField(name, value); }
int CPicture::SetField(const char* name, CString& value) { return CDBRecord::SetField(name, value); }
int CPicture::SetField(const char* name, int& value) { return CDBRecord::SetField(name, value); }
long CPicture::GetFieldSize(int) { return 0; }
long CPicture::GetFieldSize(const char*) { return 0; }
int CPicture::LoadDib(CDib&, int) { return 0; }
// The two string arrays are not kept, and m_pPicRecset stays NULL because no query is run.
CQueryCab::CQueryCab(CStringArray&, CStringArray&, int scope, CCabinet* box, CConstruction* con, CDatabase* db)
    : m_pScopeCab(box), m_pConstruction(con), m_nScope(scope), m_pPicRecset(NULL), m_nOpenQuery(0)
{
    m_pDatabase = db;
}
CQueryCab::~CQueryCab() {}
void CQueryCab::Init() {}
void CQueryCab::Exit() {}
CQueryExifDate::CQueryExifDate(CConstruction* con, CDatabase* db)
    : m_pPicRecset(NULL), m_pQueryCon(con), m_nOpenQuery(0), m_nEnterKbn(0), m_nStatus(0), m_nQueryCond(0)
{
    m_pDatabase = db;
}
CQueryExifDate::~CQueryExifDate() {}
void CQueryExifDate::Init() {}
void CQueryExifDate::Exit() {}
CQueryNoInput::CQueryNoInput(CConstruction* con, CDatabase* db)
    : m_pPicRecset(NULL), m_pQueryCon(con), m_nOpenQuery(0), m_nEnterKbn(0), m_nStatus(0)
{
    m_pDatabase = db;
}
CQueryNoInput::~CQueryNoInput() {}
void CQueryNoInput::Init() {}
void CQueryNoInput::Exit() {}
