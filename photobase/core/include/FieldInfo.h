// Column tables of the photo database: one static array of column
// definitions per table, and counted views over them.
#pragma once
#include <windows.h>

#ifndef PHOTOBASE_API
#define PHOTOBASE_API __attribute__((visibility("default")))
#endif

// Column kinds (low byte of the kind member).
enum {
    FIELD_KIND_TEXT = 0,      // free text that the user types
    FIELD_KIND_CODE = 1,      // codes, numbers and one-letter flags
    FIELD_KIND_NUMTEXT = 2,   // numeric text
    FIELD_KIND_DATE = 3,      // dates stored as text
    FIELD_KIND_YEAR = 4,      // order year
    FIELD_KIND_AUTO = 6,      // values the programs fill in themselves
    FIELD_KIND_SYSTEM = 7     // system columns, never shown
};

class PHOTOBASE_API FIELDINFO {
public:
    constexpr FIELDINFO(short sqlType, int sqlLen, int key, const char* name, int kindAttr, int size, int lines,
              int rank, int rank2, int rank3)
        : m_sqlType(sqlType), m_sqlLen(sqlLen), m_key(key), m_name(name), m_kindAttr(kindAttr), m_size(size),
          m_lines(lines), m_rank(rank), m_rank2(rank2 < 0 ? rank : rank2), m_rank3(rank3)
    {
    }
    FIELDINFO& operator=(const FIELDINFO&) = default;

    short SQLTyp() const { return m_sqlType; }
    int SQLLen() const { return m_sqlLen; }
    int SQLKey() const { return m_key; }
    const char* Name() const { return m_name; }
    int Type() const { return m_kindAttr & 0xFF; }
    int Attr() const { return m_kindAttr & 0xFF00; }
    int Size() const { return m_size; }
    int Line() const { return m_lines; }
    int Rank(int second) const { return second ? m_rank2 : m_rank; }
    int Rank3() const { return m_rank3 < 0 ? m_rank : m_rank3; }

private:
    short m_sqlType;
    int m_sqlLen;
    int m_key;
    const char* m_name;
    int m_kindAttr;
    int m_size;
    int m_lines;
    int m_rank;
    int m_rank2;
    int m_rank3;
};

class PHOTOBASE_API CFieldNameDef {
public:
    // A view of count entries from first; with count 0 or less the entries
    // are counted up to the end marker (the entry without a name).
    CFieldNameDef(FIELDINFO* first, int count);
    CFieldNameDef& operator=(const CFieldNameDef&) = default;

    int GetSize() const { return m_count; }
    FIELDINFO& GetAt(int i) const { return m_first[i]; }
    FIELDINFO& operator[](int i) const { return m_first[i]; }
    // Index of the column with exactly that name (byte for byte), or -1.
    int FindIndex(const char* name) const;

    // Counts the system columns (kind 7) of an array and keeps the count
    // in cntSystemFields.
    static int GetSystemSize(FIELDINFO* first);
    static int cntSystemFields;

private:
    int m_count;
    FIELDINFO* m_first;
};

// Full column tables, one per table.
extern PHOTOBASE_API CFieldNameDef tblPicture, tblCabinet, tblConstruction, tblInstitution, tblWaterRoute,
    tblEnterprise, tblAlbum, tblDraftLink, tblDraft, tblDraftCab, tblReserve, tblEntMaster, tblMaster,
    tblRegTable, tblCountTable, tblUserTable, tblUserPassTable, tblLogTable;

// The user columns of the four tables that have them.
extern PHOTOBASE_API CFieldNameDef fldPicture, fldConstruction, fldCabinet, fldDraft;

// Table name and full column table of every table, in creation order of a
// local database; ends with a null name.
struct TABLEDEF {
    const char* name;
    CFieldNameDef* fields;
};
extern PHOTOBASE_API const TABLEDEF g_photoTables[];

// Number columns stored right-aligned as text: (table, column, width)
// rows; each table's group ends with a row without column name.
struct STRNUMINFO {
    const char* table;
    const char* column;
    int width;
};
// The first row of the table (compared without regard to case), or NULL.
PHOTOBASE_API const STRNUMINFO* FindStrNumTable(const char* table);
