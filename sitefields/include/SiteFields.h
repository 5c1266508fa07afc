// Construction field definitions: the item record with its value rules, the
// item tables read from a standard's definition file, the lists that come
// with them and the standards list.
//
// The tables and lists are process-wide objects of the library. They live in
// namespace sitefields because the photo database library exports column
// views under some of the same names (fldPicture, fldConstruction, ...); a
// translation unit that sees both headers names them sitefields::fldPicture
// and ::fldPicture.
#pragma once
#include "SiteFieldsExports.h"
#include "SiteFieldsTypes.h"

// Value types (low byte of the type and attribute word).
enum {
    SFT_TEXT = 0,
    SFT_NUMBER = 1,
    SFT_CODE = 2,
    SFT_DATE = 3,
    SFT_YEAR = 4,
    SFT_FREE = 5,
    SFT_SIGNED = 10
};
// Attribute bits (second byte) the value rules interpret.
enum {
    SFA_FIXLEN = 0x400,    // a stored value fills the maximum length
    SFA_ZEROFILL = 0x800,  // shorter values are filled with "0" on the left
    SFA_FILENAME = 0x1000, // no characters that a file name cannot hold
    SFA_ZENKAKU = 0x4000,  // full-width characters only
    SFA_READONLY = 0x8000  // never converted, cannot be stored
};

class SITEFIELDS_API SITEFIELDSINFO {
public:
    SITEFIELDSINFO(const CString& name, int typeAttr, int size, int rank, int line);
    SITEFIELDSINFO(const CString& name, const CString& view, int typeAttr, int size, int rank, int line);
    SITEFIELDSINFO(const CString& name, int typeAttr, int size, int rank, const CString& info, const char* opt1,
                   const char* opt2, int line, int optValue);
    SITEFIELDSINFO(const CString& name, const CString& view, int typeAttr, int size, int rank, const CString& info,
                   const char* opt1, const char* opt2, int line, int optValue);
    SITEFIELDSINFO(const SITEFIELDSINFO& src) = default;
    SITEFIELDSINFO& operator=(const SITEFIELDSINFO& src) = default;
    ~SITEFIELDSINFO();

    const CString& Name() const { return m_strName; }
    const CString& View() const { return m_strView; }
    const CString& Info() const { return m_strInfo; }
    int TypeAttr() const { return m_nTypeAttr; }
    int Type() const { return m_nTypeAttr & 0xFF; }
    int Attr() const { return m_nTypeAttr & 0xFF00; }
    int Size() const { return m_nSize; }
    int Line() const { return m_nLine; }
    int Rank() const { return m_nRank; }
    void SetAttr(int bits) { m_nTypeAttr |= bits; }
    void ClrAttr(int bits) { m_nTypeAttr &= ~bits; }

    // "◎" for rank 2, "○" for 1, "△" for 0, empty otherwise.
    CString GetRankCode() const;
    // 1 when the text is acceptable as it stands (nothing converted, no message).
    int CheckValue(const char* text) const;
    // Turns a typed text into its stored form (save != 0) or a stored text
    // into its shown form (save == 0) in place; 1 when the result is valid.
    // quiet suppresses the messages; checkList makes "写真区分" hold one of
    // the photo classifications of the loaded definitions.
    int ConvValue(CString& value, int save, int quiet, int checkList) const;

protected:
    static int DigitLen(const char* text, char extra = 0);
    static int checkDateFormat(const char* text);
    static int checkYearFormat(const char* text);
    static int convDateSave(CString& value);
    static int convDateDisp(CString& value);
    static int convYearSave(CString& value);
    static int convYearDisp(CString& value);
    static int convYearExpd(int yy);
    static int convYearExpdMonth(int month);
    static int ScanFmt(const char* text, const char* pattern, int* out, int outCount);
    static int ScanFmtNum(const char*& text, int digits, int& value);
    static int ScanFmtSep(const char*& text, const char*& pattern, bool optional);

private:
    int convDateFailed(CString& value, int quiet) const;
    int convTooLong(CString& value, int save, int quiet, int& limit) const;
    int convZeroFill(CString& value, int save, int limit) const;
    int convNameRules(const CString& value, int checkList) const;

    CString m_strName;
    CString m_strView;
    CString m_strInfo;
    CString m_strOpt1;
    CString m_strOpt2;
    CString m_strSpare;
    int m_nTypeAttr;
    int m_nSize;
    int m_nLine;
    int m_nRank;
    int m_nOptValue;
};

// Keeps only the half-width digits of a text.
SITEFIELDS_API CString KeepDigits(const char* text);

// The item procedure the definition reader calls for every item element:
// the names of the enclosing elements (root first), the item's element name
// and the texts of its child elements in document order.
typedef void (*ITEMPROC)(CStringArray& path, const CString& name, CStringArray& values);

class SITEFIELDS_API CItemSaxReader {
public:
    explicit CItemSaxReader(const char* file);
    ~CItemSaxReader();
    CItemSaxReader(const CItemSaxReader&) = delete;
    CItemSaxReader& operator=(const CItemSaxReader&) = delete;

    void SetItemProc(ITEMPROC proc);
    void Reset();
    // 1 when the whole file was read without error.
    int Parse();
    // Status of the last parse (0 on success) and its message.
    long GetStatus() const { return m_status; }
    const CString& GetErrorText() const { return m_strError; }

private:
    class Handler;
    CString m_strFile;
    Handler* m_pHandler;
    long m_status;
    CString m_strError;
};

class SITEFIELDS_API CSiteFieldsNameDef {
public:
    CSiteFieldsNameDef();
    explicit CSiteFieldsNameDef(const char* category);
    virtual ~CSiteFieldsNameDef();
    CSiteFieldsNameDef(const CSiteFieldsNameDef&) = delete;
    CSiteFieldsNameDef& operator=(const CSiteFieldsNameDef&) = delete;

    void RemoveAllNames();
    // Appends the record, and to the named category (created when new).
    int Add(const char* category, SITEFIELDSINFO* info);
    void AddItem(SITEFIELDSINFO* info) { m_items.Add(info); }

    SITEFIELDSINFO& GetAt(int i) const { return *static_cast<SITEFIELDSINFO*>(m_pCur->m_items[i]); }
    SITEFIELDSINFO& operator[](int i) const { return GetAt(i); }
    int GetSize() const { return static_cast<int>(m_pCur->m_items.GetSize()); }
    int GetCatSize() const { return static_cast<int>(m_cats.GetSize()); }
    CString GetCatName(int i) const;
    const CString& GetCatName() const { return m_strCat; }
    // NULL shows the whole table; a category name shows that category.
    void ChgCatName(const char* category);
    CSiteFieldsNameDef* GetCurSiteFields() const { return m_pCur; }
    // Position in the current view: view name first, then internal name;
    // "案件番号" falls back to "工事番号". -1 when absent.
    int FindIndex(const char* name) const;

    static void InitFieldName(const char* file);
    static void GetElementProc(CStringArray& path, const CString& name, CStringArray& values);

    static void InitKijyunArray(const char* file);
    static void ExitKijyunArray();
    static CKijyunArray& GetKijyunArray();
    static void GetKijyunElementProc(CStringArray& path, const CString& name, CStringArray& values);

    // The definition folder ("...\MastSet\") beside the library.
    static CString GetDefFolder();

private:
    int FindView(const char* name) const;

    CPtrArray m_items;
    CString m_strCat;
    CPtrArray m_cats;
    CSiteFieldsNameDef* m_pCur;
};

namespace sitefields {
extern SITEFIELDS_API CSiteFieldsNameDef fldConstruction, fldConstruction2, fldCabinet, fldPicture, fldInstitution,
    fldBuilding, fldDraft, fldWaterRoute, fldSokuten, fldKyorihyo;

extern SITEFIELDS_API CStringArray tekiyoKijyun, aryPhotoSelect, aryPhotoSelSml, aryKosyuRank, arySyubetuRank,
    arySaibetuRank, aryGSIsrvName, aryGSIsrvURL, aryIndexXmlInfo, aryXmlHeader, aryXmlFoundNam, aryXmlFoundDat,
    aryXmlSoftNam, aryXmlSoftDat, aryMakerTagDat;
extern SITEFIELDS_API CString localTekiyo, localBasis, curXmlFile;
extern SITEFIELDS_API CLibFolderArray aryLibstruct;
extern SITEFIELDS_API long msxml3Error;
extern SITEFIELDS_API CKijyunArray aryKijyunInfo;

// Family codes of the standards, by index.
extern SITEFIELDS_API const char* const g_familyCodes[13];
}  // namespace sitefields
using namespace sitefields;
