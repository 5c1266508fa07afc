// Data set table files: schema sections, CSV rows with quoted texts and
// line breaks kept as CR LF, and row copies to and from recordsets.
#include "CsvTableFile.h"

#include <afxwin.h>
#include <windows.h>

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "Normalise.h"
#include "Recset.h"

namespace {

// Reads and writes one table as CSV text, with the column names and types taken from schema.ini.
// Open fills parallel arrays of names, types and values, and from then on the value array is the
// one current row: SplitRow fills it from a line, FormatRow turns it back into one, and the field
// accessors and recordset copies work on it. A row goes to the file only after AddNew, and then
// late, when the next AddNew, MoveNext, WriteLine or Close calls WriteRow. Writers must therefore
// call Close to get the last row out and to learn whether that worked.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// These are the recordset's type codes, not the CSV_TYPE_ ones: 3 travels as text here, while
// CSV_TYPE_INTEGER is also 3. The two sets must not be mixed.
bool IsTextSql(short t) { return t == 1 || t == 2 || t == 3 || t == 12 || t == -5 || t == -1; }
bool IsIntSql(short t) { return t == 4 || t == 5; }
// Long binary columns, whatever binary type the driver reports for them.
bool IsBinSql(short t) { return t == -4 || t == -3 || t == -2; }

// A value as the file holds it: a lone LF would end the row, so line
// breaks are written as CR LF pairs only.
CString WithCrLf(const CString& value)
{
    // "a", LF, "b" becomes "a", CR, LF, "b", while an LF that already follows a CR gets no second
    // one. Text mode then puts its own CR before the LF, and ReadString recognises the resulting
    // CR CR LF as a break inside a value.
    if (value.Find('\n') < 0) return value;
    CString out;
    int n = value.GetLength();
    for (int i = 0; i < n; ++i) {
        char c = value[i];
        if (c == '\n' && (i == 0 || value[i - 1] != '\r')) out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

// A table not yet opened reports the end, so a loop on IsEOF does nothing.
CCsvTableFile::CCsvTableFile()
    : m_nOpenFlags(CFile::modeReadWrite), m_bEOF(TRUE), m_bOpen(FALSE), m_bChanged(FALSE), m_bNewRow(FALSE)
{
}

// Close can throw while writing the pending row, and an exception must not leave a destructor. The
// error is dropped here, so a caller who needs it calls Close first.
CCsvTableFile::~CCsvTableFile()
{
    try {
        Close();
    } catch (CException* e) {
        e->Delete();
    }
}

// The words are compared without regard to case. "longbinary" shares the code of "Char", so its
// values are read and set as text.
short CCsvTableFile::TypeOfWord(const char* word)
{
    if (!word) return CSV_TYPE_NONE;
    if (strcasecmp(word, "Char") == 0) return CSV_TYPE_CHAR;
    if (strcasecmp(word, "LongChar") == 0) return CSV_TYPE_LONGCHAR;
    if (strcasecmp(word, "Integer") == 0) return CSV_TYPE_INTEGER;
    if (strcasecmp(word, "longbinary") == 0) return CSV_TYPE_CHAR;
    return CSV_TYPE_NONE;
}

BOOL CCsvTableFile::IsQuotedWord(const char* word)
{
    return word && (strcasecmp(word, "Char") == 0 || strcasecmp(word, "LongChar") == 0 ||
                    strcasecmp(word, "longbinary") == 0);
}

// Fills the column arrays from the table's section, which is found by an exact, case-sensitive
// match of the whole line. m_strTable must be set before the call.
int CCsvTableFile::ReadSchema(const CString& schemaPath)
{
    CStdioFile schema;
    if (!schema.Open(schemaPath, CFile::modeRead | CFile::shareDenyNone | CFile::typeText)) {
        AfxMessageBox("処理データの中にschema.iniファイルが見つかりません。", MB_OK | MB_ICONERROR);
        return 0;
    }
    CString line, section = "[" + m_strTable + "]";
    BOOL found = FALSE;
    while (schema.ReadString(line))
        if (line == section) {
            found = TRUE;
            break;
        }
    if (!found) return 0;
    // The three lines below the section name are skipped unread; a schema ending among them gives
    // a table without columns and still counts as success.
    for (int i = 0; i < 3; ++i)
        if (!schema.ReadString(line)) return 1;
    // Columns must be numbered from 1 without a gap, since the first line lacking the expected tag
    // ends the list. "Col2=PIC_NAME Char Width 50" gives the name "PIC_NAME" and the type "Char";
    // the rest is ignored.
    for (int n = 1; schema.ReadString(line); ++n) {
        CString tag;
        tag.Format("Col%d=", n);
        int at = line.Find(tag);
        if (at < 0) break;
        CString spec = line.Mid(at + tag.GetLength());
        // Words are cut at each single blank: two blanks give an empty word.
        CString name, type;
        int blank = spec.Find(' ');
        if (blank < 0) {
            name = spec;
        } else {
            name = spec.Left(blank);
            CString rest = spec.Mid(blank + 1);
            int next = rest.Find(' ');
            type = next < 0 ? rest : rest.Left(next);
        }
        // Runs before the Add, so the array size is the new column's index. emplace keeps an
        // existing entry, so a repeated name still leads to its first column.
        m_index.emplace((LPCTSTR)name, (int)m_aryNames.GetSize());
        m_aryNames.Add(name);
        m_aryTypes.Add(type);
        m_aryValues.Add(CString());
    }
    return 1;
}

// m_bOpen is set as the last step, so a failure on the way leaves the object closed. The table
// name is the file name without folder and extension.
int CCsvTableFile::Open(const char* path)
{
    if (m_bOpen || !path) return 0;
    UINT flags = (m_nOpenFlags & ~(UINT)(CFile::typeBinary)) | CFile::typeText;
    if (!CStdioFile::Open(path, flags)) return 0;
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(path, drive, dir, fname, ext);
    m_strTable = fname;
    m_strPath = path;
    CString schemaPath = CString(drive) + dir + "schema.ini";
    CString header;
    // The schema comes first because SplitRow needs the number of columns. The header row is read
    // only to step over it; names come from the schema alone.
    if (!ReadSchema(schemaPath) || !ReadString(header)) {
        CStdioFile::Close();
        m_strTable.Empty();
        return 0;
    }
    m_bEOF = FALSE;
    m_bChanged = m_bNewRow = FALSE;
    if (ReadString(m_strLine))
        SplitRow(m_strLine);
    else
        m_bEOF = TRUE;
    // A writer appends its rows after what the file holds.
    if ((m_nOpenFlags & 3) != CFile::modeRead) SeekToEnd();
    m_bOpen = TRUE;
    return 1;
}

void CCsvTableFile::Close()
{
    if (m_bOpen) {
        // Cleared before the write, so that after a failed write a second Close, such as the
        // destructor's, does not try the row again.
        m_bOpen = FALSE;
        try {
            WriteRow();
        } catch (...) {
            CStdioFile::Close();
            m_strTable.Empty();
            m_bEOF = TRUE;
            m_bChanged = m_bNewRow = FALSE;
            throw;
        }
    }
    if (m_hFile != hFileNull) CStdioFile::Close();
    m_strTable.Empty();
    m_bEOF = TRUE;
    m_bChanged = m_bNewRow = FALSE;
}

BOOL CCsvTableFile::ReadString(CString& text)
{
    // For a value "a", CR, LF, "b" the base class returns "a" with its CR, then "b"; the loop
    // joins them with an LF and restores the value. When the file ends inside such a value the
    // result is FALSE.
    if (!CStdioFile::ReadString(text)) return FALSE;
    // A value with line breaks continues on the next lines: its CR LF pairs
    // were written as CR CR LF, so a line ending in CR goes on.
    while (!text.IsEmpty() && text[text.GetLength() - 1] == '\r') {
        CString next;
        if (!CStdioFile::ReadString(next)) return FALSE;
        text += '\n';
        text += next;
    }
    return TRUE;
}

// Every value is emptied first, so columns missing at the end of a short row are empty, and fields
// beyond the schema's columns are dropped. With four columns, 7,"a ""b""",,x gives 7, then a "b",
// then an empty value, then x.
void CCsvTableFile::SplitRow(const CString& row)
{
    int count = (int)m_aryValues.GetSize();
    for (int i = 0; i < count; ++i) m_aryValues[i].Empty();
    const char* p = row;
    const char* end = p + row.GetLength();
    int col = 0;
    if (p == end) return;
    for (;;) {
        while (p < end && IsBlank(*p)) ++p;
        CString field;
        if (p < end && *p == '"') {
            ++p;
            bool closed = false;
            while (p < end) {
                if (*p == '"') {
                    if (p + 1 < end && p[1] == '"') {
                        field += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    closed = true;
                    break;
                }
                field += *p++;
            }
            // A quote that is never closed takes the rest of the row as its value.
            if (!closed) {
                if (col < count) m_aryValues[col] = field;
                return;
            }
            while (p < end && *p != ',') ++p;
        } else {
            const char* start = p;
            while (p < end && *p != ',') ++p;
            field = CString(start, (int)(p - start));
        }
        if (col < count) m_aryValues[col] = field;
        ++col;
        if (p >= end) return;
        ++p;   // the comma
        // A comma at the very end means an empty last value, which the clearing at the start has
        // already set.
        if (p >= end) return;
    }
}

// Counterpart of SplitRow. Empty values are written without quotes whatever their type, so 7, a
// "b" and an empty text give 7,"a ""b""", and the line end.
CString CCsvTableFile::FormatRow() const
{
    CString line;
    int count = (int)m_aryValues.GetSize();
    for (int i = 0; i < count; ++i) {
        if (i) line += ',';
        const CString& v = m_aryValues[i];
        if (!v.IsEmpty() && IsQuotedWord(m_aryTypes[i])) {
            CString q = WithCrLf(v);
            q.Replace("\"", "\"\"");
            line += '"';
            line += q;
            line += '"';
        } else {
            line += WithCrLf(v);
        }
    }
    line += '\n';
    return line;
}

// Only a row begun by AddNew is written. Setting fields of a row that was read changes it in
// memory alone, and the next MoveNext discards the change.
int CCsvTableFile::WriteRow()
{
    if (!m_bChanged || !m_bNewRow || (m_nOpenFlags & 3) == CFile::modeRead) {
        m_bChanged = FALSE;
        return 1;
    }
    CString line = FormatRow();
    // Cleared before the write, so a row whose write threw is no longer pending.
    m_bChanged = FALSE;
    WriteString(line);
    return 1;
}

// Gives an empty string when the current row was read and not begun by AddNew; WriteLine ignores
// such a string. A SetField after this makes the row pending again.
CString CCsvTableFile::TakeRow()
{
    CString line = m_bNewRow ? FormatRow() : CString();
    m_bChanged = FALSE;
    return line;
}

void CCsvTableFile::WriteLine(const CString& line)
{
    WriteRow();
    // The line carries its own line end from FormatRow; none is added here.
    if (!line.IsEmpty()) WriteString(line);
}

// Also returns 1 when the step reaches the end, so callers test IsEOF before using the values,
// which are still those of the last row then.
int CCsvTableFile::MoveNext()
{
    if (!m_bOpen || m_bEOF) return -1;
    WriteRow();
    m_bNewRow = FALSE;
    if (ReadString(m_strLine))
        SplitRow(m_strLine);
    else
        m_bEOF = TRUE;
    return 1;
}

// Reads the whole file at each call, through the ReadString that joins lines. A row still pending
// is not counted.
int CCsvTableFile::GetRecordCount()
{
    if (!m_bOpen) return -1;
    // Counted from the start of the file; the reader returns to where it was.
    ULONGLONG at = GetPosition64();
    SeekToBegin();
    CString row;
    int n = 0;
    if (ReadString(row))
        while (ReadString(row)) ++n;
    Seek64((LONGLONG)at, CFile::begin);
    return n;
}

CString CCsvTableFile::GetFieldName(short index) const
{
    return index >= 0 && index < m_aryNames.GetSize() ? m_aryNames[index] : CString();
}

int CCsvTableFile::GetFieldIndex(const char* name) const
{
    // A std::string must not be built from a null pointer, which the lookup below would do.
    if (!name) return -1;
    auto it = m_index.find(name);
    return it == m_index.end() ? -1 : it->second;
}

short CCsvTableFile::GetFieldType(short index) const
{
    return index >= 0 && index < m_aryTypes.GetSize() ? TypeOfWord(m_aryTypes[index]) : (short)CSV_TYPE_NONE;
}

short CCsvTableFile::GetFieldType(const char* name) const
{
    int i = GetFieldIndex(name);
    return i < 0 ? (short)CSV_TYPE_NONE : GetFieldType((short)i);
}

// The type check is the range check as well: an index outside the columns has type CSV_TYPE_NONE
// and returns before the array is touched.
int CCsvTableFile::GetField(short index, CString& value)
{
    short t = GetFieldType(index);
    if (t != CSV_TYPE_CHAR && t != CSV_TYPE_LONGCHAR && t != CSV_TYPE_INTEGER) return 0;
    value = m_aryValues[index];
    return 1;
}

int CCsvTableFile::GetField(short index, int& value)
{
    if (GetFieldType(index) != CSV_TYPE_INTEGER) return 0;
    // An empty value reads as 0, so a caller who must tell NULL from 0 looks at the text, as
    // CopyToRecset does.
    value = atoi(m_aryValues[index]);
    return 1;
}

int CCsvTableFile::SetField(short index, CString& value)
{
    short t = GetFieldType(index);
    if (t != CSV_TYPE_CHAR && t != CSV_TYPE_LONGCHAR && t != CSV_TYPE_INTEGER) return 0;
    m_aryValues[index] = value;
    m_bChanged = TRUE;
    return 1;
}

int CCsvTableFile::SetField(short index, int& value)
{
    if (GetFieldType(index) != CSV_TYPE_INTEGER) return 0;
    m_aryValues[index].Format("%d", value);
    m_bChanged = TRUE;
    return 1;
}

int CCsvTableFile::GetField(const char* name, CString& value)
{
    int i = GetFieldIndex(name);
    return i < 0 ? 0 : GetField((short)i, value);
}

int CCsvTableFile::GetField(const char* name, int& value)
{
    int i = GetFieldIndex(name);
    return i < 0 ? 0 : GetField((short)i, value);
}

int CCsvTableFile::SetField(const char* name, CString& value)
{
    int i = GetFieldIndex(name);
    return i < 0 ? 0 : SetField((short)i, value);
}

int CCsvTableFile::SetField(const char* name, int& value)
{
    int i = GetFieldIndex(name);
    return i < 0 ? 0 : SetField((short)i, value);
}

// The previous row is written before its values are emptied. Marking the new row changed at once
// means it is written even when no field is ever set.
void CCsvTableFile::AddNew()
{
    WriteRow();
    for (int i = 0; i < m_aryValues.GetSize(); ++i) m_aryValues[i].Empty();
    m_bNewRow = TRUE;
    m_bChanged = TRUE;
}

// Expects AddNew before it, since skipped columns keep what the row holds. The result is that of
// the last SetField; columns that are skipped do not affect it.
int CCsvTableFile::CopyFromRecset(CRecset* rs, const char** names)
{
    int result = 1;
    if (!rs || !names) return result;
    for (const char** p = names; *p; ++p) {
        short type = rs->GetFieldType(*p);
        int from = rs->GetFieldIndex(*p);
        int to = GetFieldIndex(*p);
        if (type == 0 || from < 0 || to < 0) continue;
        if (IsTextSql(type)) {
            CString s;
            if (rs->GetFieldValue((short)from, &s) == 1) result = SetField((short)to, s);
        } else if (IsIntSql(type)) {
            // A NULL is left as the empty value from AddNew, which CopyToRecset turns back into
            // NULL.
            if (rs->IsFieldNull((short)from) == 1) continue;
            int n = 0;
            if (rs->GetFieldValue((short)from, &n) == 1) result = SetField((short)to, n);
        } else if (IsBinSql(type)) {
            CByteArray bytes;
            if (rs->GetFieldValue((short)from, &bytes) != 1) continue;
            int n = 0;
            while (n < bytes.GetSize() && bytes[n] != 0) ++n;
            // The bytes up to the first zero become the text: 41 42 00 gives "AB". The test on n
            // avoids using the data pointer of an empty array.
            CString s(n ? (const char*)bytes.GetData() : "", n);
            result = SetField((short)to, s);
        }
    }
    return result;
}

// The table is searched by the given name and the recordset by its current name. The recordset's
// column type decides the conversion, so an integer column of the file can fill a text column, but
// not the reverse.
int CCsvTableFile::CopyToRecset(CRecset* rs, const char** names)
{
    int result = 1;
    if (!rs || !names) return result;
    for (const char** p = names; *p; ++p) {
        const char* field = CRecset::CurrentColumnName(*p);
        int to = rs->GetFieldIndex(field);
        int from = GetFieldIndex(*p);
        if (to < 0 || from < 0) continue;
        short type = rs->GetFieldType((short)to);
        if (IsTextSql(type)) {
            CString s;
            result = GetField((short)from, s);
            if (!result) continue;
            PbConvStdString(s);
            result = rs->SetFieldValue((short)to, &s);
        } else if (IsIntSql(type)) {
            int n = 0;
            result = GetField((short)from, n);
            if (!result) continue;
            // An empty integer stands for NULL and stays NULL.
            if (m_aryValues[from].IsEmpty())
                result = rs->SetFieldNull((short)to);
            else
                result = rs->SetFieldValue((short)to, &n);
        } else if (IsBinSql(type)) {
            CString s;
            result = GetField((short)from, s);
            if (!result) continue;
            CByteArray bytes;
            // One byte more than the text, for the closing zero at which CopyFromRecset stops:
            // "AB" is stored as three bytes, and an empty text as a single zero byte.
            bytes.SetSize(s.GetLength() + 1);
            if (s.GetLength()) memcpy(bytes.GetData(), (LPCTSTR)s, s.GetLength());
            bytes[s.GetLength()] = 0;
            result = rs->SetFieldValue((short)to, &bytes);
        }
    }
    return result;
}
