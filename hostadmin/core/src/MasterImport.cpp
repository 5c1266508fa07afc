/*
 * Converts a CSV of category paths into two tab-separated texts for the bulk loader, one with the
 * level-0 names and one with a numbered tree of levels 1 to 4, and loads both. Convert remembers
 * the path of the line before and writes rows just for the part of the path that changed. New
 * numbers continue from the two counters given to the constructor, which Convert advances.
 * ImportBusinessMaster does the file work around it and reports failures as text.
 */
#include "MasterImport.h"

#include <cstdio>
#include <fstream>

#include "dblink.h"

namespace {

const char* const kHeader[] = {"ＩＤ", "事業区分(レベル0)", "工事区分(レベル1)", "工種(レベル2)", "種別(レベル3)",
                               "細別(レベル4)"};

bool LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
// The range holds 0x5C, the code of the backslash, so pairs must be recognised before single signs
// are looked at. Comma, tab and line ends lie outside it.
bool TrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// Whether the bytes at i are one double-byte character: a lead byte and a
// byte that may follow it. A lead byte before a sign (a comma, a tab, a line
// end) stands alone, so that the sign keeps its meaning.
bool DoubleByteAt(const std::string& s, size_t i)
{
    return i + 1 < s.size() && LeadByte((unsigned char)s[i]) && TrailByte((unsigned char)s[i + 1]);
}

std::vector<std::string> SplitCsv(std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // Quotes have no meaning here: a comma splits wherever it stands. "a,,b" gives three fields,
    // and an empty line gives one empty field.
    std::vector<std::string> fields;
    std::string cur;
    for (size_t i = 0; i < line.size(); ++i) {
        unsigned char c = (unsigned char)line[i];
        if (DoubleByteAt(line, i)) {
            cur += line[i];
            cur += line[++i];
        } else if (c == ',') {
            fields.push_back(cur);
            cur.clear();
        } else {
            cur += line[i];
        }
    }
    fields.push_back(cur);
    return fields;
}

// A text field of the bulk loader's format: backslash, tab and line ends
// are escaped, character by character (a second byte of a double-byte
// character is never taken for a sign).
std::string LoaderText(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = (unsigned char)text[i];
        if (DoubleByteAt(text, i)) {
            out += text[i];
            out += text[++i];
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += text[i];
        }
    }
    return out;
}

bool WriteFile(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    // The result of fclose counts as well, since buffered data may fail to reach the file at that
    // point; it is called first so that the file is closed after a short write too.
    bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    return fclose(f) == 0 && ok;
}

}  // namespace

// These are the last numbers in use; the first new row gets the next one.
CMasterImport::CMasterImport(long lastEmsRecno, long lastMstRecno) : m_lastEms(lastEmsRecno), m_lastMst(lastMstRecno) {}

BOOL CMasterImport::Convert(const std::vector<std::string>& lines, int masterNo, std::string& emst, std::string& mst)
{
    emst.clear();
    mst.clear();
    if (lines.empty()) return FALSE;
    std::vector<std::string> header = SplitCsv(lines[0]);
    // Compares the cells that are present, up to six; further columns are ignored.
    for (size_t i = 0; i < header.size() && i < 6; ++i)
        if (header[i] != kHeader[i]) return FALSE;

    std::string lastL0;
    bool anyL0 = false;
    // Name, number and position of the current path, indexed by level; index 0 stays unused, as
    // level 0 is tracked by lastL0.
    std::string text[10];
    long recno[10] = {0};
    int sort[10] = {0};
    char buf[64];
    for (size_t n = 1; n < lines.size(); ++n) {
        std::vector<std::string> f = SplitCsv(lines[n]);
        // A line without a level-1 field (an empty line among them) carries
        // no path and is skipped.
        if (f.size() < 3) continue;
        // Level 1 is the third column, after the ID and level 0. Levels past the end of a short
        // line read as empty.
        auto field = [&f](int level) { return level + 1 < (int)f.size() ? f[level + 1] : std::string(); };
        // The flag makes the first line write its level-0 row even when that name is empty.
        if (!anyL0 || f[1] != lastL0) {
            snprintf(buf, sizeof buf, "%ld\t%d\t", ++m_lastEms, masterNo);
            emst += buf + LoaderText(f[1]) + "\t\n";
            lastL0 = f[1];
            anyL0 = true;
        }
        // Skips the part shared with the line before: after A/B/C, the path A/B/D stops at level 3
        // and writes a single row.
        int level = 1;
        while (level <= 4 && field(level) == text[level]) ++level;
        for (; level <= 4; ++level) {
            text[level] = field(level);
            // Forgets the names below, so that the same name under a new parent counts as a new
            // entry.
            for (int d = level + 1; d < 10; ++d) text[d].clear();
            // An empty level ends the path; fields to its right are not read.
            if (text[level].empty()) break;
            ++sort[level];
            // Positions below restart at 1 under each new entry.
            for (int d = level + 1; d < 10; ++d) sort[d] = 0;
            recno[level] = ++m_lastMst;
            // With the counter at 100, the path A/B writes A as 101 (parent 0, position 1) and B
            // as 102 (parent 101, position 1). A following A/C writes C as 103 (parent 101,
            // position 2). The level-1 number, here 101, goes into each of these rows.
            long parent = level == 1 ? 0 : recno[level - 1];
            snprintf(buf, sizeof buf, "%ld\t%ld\t%d\t%ld\t%ld\t", recno[level], parent, sort[level], recno[1],
                     m_lastEms);
            mst += buf + LoaderText(text[level]) + "\t\n";
        }
    }
    return TRUE;
}

long MaxRecno(const ServerLogin& login, const char* column, const char* table)
{
    Cdblink link;
    if (link.OpenConnect(ServerConnect(login.database.c_str(), login.user.c_str(), login.password.c_str())) != 0)
        return 0;
    CString sql;
    sql.Format("SELECT MAX([%s]) FROM [%s]", column, table);
    // Failures give 0 here and above, which a caller cannot tell from a highest number of 0.
    if (link.SelectSQL(sql) != 0 || link.NextRec() != 0) return 0;
    return atol(link.GetValue(1));
}

int CMasterImport::ImportBusinessMaster(const std::string& csvFile, int masterNo, const ServerLogin& login,
                                        const std::string& workDir, CString* message)
{
    std::ifstream in(csvFile, std::ios::binary);
    if (!in) {
        if (message) *message = HeaderError();
        return 0;
    }
    std::vector<std::string> lines;
    // Opened as binary, so a carriage return stays at the end of each line until SplitCsv strips
    // it.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Kept so that a refused file leaves the numbering where it was.
    long ems = m_lastEms, mstNo = m_lastMst;
    std::string emst, mst;
    if (!Convert(lines, masterNo, emst, mst)) {
        m_lastEms = ems;
        m_lastMst = mstNo;
        if (message) *message = HeaderError();
        return 0;
    }
    // The names are fixed, so a work folder must serve one import at a time.
    std::string emstFile = workDir + "/emst.sql", mstFile = workDir + "/mst.sql";
    if (!WriteFile(emstFile, emst) || !WriteFile(mstFile, mst)) {
        if (message) *message = "cannot write the data files";
        return 0;
    }
    // Both in one run of the bulk loader, the names before their rows.
    ToolResult r = CopyIn(login, {{"ENTMASTER", emstFile}, {"MASTER", mstFile}});
    if (!r.Ok()) {
        if (message) *message = r.errors.c_str();
        return 0;
    }
    // The data files go after a successful load; a failed one leaves them in the work folder.
    remove(emstFile.c_str());
    remove(mstFile.c_str());
    return 1;
}
