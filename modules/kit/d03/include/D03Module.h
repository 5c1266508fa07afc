// The 2004-2005 generation of standard modules: one set of classes serves
// the five modules of the family; what differs between them is one row of
// the table below.
#pragma once

#include <afx.h>

namespace d03 {

// A closed range of work-type numbers.
struct NumRange {
  int lo;
  int hi;
  bool Holds(int n) const { return n >= lo && n <= hi; }
};

// What differs between the modules of the family.
struct D03Module {
  const char* criterion;       // standard code ("AGRINVOLTRA17")
  const char* prefix;          // lower-case prefix of every set-up file
  const char* word;            // the word in the module's class names ("AgrinVoltra17")
  const char* moduleFile;      // the module file whose version block stamps "dll_version"
  UINT candidateResource;      // SETTING_FILE of the default candidate list
  UINT historyResource;        // SETTING_FILE of the default history list
  const char* standard;        // 適用要領基準 of the delivered common information
  const char* indexXml;        // index file a delivery must hold for import
  const char* indexDtd;        // and its DTD
  const char* drawDtd;         // DTD of the drawing binders
  bool facility;               // has the facility documents (設備図書)
  NumRange workTypes[2];       // standard work-type numbers looked up in contype.cfg
  int workTypeRanges;          // ranges used of workTypes
  NumRange addedWorkTypes;     // added work types (追加工種)
  UINT optionPages[4];         // dialog ids of the option pages, in the order shown
  bool explainTestedFirst;     // the explanation file is tested before it is loaded (its
                               // missing file is then reported twice)
  bool convertNeedsManageInfo; // the 1 -> 2 step also needs manage_info
  bool harborSubFolders;       // a new construction gets the three port sub-folders
  int deliveryStandard;        // the owner standard number whose folder set a delivery
                               // of the documents takes; -1 the construction's own
};

enum ModuleIndex { kAgrinVoltra17 = 0, kVoltra16, kTerrak, kAgrinTerrak, kHarboTerrak, kModuleCount };

const D03Module& Module(ModuleIndex index);
const D03Module* FindModule(const CString& strCriterion);
int IndexOf(const D03Module& module);

// Class names as the module's messages show them ("C" word suffix).
CString ClassName(const D03Module& m, const char* prefix, const char* suffix);

// Names of the module's set-up files.
CString SetupFileName(const D03Module& m, const char* suffix);  // "<prefix>_<suffix>"
inline CString ListFile(const D03Module& m) { return SetupFileName(m, "list.cfg"); }
inline CString CtrlFile(const D03Module& m) { return SetupFileName(m, "ctrl.cfg"); }
inline CString ExplainFile(const D03Module& m) { return SetupFileName(m, "explain.cfg"); }
inline CString OutputCsvFile(const D03Module& m) { return SetupFileName(m, "outputcsv.cfg"); }
inline CString XmlChkFile(const D03Module& m) { return SetupFileName(m, "xmlchk.cfg"); }
inline CString OptionFile(const D03Module& m) { return SetupFileName(m, "option.xml"); }
inline CString HistoryFile(const D03Module& m) { return SetupFileName(m, "history.xml"); }
inline CString CandidateFile(const D03Module& m) { return SetupFileName(m, "candidate.xml"); }
constexpr const char* kConTypeFile = "contype.cfg";

// The data layout version of a new tree.
constexpr const char* kNewDlvVersion = "2";

// Whether n is a standard work-type number of the module, or an added one.
bool IsStandardWorkType(const D03Module& m, int n);
inline bool IsAddedWorkType(const D03Module& m, int n) { return m.addedWorkTypes.Holds(n); }

// ---- Binders ---------------------------------------------------------------------------

struct BinderRow {
  const char* element;   // binder element
  const char* dataName;  // data_name
  const char* item;      // item element
  const char* orgName;   // name element of its original files, or null (drawings, other documents)
  const char* xml;       // binder XML of a delivery, or null
  const char* dtd;       // its DTD; null for the drawing binders (the module's drawDtd) and 特記仕様書
  const char* folder;    // delivery folder
};

// The module's binders in tree order (the facility binder last, when it
// has one).
const BinderRow* Binders(const D03Module& m, int* pCount);
const BinderRow* FindBinder(const D03Module& m, const CString& strDataName);
// The DTD of a binder XML of the module; empty when the kind has none.
CString DtdOf(const D03Module& m, const CString& strDataName);
// The binder XML file name of a kind; empty when the kind has none.
CString XmlOf(const D03Module& m, const CString& strDataName);

// The static name tables, each ending with an empty entry.
char** BinderDataNames(const D03Module& m);
char** BinderElements(const D03Module& m);

}  // namespace d03
