// Photo sheets as the photo program prints them, for the benchmarks that
// compare with them: photo files added into a construction of an empty
// database through the photo program's records, and the construction's
// photos printed three to an A4 page into a PDF through the print job.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CDatabase;
class CEnterprise;
class CConstruction;

namespace bench {

class PhotoConstruction {
 public:
  explicit PhotoConstruction(CDatabase& db);
  ~PhotoConstruction();
  PhotoConstruction(const PhotoConstruction&) = delete;
  PhotoConstruction& operator=(const PhotoConstruction&) = delete;

  // Creates the tables, an enterprise, the construction "印刷工事" and one
  // box, and adds the files (Windows paths) in order; false on a failure.
  bool Create(const std::vector<std::string>& files);
  CConstruction* Construction() const { return m_con; }
  // The construction's number and the added photos' GUIDs, in file order.
  long Number() const;
  const std::vector<std::string>& Guids() const { return m_guids; }

 private:
  CDatabase& m_db;
  std::unique_ptr<CEnterprise> m_ent;
  CConstruction* m_con = nullptr;
  std::vector<std::string> m_guids;
};

// Prints every photo of the construction as photo sheets of three to a page
// into the PDF; the seconds it took, -1 when the PDF was not printed. The
// counts of photos and pages go to the pointers given.
double TimePhotoSheets(CConstruction* con, const std::string& pdf, int* pPhotos = nullptr, int* pPages = nullptr);

}  // namespace bench
