// The completion documents of nx-sample-delivery's construction: the
// standard module of a standard code, one record in each of its binders
// with every required item filled, and the check of the texts a delivery
// takes against the standard's character classes and lengths.
#pragma once

#include <afx.h>

#include <memory>
#include <string>
#include <vector>

class CNodeOb;

namespace sample {

enum class Family { kNone, kMech, kD03, kD02, kRepra };

// The document module of a standard code ("TERRAK"); family kNone when no
// module of the suite writes that standard's documents.
struct DocModule {
  Family family = Family::kNone;
  int index = 0;          // the module's row of its family
  std::string criterion;  // the standard code
  std::string prefix;     // the set-up files' prefix ("terrak")
  std::string file;       // the module file ("Terrak.dll")
};
DocModule FindDocModule(const std::string& code);

// What nx-sample-delivery writes into records: every title (the naming
// item of a record, the photo and drawing titles) is `title` when given.
struct SampleTexts {
  std::string title;  // CP932; empty: the sample's own titles
};

// Makes the construction's data tree file `dlvFile` (Windows path) and its
// stored files below `conFolder` (the construction's documents folder,
// `relFolder` its path relative to the data folder as the tree stores it):
// the module's empty tree with one record in every binder, an original
// file for each, the required items of the standard's check configuration
// (`setupFolder`/<prefix>_xmlchk.cfg) filled, choice items from its control
// file's lists. Lines of what could not be made go to `problems`.
bool PlantDocuments(const DocModule& m, HMODULE module, const std::string& setupFolder, const std::string& conFolder,
                    const std::string& relFolder, const std::string& dlvFile, const SampleTexts& texts,
                    std::vector<std::string>& problems);

// One text a delivery is to take, with the rule it must keep.
struct FieldText {
  std::string field;  // the item's name (UTF-8)
  std::string text;   // UTF-8 as given
  std::string rule;   // character classes ("ZEN_KANJI|HAN_NUMBER|...")
  int maxBytes = 0;   // 0: no limit
};
// The rule texts of a document title of the module's standard: the title
// items of the control file (`setupFolder`/<prefix>_ctrl.cfg) with their
// character classes and lengths, one FieldText each (text left empty).
std::vector<FieldText> TitleFields(const DocModule& m, const std::string& setupFolder);
// Empty when the text keeps its rule; else the message naming the field and
// the first character it cannot hold, or the length it exceeds (UTF-8).
std::string Refusal(const FieldText& f);

}  // namespace sample
