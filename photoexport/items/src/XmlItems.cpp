/*
 * Keeps a table of text rows, each a growable string array whose first text is the key that
 * lookups compare. The table owns its rows through raw pointers and creates them on demand, so a
 * slot can be null; Get and Count treat such a slot as empty text. Writes also maintain a
 * longest-length mark and a cached answer on whether the first texts are distinct, which decides
 * if Find may try the rows near its last hit before scanning. The free functions at the end trim,
 * extract and split delimited text.
 */
#include "XmlItems.h"

#include <cstring>
#include <algorithm>
#include <utility>
#include <vector>

CXmlItem::CXmlItem() : m_nMaxLength(0) {}
CXmlItem::~CXmlItem() { RemoveAll(); }

int CXmlItem::Set(int index, const char* text)
{
    if (index < 0) return -1;
    // Writing past the end grows the array: index 4 on a size of 2 gives size 5, with 2 and 3 left
    // as empty strings.
    if (GetSize() <= index) SetSize(index + 1);
    CString s = text ? text : "";
    if (s.GetLength() > m_nMaxLength) m_nMaxLength = s.GetLength();
    SetAt(index, s);
    return index;
}

int CXmlItem::Set(int index, CString&& text)
{
    if (index < 0) return -1;
    if (GetSize() <= index) SetSize(index + 1);
    // The length is read before the move, because text need not hold its old value afterwards.
    if (text.GetLength() > m_nMaxLength) m_nMaxLength = text.GetLength();
    ElementAt(index) = std::move(text);
    return index;
}

int CXmlItem::Add(const char* text)
{
    CString s = text ? text : "";
    if (s.GetLength() > m_nMaxLength) m_nMaxLength = s.GetLength();
    return (int)CStringArray::Add(s);
}

CXmlItemTable::CXmlItemTable() : m_nMaxLength(0) {}
CXmlItemTable::~CXmlItemTable() { RemoveAll(); }

CXmlItem* CXmlItemTable::GetAt(int row) const
{
    return row >= 0 && row < m_rows.GetSize() ? static_cast<CXmlItem*>(m_rows[row]) : NULL;
}

int CXmlItemTable::Find(const char* text) const
{
    if (!text) return -1;
    // Lookups in row order hit the first guess at once. With duplicate first texts a guess could
    // return a later match than the scan from the top, so it is tried only when they are distinct.
    if (FirstTextsUnique())
        for (int guess : {m_nLastFound + 1, m_nLastFound}) {
            CXmlItem* r = GetAt(guess);
            if (r && r->NameIs(text)) return m_nLastFound = guess;
        }
    for (int i = 0; i < GetSize(); ++i) {
        CXmlItem* r = GetAt(i);
        if (r && r->NameIs(text)) return m_nLastFound = i;
    }
    return -1;
}

bool CXmlItemTable::FirstTextsUnique() const
{
    // Below 0 means not yet known, 0 duplicates, 1 distinct. Sorting puts equal texts side by
    // side, so comparing neighbours is enough.
    if (m_nUnique < 0) {
        std::vector<const char*> names;
        for (int i = 0; i < GetSize(); ++i)
            if (CXmlItem* r = GetAt(i); r && r->GetSize() > 0) names.push_back(r->GetAt(0));
        std::sort(names.begin(), names.end(), [](const char* a, const char* b) { return strcmp(a, b) < 0; });
        m_nUnique = 1;
        for (size_t i = 1; i < names.size(); ++i)
            if (strcmp(names[i - 1], names[i]) == 0) m_nUnique = 0;
    }
    return m_nUnique == 1;
}

int CXmlItemTable::FindContaining(int start, const char* text) const
{
    if (!text) return -1;
    for (int i = start < 0 ? 0 : start; i < GetSize(); ++i) {
        CXmlItem* r = GetAt(i);
        if (r && r->GetSize() > 0 && strstr(r->GetAt(0), text)) return i;
    }
    return -1;
}

int CXmlItemTable::FindByResource(UINT id) const
{
    CString text;
    if (!text.LoadString(id)) return -1;
    return Find(text);
}

int CXmlItemTable::Add(const char* text)
{
    // A new row cannot undo a known duplicate, so 0 stays; otherwise the answer is worked out
    // again on demand.
    if (m_nUnique != 0) m_nUnique = -1;
    return AddRow(text);
}

int CXmlItemTable::AddRow(const char* text)
{
    CXmlItem* r = new CXmlItem;
    r->Add(text);
    if (r->MaxLength() > m_nMaxLength) m_nMaxLength = r->MaxLength();
    return (int)m_rows.Add(r);
}

int CXmlItemTable::FindOrAdd(const char* text)
{
    int i = Find(text);
    return i >= 0 ? i : AddRow(text);  // a text not found keeps the first texts unique
}

CString CXmlItemTable::TextAt(int row) const
{
    CXmlItem* r = GetAt(row);
    return r && r->GetSize() > 0 ? r->GetAt(0) : CString();
}

BOOL CXmlItemTable::Get(int row, int repeat, CString& text) const
{
    text.Empty();
    CXmlItem* r = GetAt(row);
    if (!r) return TRUE;  // a missing row reads as empty
    if (repeat < 0 || repeat >= r->GetSize()) return FALSE;
    text = r->GetAt(repeat);
    return TRUE;
}

CString CXmlItemTable::Get(int row, int repeat) const
{
    CString text;
    Get(row, repeat, text);
    return text;
}

// Needs a row of 0 or more, which both Set methods check first. Slots skipped by the growth stay
// null.
CXmlItem* CXmlItemTable::Row(int row)
{
    if (row >= m_rows.GetSize()) m_rows.SetSize(row + 1);
    CXmlItem* r = GetAt(row);
    if (!r) {
        r = new CXmlItem;
        m_rows[row] = r;
    }
    return r;
}

int CXmlItemTable::Set(int row, int repeat, const char* text)
{
    if (row < 0 || repeat < 0) return -1;
    if (repeat == 0 && m_nUnique != 0) m_nUnique = -1;
    CXmlItem* r = Row(row);
    r->Set(repeat, text);
    if (r->MaxLength() > m_nMaxLength) m_nMaxLength = r->MaxLength();
    return row;
}

int CXmlItemTable::Set(int row, int repeat, CString&& text)
{
    if (row < 0 || repeat < 0) return -1;
    if (repeat == 0 && m_nUnique != 0) m_nUnique = -1;
    CXmlItem* r = Row(row);
    r->Set(repeat, std::move(text));
    if (r->MaxLength() > m_nMaxLength) m_nMaxLength = r->MaxLength();
    return row;
}

int CXmlItemTable::Total() const
{
    int n = 0;
    for (int i = 0; i < GetSize(); ++i) n += Count(i);
    return n;
}

// A null slot counts as 1, matching Get, which reads it as empty; rows of 2 texts, null and 3
// texts total 6.
int CXmlItemTable::Count(int row) const
{
    CXmlItem* r = GetAt(row);
    return r ? (int)r->GetSize() : 1;
}

void CXmlItemTable::Copy(const CXmlItemTable& other)
{
    if (&other == this) return;
    RemoveAll();
    // Must follow RemoveAll, which resets this to 1.
    m_nUnique = other.m_nUnique;
    m_rows.SetSize(other.GetSize());
    for (int i = 0; i < other.GetSize(); ++i) {
        CXmlItem* src = other.GetAt(i);
        if (!src) continue;
        // Rows are cloned because each table deletes its own; a shared pointer would be deleted
        // twice.
        CXmlItem* r = new CXmlItem;
        for (int k = 0; k < src->GetSize(); ++k) r->Set(k, src->GetAt(k));
        m_rows[i] = r;
    }
}

void CXmlItemTable::RemoveAll()
{
    for (int i = 0; i < m_rows.GetSize(); ++i) delete static_cast<CXmlItem*>(m_rows[i]);
    m_rows.RemoveAll();
    m_nMaxLength = 0;
    m_nUnique = 1;
    m_nLastFound = -1;
}

CString StripDtdName(const char* text)
{
    CString s = text ? text : "";
    // Blanks go first, as a trailing one would shield the marks from the next trim: " photo* "
    // becomes "photo".
    s.Trim(" \t\r\n");
    s.TrimRight("*+?");
    return s;
}

CString QuotedText(const char* text)
{
    const char* a = text ? strchr(text, '"') : NULL;
    const char* b = a ? strchr(a + 1, '"') : NULL;
    return b ? CString(a + 1, (int)(b - a - 1)) : CString();
}

// Pass the buffer first, then NULL to continue from state. Fields are cut inside the buffer, so it
// must be writable and outlive them. An empty field between commas returns "", not NULL.
char* NextField(char*& state, char* text)
{
    char* p = text ? text : state;
    if (!p) return NULL;
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) {
        state = p;
        return NULL;
    }
    char* field = p;
    if (*p == '"') {
        // Quoted: unescape doubled quotes in place up to the closing quote.
        char* out = p;
        ++p;
        while (*p) {
            if (*p == '"') {
                if (p[1] == '"') {
                    *out++ = '"';
                    p += 2;
                    continue;
                }
                ++p;
                break;
            }
            *out++ = *p++;
        }
        *out = 0;
        // Searching from behind the closing quote keeps commas inside the quotes in the field:
        // "a,""b""",c yields a,"b" and then c.
        char* comma = strchr(p, ',');
        state = comma ? comma + 1 : p + strlen(p);
        return field;
    }
    char* comma = strchr(p, ',');
    if (comma) {
        *comma = 0;
        state = comma + 1;
    } else {
        state = p + strlen(p);
    }
    return field;
}
