// Where the readers look for the DTD a document's DOCTYPE names, beyond the
// document's own folder and the program's DTD set (see pfxml.h).
#pragma once

#include <string>
#include <vector>

namespace pfxml {

// While an object lives, the readers of this thread look for a DTD that the
// document's folder does not hold in these folders (UTF-8 POSIX paths, names
// matched without regard to case), in order, before the program's DTD set.
// A caller that knows which standard a document follows names that
// standard's folders here: several standards name their DTDs alike. Scopes
// nest; the innermost one's folders are searched.
class DtdSearchScope {
 public:
  explicit DtdSearchScope(std::vector<std::string> folders);
  ~DtdSearchScope();
  DtdSearchScope(const DtdSearchScope&) = delete;
  DtdSearchScope& operator=(const DtdSearchScope&) = delete;

 private:
  std::vector<std::string> folders_;
  const std::vector<std::string>* outer_;
};

// What the DTD that the last parse of this thread read was found by: the
// state of the folders looked in before the one that held it (the
// document's folder, documentPath being a POSIX path, then the search
// scope's), of that one when the DTD was found in its listing rather than
// by its name as written, and of the DTD file itself, as text; empty when that parse read no DTD or found it
// in the program's DTD set. While DtdStampHolds, a parse of the same
// document would read the same DTD, unchanged.
std::string LastDtdStamp(const std::string& documentPath);
bool DtdStampHolds(const std::string& stamp);

}  // namespace pfxml
