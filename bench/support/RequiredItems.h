// The required items of a construction's document records, filled the way
// a user of the standard would: for the benchmarks and the sample delivery,
// whose deliveries must be whole ones.
#pragma once

#include <afx.h>

#include <string>
#include <vector>

class CNodeOb;

namespace benchdocs {

class RequiredItems {
 public:
  // pChk: the standard's check configuration (<prefix>_xmlchk.cfg);
  // pCtrl: its control file (<prefix>_ctrl.cfg), for choice lists and
  // lengths, or null.
  RequiredItems(CNodeOb* pChk, CNodeOb* pCtrl) : chk_(pChk), ctrl_(pCtrl) {}

  // In every binder of the tree that the check configuration knows (by
  // its data_name), each record's required items left empty get a value:
  // the record's naming item `title` (when empty: the binder's name and
  // "の見本"), a choice item the first entry of the standard's list, dates,
  // years, numbers and software versions as their names ask, any other a
  // sample text within the item's length; a file name the name of the
  // record's own file (file_path), as the document program sets it.
  // A required original-file group that is missing cannot be made up: it
  // goes to `problems`.
  void Fill(CNodeOb* pTree, const CString& title, std::vector<std::string>* problems) const;

  // Drawing records (図面情報 with a file name) state where they lie: the
  // boundary coordinates and the reference point's latitude and longitude
  // (JGD2000) wherever the record has those items.
  static void Position(CNodeOb* pTree);

  // The naming item of a data kind's records ("打合せ簿名称"), or empty.
  CString NameField(const char* dataName) const;

 private:
  struct Control {
    std::vector<CString> choices;
    CString rule;
    int size = 0;
  };
  Control ControlOf(const char* dataName, const CString& path) const;
  CString ValueFor(const char* dataName, const CString& path, const CString& name, const CString& titleField,
                   const CString& title) const;
  void FillRecord(CNodeOb* pNode, CNodeOb* pDef, const char* dataName, const CString& path,
                  const CString& titleField, const CString& title, std::vector<std::string>* problems) const;
  void FillBinder(CNodeOb* pBinder, const char* dataName, const CString& title,
                  std::vector<std::string>* problems) const;

  CNodeOb* chk_;
  CNodeOb* ctrl_;
};

}  // namespace benchdocs
