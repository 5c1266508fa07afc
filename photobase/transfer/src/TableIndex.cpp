#include "TableIndex.h"

#include "Transfer.h"

#include <afxwin.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#include <libdeflate.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "CsvTableFile.h"
#include "FileFuncs.h"
#include "Reader.h"
#include "XferEngine.h"
#include "win/pathmap.h"

namespace xfer {

const char kTableIndex[] = "TABLES.INF";

namespace {

struct Entry {
    CString name;     // a file below the folder: its relative path ("\\" separated)
    long rows = -1;   // -1: not a table (schema.ini, the photo and document files)
    long long size = 0;
    unsigned crc = 0;
    bool file = false;   // a FILE line: a photo, drawing or document file of the set
};

// A relative path of the index: plain names joined by backslashes, never
// leaving the folder.
bool IsSetPath(const CString& rel)
{
    if (rel.IsEmpty()) return false;
    int start = 0;
    for (;;) {
        int cut = rel.Find('\\', start);
        CString part = cut < 0 ? rel.Mid(start) : rel.Mid(start, cut - start);
        if (!IsPlainName(part)) return false;
        if (cut < 0) return true;
        start = cut + 1;
    }
}

// The index files themselves, written after the index or being it.
bool IsIndexFile(const CString& name)
{
    return name.CompareNoCase(kTableIndex) == 0 || name.CompareNoCase("BACKUP.INF") == 0 ||
           name.CompareNoCase("Export.INF") == 0;
}

// Every file below the folder that is not a table, schema.ini or an index
// file, as relative paths: the photos, drawings and documents the set
// carries.
void OtherFiles(const CString& folder, const CString& rel, const std::set<CString>& tables, std::vector<CString>& out)
{
    CFileFind find;
    BOOL more = find.FindFile(Join(folder, rel.IsEmpty() ? CString("*.*") : rel + "\\*.*"));
    std::vector<CString> names, folders;
    while (more) {
        more = find.FindNextFile();
        if (find.IsDots()) continue;
        CString name = find.GetFileName();
        if (find.IsDirectory())
            folders.push_back(name);
        else if (!rel.IsEmpty() || (!IsIndexFile(name) && name != "schema.ini" && !tables.count(name)))
            names.push_back(name);
    }
    find.Close();
    std::sort(names.begin(), names.end());
    std::sort(folders.begin(), folders.end());
    for (const CString& n : names) out.push_back(rel.IsEmpty() ? n : rel + "\\" + n);
    for (const CString& f : folders) OtherFiles(folder, rel.IsEmpty() ? f : rel + "\\" + f, tables, out);
}

// The CRC-32 of the zip format, carried on from crc over n more bytes.
unsigned Crc32(unsigned crc, const unsigned char* p, size_t n) { return libdeflate_crc32(crc, p, n); }

// Size and checksum of a file; false when it cannot be read.
bool Measure(const CString& path, long long& size, unsigned& crc)
{
    std::string linux;
    if (!win::ToLinuxPath(path, linux)) return false;
    int fd = open(linux.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    size = 0;
    crc = 0;
    std::vector<unsigned char> buf(1 << 16);
    for (;;) {
        ssize_t n = read(fd, buf.data(), buf.size());
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0) break;
        crc = Crc32(crc, buf.data(), (size_t)n);
        size += n;
    }
    close(fd);
    return true;
}

// The table names of a folder's schema.ini, in order.
std::vector<CString> Sections(const CString& folder)
{
    std::vector<CString> out;
    CStdioFile schema;
    if (!schema.Open(Join(folder, "schema.ini"), CFile::modeRead | CFile::shareDenyNone | CFile::typeText)) return out;
    CString line;
    while (schema.ReadString(line)) {
        line.TrimRight("\r\n");
        if (line.GetLength() > 2 && line[0] == '[' && line.Right(1) == "]") out.push_back(line.Mid(1, line.GetLength() - 2));
    }
    return out;
}

long Rows(const CString& folder, const CString& table)
{
    CCsvTableFile file;
    if (!OpenTable(file, folder, table)) return -1;
    return file.GetRecordCount();
}

}  // namespace

bool WriteTableIndex(const CString& folder)
{
    std::vector<Entry> entries;
    Entry schema;
    schema.name = "schema.ini";
    if (!Measure(Join(folder, "schema.ini"), schema.size, schema.crc)) return false;
    entries.push_back(schema);
    std::vector<CString> tables = Sections(folder);
    // The tree-only export leaves an empty link table without a section.
    if (FileExists(Join(folder, "DRAFTLINK"))) {
        bool named = false;
        for (const CString& t : tables) named = named || t == "DRAFTLINK";
        if (!named) tables.push_back("DRAFTLINK");
    }
    for (const CString& t : tables) {
        if (!IsPlainName(t)) return false;
        Entry e;
        e.name = t;
        if (!Measure(Join(folder, t), e.size, e.crc)) return false;
        e.rows = e.size ? Rows(folder, t) : 0;
        if (e.rows < 0) return false;
        entries.push_back(e);
    }
    // The files the rows name come after the tables, each with its size and
    // checksum; the name ends the line (it may hold commas).
    std::set<CString> tableNames(tables.begin(), tables.end());
    std::vector<CString> files;
    OtherFiles(folder, CString(), tableNames, files);
    for (const CString& name : files) {
        Entry e;
        e.name = name;
        e.file = true;
        if (!Measure(Join(folder, name), e.size, e.crc)) return false;
        entries.push_back(e);
    }
    CString text;
    for (const Entry& e : entries) {
        if (e.file)
            text.AppendFormat("FILE,%lld,%08X,%s\r\n", e.size, e.crc, (LPCTSTR)e.name);
        else
            text.AppendFormat("%s,%ld,%lld,%08X\r\n", (LPCTSTR)e.name, e.rows, e.size, e.crc);
    }
    text.AppendFormat("END,%d\r\n", (int)entries.size());
    CFile f;
    if (!f.Open(Join(folder, kTableIndex), CFile::modeCreate | CFile::modeWrite)) return false;
    try {
        f.Write((LPCTSTR)text, text.GetLength());
        f.Close();
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    return true;
}

bool CheckTableIndex(const CString& folder, CString& problem)
{
    problem.Empty();
    CString path = Join(folder, kTableIndex);
    if (GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) return true;
    std::vector<Entry> entries;
    bool ended = false;
    {
        CStdioFile f;
        if (!f.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeText)) {
            problem.Format("%s を読み込めません。", kTableIndex);
            return false;
        }
        CString line;
        while (!ended && f.ReadString(line)) {
            line.TrimRight("\r\n");
            char name[256] = "";
            long rows = 0;
            long long size = 0;
            unsigned crc = 0;
            char tail = 0;
            int count = 0;
            if (sscanf(line, "END,%d%c", &count, &tail) == 1) {
                ended = count == (int)entries.size();
                if (!ended) break;
                continue;
            }
            int at = 0;
            if (sscanf(line, "FILE,%lld,%8X,%n", &size, &crc, &at) == 2 && at > 0 && size >= 0 &&
                IsSetPath(line.Mid(at))) {
                Entry e;
                e.name = line.Mid(at);
                e.size = size;
                e.crc = crc;
                e.file = true;
                entries.push_back(e);
                continue;
            }
            if (line.GetLength() >= (int)sizeof name ||
                sscanf(line, "%255[^,],%ld,%lld,%8X%c", name, &rows, &size, &crc, &tail) != 4 || size < 0 ||
                rows < -1 || !IsPlainName(name)) {
                entries.clear();
                break;
            }
            Entry e;
            e.name = name;
            e.rows = rows;
            e.size = size;
            e.crc = crc;
            entries.push_back(e);
        }
        if (ended && f.ReadString(line)) ended = false;   // nothing may follow the end line
    }
    if (!ended || entries.empty() || entries[0].name != "schema.ini" || entries[0].rows != -1) {
        problem.Format("%s が壊れています。", kTableIndex);
        return false;
    }
    // Every file the index names is there before anything else is looked
    // at; the message names those missing (the first ones of many).
    std::vector<CString> missing;
    for (const Entry& e : entries)
        if (GetFileAttributes(Join(folder, e.name)) == INVALID_FILE_ATTRIBUTES) missing.push_back(e.name);
    if (!missing.empty()) {
        const size_t shown = std::min<size_t>(missing.size(), 10);
        for (size_t i = 0; i < shown; ++i) problem.AppendFormat("%s%s", i ? "\n" : "", (LPCTSTR)missing[i]);
        if (missing.size() > shown) problem.AppendFormat("\nほか %d 件", (int)(missing.size() - shown));
        problem += missing.size() == 1 ? " がありません。" : "\nがありません。";
        return false;
    }
    for (const Entry& e : entries) {
        long long size = 0;
        unsigned crc = 0;
        if (!Measure(Join(folder, e.name), size, crc)) {
            problem.Format("%s を読み込めません。", (LPCTSTR)e.name);
            return false;
        }
        if (e.rows >= 0) {
            long rows = size ? Rows(folder, e.name) : 0;
            if (rows != e.rows) {
                problem.Format("%s の行数が %ld 行のはずが %ld 行です。", (LPCTSTR)e.name, e.rows, rows < 0 ? 0 : rows);
                return false;
            }
        }
        if (size != e.size || crc != e.crc) {
            problem.Format("%s の内容が記録と違います。", (LPCTSTR)e.name);
            return false;
        }
    }
    // Every table schema.ini names is in the index (schema.ini is the one
    // the index records, so this holds unless the index was made by hand).
    for (const CString& t : Sections(folder)) {
        bool listed = false;
        for (const Entry& e : entries) listed = listed || (!e.file && e.rows >= 0 && e.name == t);
        if (!listed) {
            problem.Format("%s が記録されていません。", (LPCTSTR)t);
            return false;
        }
    }
    return true;
}

}  // namespace xfer

int CheckDataSet(const char* folder, char* problem, int size)
{
    CString fault;
    bool ok = xfer::CheckTableIndex(folder ? folder : "", fault);
    if (problem && size > 0) lstrcpyn(problem, fault, size);
    return ok ? 1 : 0;
}
