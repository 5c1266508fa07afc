// The delivery as the viewer holds it: item and value tables, the section
// groups and records read from the delivered XML, the field tables with the
// requirement marks, and the data object with the folders and accessors.
#pragma once
#include <afx.h>
#include <afxcoll.h>

#include <functional>
#include <memory>
#include <vector>

#include <windows.h>

// ---- Item tables: the delivery library's, shared with its import ------------

#include <XmlItems.h>

// ---- DTD text ---------------------------------------------------------------

// Lines of a DTD, from a file or from the program's own text. Files accept
// CR LF, LF and CR line ends; the program's text ends lines at CR LF only.
class CDtdSource {
 public:
  virtual ~CDtdSource() {}
  virtual BOOL ReadLine(CString& line) = 0;
  virtual void Rewind() = 0;
};

class CDtdFile : public CDtdSource {
 public:
  ~CDtdFile() override;
  BOOL Open(LPCTSTR path);
  void Close();
  BOOL IsOpen() const { return m_file.m_hFile != CFile::hFileNull; }
  BOOL ReadLine(CString& line) override;
  void Rewind() override;
  CString m_strPath;

 private:
  CFile m_file;
  std::vector<char> m_buffer;
  size_t m_pos = 0, m_end = 0;
  bool m_eof = false;
  // The buffer holds the file from its first byte to its end: a rewind
  // reads nothing again.
  bool m_bWhole = false;
  bool Fill();
};

class CDtdText : public CDtdSource {
 public:
  explicit CDtdText(const std::string& text) : m_text(text) {}
  BOOL ReadLine(CString& line) override;
  void Rewind() override { m_pos = 0; }

 private:
  std::string m_text;
  size_t m_pos = 0;
};

// The content model of the next declaration of an element from the current
// line on; empty when none follows.
CString SearchDtdElement(CDtdSource& src, LPCTSTR element);

// ---- Element groups ------------------------------------------------------------

class CXmlElementGroup {
 public:
  virtual ~CXmlElementGroup();
  virtual CString GetElementName() const = 0;
  virtual CXmlItemTable& GetValues() { return m_values; }
  virtual CXmlItemTable& GetItems() = 0;
  virtual int ReadDtdText(CDtdSource& src, LPCTSTR element);
  virtual int ReadDtdFile(CDtdSource& src, LPCTSTR element);
  int AddValue(LPCTSTR element, LPCTSTR text, int rep);
  // A value as the group stores it: entities decoded, the standard forms of
  // the characters, full-width letters and digits made half-width, white
  // space at the end trimmed.
  static CString StoredValue(LPCTSTR text);

 protected:
  int ReadDtd(CDtdSource& src, LPCTSTR element, bool file);
  CXmlItemTable m_values;
};

class CBasicInfoGroup : public CXmlElementGroup {
 public:
  CString GetElementName() const override { return "基礎情報"; }
  CXmlItemTable& GetItems() override { return m_items; }
  CXmlItemTable m_items;
};

class CSoftwareInfoGroup : public CXmlElementGroup {
 public:
  CString GetElementName() const override { return "ソフトウェア情報"; }
  CXmlItemTable& GetItems() override { return m_items; }
  CXmlItemTable m_items;
};

class CIndexInfoGroup : public CXmlElementGroup {
 public:
  CString GetElementName() const override { return "技術情報"; }
  CXmlItemTable& GetItems() override { return m_items; }
  CXmlItemTable m_items;
};

// A repeated construction sub-group (工種-工法型式, 住所情報, 水系-路線情報) or
// a point entry of a route (測点情報, 距離標情報).
class CSubGroupRecord : public CXmlElementGroup {
 public:
  CString GetElementName() const override { return m_strName; }
  CXmlItemTable& GetItems() override { return m_items; }
  int ReadDtdFile(CDtdSource& src, LPCTSTR element) override;
  CSubGroupRecord* NewPointRecord(LPCTSTR kind);
  int PointRecordCount(LPCTSTR kind) const;
  CSubGroupRecord* PointRecordAt(LPCTSTR kind, int pos) const;

  CString m_strName;
  BOOL m_bReentry = FALSE;
  CXmlItemTable m_items;
  std::vector<std::unique_ptr<CSubGroupRecord>> m_points[2];  // 測点情報, 距離標情報
};

class CConstructionGroup : public CXmlElementGroup {
 public:
  CString GetElementName() const override { return "工事情報"; }
  CXmlItemTable& GetItems() override { return m_items; }
  int ReadDtdFile(CDtdSource& src, LPCTSTR element) override;
  CSubGroupRecord* NewSubGroup(LPCTSTR kind);
  int SubGroupCount(LPCTSTR kind) const;
  CSubGroupRecord* SubGroupAt(LPCTSTR kind, int pos) const;
  void ClearSubGroups();

  CXmlItemTable m_items;
  std::vector<std::unique_ptr<CSubGroupRecord>> m_subs[3];  // 工種-工法型式, 住所情報, 水系-路線情報
};

class CDrawingRecord : public CXmlElementGroup {
 public:
  CString GetElementName() const override { return m_strName; }
  CXmlItemTable& GetItems() override;
  CString m_strName;
};

class CPhotoRecord : public CXmlElementGroup {
 public:
  explicit CPhotoRecord(int seq = 0);
  CString GetElementName() const override { return "写真情報"; }
  CXmlItemTable& GetItems() override;
  int ReadDtdFile(CDtdSource& src, LPCTSTR element) override;
  // Takes the class of the photo's 写真区分 value (0 when it has none yet).
  int UpdateClass();
  int GetClass() const;
  BOOL HasNoClass() const { return m_nClass < 0; }
  int GetDrawingCount() const { return (int)m_drawings.size(); }
  CDrawingRecord* GetDrawingAt(int d) const { return d >= 0 && d < GetDrawingCount() ? m_drawings[d].get() : nullptr; }
  CDrawingRecord* NewDrawing();

  HTREEITEM m_hBox = nullptr;
  std::vector<HTREEITEM> m_ancestors;
  int m_nSeq;
  int m_nClass;
  int m_nSeen = 0;
  int m_nRotation = 0;
  std::vector<std::unique_ptr<CDrawingRecord>> m_drawings;
};

// Sub-group kinds by position.
extern const char* const kSubGroupKinds[3];
extern const char* const kPointKinds[2];

// ---- Photo classes -------------------------------------------------------------

struct CPhotoClass {
  CString name;
  CString label;
};

// ---- The model of one program ----------------------------------------------------

struct CViewerModel {
  CViewerModel();
  CBasicInfoGroup basic;
  CSoftwareInfoGroup software;
  CConstructionGroup construction;
  CIndexInfoGroup indexInfo;
  CPhotoRecord photoProto;
  CDrawingRecord drawingProto;
  CSubGroupRecord subProto[5];  // the three sub-group kinds, then the two point kinds
  CXmlItemTable photoItems;     // shared by every photo
  CXmlItemTable drawingItems;   // shared by every drawing

  std::vector<std::unique_ptr<CPhotoRecord>> photos;
  CStringArray classValues;     // distinct 写真区分 texts in the order seen
  CStringArray locations;       // distinct 撮影箇所 texts, an empty text first
  CString representativeLabel;  // "代表写真" once a photo has the item
  int formatKind = -1;
  int counters[8] = {};
  int subCounters[2] = {};

  // Photo classes the class tabs show; classesFromData = setting KUNBUNMODE.
  std::vector<CPhotoClass> classes;
  BOOL classesFromData = FALSE;

  CSubGroupRecord* SubProto(LPCTSTR kind);
  CPhotoRecord* NewPhotoRecord(int seq);
  // Deletes every record and empties every value and item table.
  void Clear();
  // Class lists: 0 the standard set, 1 the photo-inspection set, 2 from the data.
  void BuildClassList(int variant);
  int ClassIndexOf(LPCTSTR text) const;
  int LastClassIndex() const { return (int)classes.size() - 1; }
};

CViewerModel& Model();
CPhotoRecord* GetPhotoRecord(int pos);
// Whether the format kind and sections call for the current field tables.
BOOL UsesCurrentFields();

// ---- Field tables --------------------------------------------------------------------

struct CFieldDef {
  const char* name;
  const char* element;
  int type;
  int maxLength;
  int flag;
  int level[3];  // kinds 8 and 9, kind 10, all others
  // "◎" "○" "△" by the level of the current format kind, else empty.
  CString RequirementMark() const;
};

struct CFieldDefTable {
  const CFieldDef* rows;
  int Count() const;
  int Find(LPCTSTR element) const;
  CString MarkOf(LPCTSTR element) const;
};

extern const CFieldDefTable OldHeaderFields;
extern const CFieldDefTable OldPhotoFields;
extern const CFieldDefTable IndexFields;
extern const CFieldDefTable PhotoFields;
extern const CFieldDefTable DrawingFields;
// The header and the photo tables for the current delivery.
const CFieldDefTable& HeaderFieldTable();
const CFieldDefTable& PhotoFieldTable();

// ---- Names from the delivery ----------------------------------------------------------

// Whether a relative file name from the delivery stays inside the folder it is
// joined to: not empty, no drive or stream colon, not rooted, no ".." step.
BOOL IsConfinedName(LPCTSTR name);
// A folder and a name with one separator between them ("\\" unless the folder ends
// in a separator of its own).
CString JoinPath(LPCTSTR folder, LPCTSTR name);

// ---- The data object --------------------------------------------------------------------

class CDb3XmlDoc;
class CLeftTabs;

class CDeliveryData {
 public:
  CDeliveryData();
  virtual ~CDeliveryData();

  // Opening and loading.
  BOOL Open(LPCTSTR path);
  BOOL ClearAndOpen(LPCTSTR path);
  BOOL CheckPhotoXml();
  void ReadDefinitions();
  BOOL ReadIndexDefinitions();
  BOOL ReadAquorDefinitions();
  int LoadSet(CLeftTabs* tabs);
  int ReadGroupDtd(CXmlElementGroup& group, CDtdFile& file, LPCTSTR element);
  void SetFolder(LPCTSTR base);
  void Close();

  // Photos.
  int GetPhotoCount() const;
  CString GetPhotoValue(int i, UINT id) const;
  CString GetPhotoValueByName(int i, LPCTSTR item, int rep = 0) const;
  CString GetPhotoFileName(int i) const;
  CString GetPhotoTitle(int i) const;
  CString GetPhotoPath(int i, UINT id) const;
  CString GetOrganiseFlag(int i) const;
  CString GetMediaNumber(int i) const;
  BOOL IsRepresentative(int i) const;
  int GetSeenMark(int i) const;
  void SetSeen(int i, int mark);
  CString GetDrawing(int i, int d, CString& title) const;
  CString GetPhotoFolderPath(LPCTSTR name) const;
  CString GetDrawingFolderPath(LPCTSTR name) const;
  void UpdateColumnWidths();

  CString m_strPath;         // the opened PHOTO.XML
  CString m_strBase;         // its folder, with a trailing backslash
  CString m_strPhotoFolder;  // base + "PIC"
  CString m_strDrawingFolder;  // base + "DRA"
  CString m_strTitle;        // the construction title
  CDWordArray m_widths;      // longest value per photo item column
  // Told whenever a photo was looked at (its box icons follow).
  std::function<void(int)> m_onSeen;
  CString m_strDtdPath;      // the DTD of PHOTO.XML, empty when unusable

 protected:
  CFile m_file;
  BOOL m_bOpen = FALSE;
  BOOL m_bDefinitions = FALSE;
};

// The left pane's filter tabs as loading sees them.
class CLeftTabs {
 public:
  virtual ~CLeftTabs() {}
  virtual int TabCount() = 0;
  virtual void InsertTab(int pos, LPCTSTR label) = 0;
  virtual void DeleteTab(int pos) = 0;
};

// Reads a delivery set; the number of photo records, 0 when it was not read.
int ReadDeliverySet(CDeliveryData& data, LPCTSTR path, CLeftTabs* tabs);
