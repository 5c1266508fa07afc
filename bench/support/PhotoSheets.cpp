/*
 * Fills an empty database with one construction of photos through the photo program's own record
 * classes, then times printing them to a PDF. Create must succeed before the construction is
 * handed to TimePhotoSheets, and the PhotoConstruction must stay alive during it.
 */
#include "PhotoSheets.h"

#include <afxwin.h>

#include "BenchSupport.h"
#include "Cabinet.h"
#include "Construction.h"
#include "ConstructionPhotos.h"
#include "DBSchema.h"
#include "DBSystem.h"
#include "Enterprise.h"
#include "Picture.h"
#include "PrintRun.h"

namespace bench {

PhotoConstruction::PhotoConstruction(CDatabase& db) : m_db(db) {}

// The construction is closed before the enterprise that created it. It is held as a plain pointer
// and not deleted here.
PhotoConstruction::~PhotoConstruction() {
  if (m_con) m_con->Exit();
  if (m_ent) m_ent->Exit();
}

long PhotoConstruction::Number() const { return m_con ? m_con->ID() : -1; }

bool PhotoConstruction::Create(const std::vector<std::string>& files) {
  CDBSchema schema;
  if (!schema.CreateTables(&m_db)) return false;
  // The key is fixed at 1, matching the CEnterprise opened next.
  m_db.ExecuteSQL("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, '事業')");
  m_ent.reset(new CEnterprise(1, &m_db));
  m_ent->Init(0);
  m_con = m_ent->CreateItem("印刷工事", nullptr, 1);
  if (!m_con) return false;
  m_con->Init(1, 1);
  CCabinet* box = m_con->RootCab()->CreateCab("写真", 0);
  if (!box) return false;
  box->Init(1);
  bool ok = true;
  for (const std::string& f : files) {
    CPicture* pic = box->AddPicture(f.c_str());
    CString guid;
    if (pic) {
      // The added photo's row is closed again: read its identifier anew.
      pic->Init(1);
      if (pic->IsInit()) pic->GetField("写真GUID", guid);
      pic->Exit();
    }
    if (guid.IsEmpty()) {
      // The first photo without an identifier ends the loop; GUIDs read so far are kept, and the
      // box is still sorted and closed.
      ok = false;
      break;
    }
    m_guids.push_back((LPCSTR)guid);
  }
  box->SetSortAfterMove();
  box->Exit();
  return ok;
}

double TimePhotoSheets(CConstruction* con, const std::string& pdf, int* pPhotos, int* pPages) {
  // The time covers selecting and counting as well as writing the PDF.
  double t0 = Now();
  CConstructionPhotos photos(con);
  CPrintImageData job;
  job.m_pSource = &photos;
  // Laid out for the PDF writer's paper as the print dialog does.
  const CSize sheet = PdfPrintableTwips();
  job.SetLayout(sheet.cx, sheet.cy, 3);
  int n = job.SelectPictures((int)con->RootID(), PSEL_TREE);
  int pages = job.CountPages(job.m_nPerPage);
  BOOL printed = PrintJobToPdf(&job, pages, pdf.c_str());
  double took = Now() - t0;
  // The counts are handed out even when printing failed.
  if (pPhotos) *pPhotos = n;
  if (pPages) *pPages = pages;
  return printed ? took : -1;
}

}  // namespace bench
