// Stand-ins for the libraries the construction list and the editor bind by
// name (backup, delivery export and import, standard conversion, facility
// codes). Each call is appended as one line to the file named by
// SF_STANDIN_LOG; results come from SF_STANDIN_<entry> ("<result>" or
// "<result>:<more>"), 1 when unset. The build makes one library per name,
// each with every entry.
#include <afx.h>
#include <afxtempl.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Construction.h"
#include "Enterprise.h"

#define STANDIN_API extern "C" __attribute__((visibility("default")))

namespace {

void Log(const CString& line)
{
    const char* path = getenv("SF_STANDIN_LOG");
    if (!path) return;
    if (FILE* f = fopen(path, "a")) {
        fprintf(f, "%s\n", (LPCTSTR)line);
        fclose(f);
    }
}

// The scripted result and what follows its ":".
int Result(const char* entry, CString* more = NULL, int fallback = 1)
{
    CString name = CString("SF_STANDIN_") + entry;
    const char* v = getenv(name);
    if (!v) return fallback;
    const char* colon = strchr(v, ':');
    if (more) *more = colon ? colon + 1 : "";
    return atoi(v);
}

// A criterion code: capital letters and digits only.
bool IsCode(const char* s)
{
    if (!s || !*s) return false;
    for (; *s; ++s)
        if (!((*s >= 'A' && *s <= 'Z') || (*s >= '0' && *s <= '9'))) return false;
    return true;
}

}  // namespace

STANDIN_API int DtBackUp(CConstruction* con, int, long root)
{
    CString line;
    line.Format("DtBackUp %ld %ld", con ? con->ID() : -1L, root);
    Log(line);
    return Result("DtBackUp");
}

STANDIN_API int DtRestore(void*, long* ent, long* con)
{
    CString more;
    int r = Result("DtRestore", &more);
    long e = 0, c = 0;
    sscanf(more, "%ld:%ld", &e, &c);
    *ent = e;
    *con = c;
    CString line;
    line.Format("DtRestore %ld %ld", e, c);
    Log(line);
    return r;
}

STANDIN_API int XmlExp(CConstruction* con, int photos, CArray<long, long&>* pictures)
{
    CString line;
    line.Format("XmlExp %ld %d %d", con ? con->ID() : -1L, photos, pictures ? (int)pictures->GetSize() : -1);
    Log(line);
    return Result("XmlExp");
}

STANDIN_API int XmlLibChecks(CConstruction* con)
{
    CString line;
    line.Format("XmlLibChecks %ld", con ? con->ID() : -1L);
    Log(line);
    return Result("XmlLibChecks", NULL, 2);
}

// "<count>:<text>"; without a script the library has no such check (-3).
STANDIN_API int XmlLibInputCheckText(CConstruction* con, CString* text)
{
    CString line, more;
    line.Format("XmlLibInputCheckText %ld", con ? con->ID() : -1L);
    Log(line);
    int r = Result("XmlLibInputCheckText", &more, -3);
    if (r > 0 && text) *text = more;
    return r;
}

// A scripted name makes a construction of that name in the business, as a
// partly finished import leaves one.
STANDIN_API int XmlImp(CEnterprise* ent, long* con, void*, int kind, int)
{
    CString name;
    int r = Result("XmlImp", &name);
    if (ent && !name.IsEmpty())
        if (CConstruction* made = ent->CreateItem(name, NULL, 1)) *con = made->ID();
    CString line;
    line.Format("XmlImp %d %d %ld", ent ? ent->ID() : -1, kind, *con);
    Log(line);
    return r;
}

// Arguments: the data tree, the new standard's criterion code, the current
// standard key, the new standard's display text.
STANDIN_API int DLLOldToNewCriterionEx(const char* path, const char* code, const char* source, const char* target)
{
    CString line;
    line.Format("DLLOldToNewCriterionEx %s|%s|%s|%s", path, code, source, target);
    Log(line);
    if (!IsCode(code) || IsCode(target)) {
        Log("DLLOldToNewCriterionEx arguments out of order");
        return 0;
    }
    return Result("DLLOldToNewCriterionEx");
}

STANDIN_API int GetInstCode(void*, char* code)
{
    CString current(code, (int)strnlen(code, 20));
    Log("GetInstCode " + current);
    CString answer;
    int r = Result("GetInstCode", &answer);
    if (r == 1) {
        memset(code, 0, 20);
        memcpy(code, (LPCTSTR)answer, answer.GetLength() < 20 ? (size_t)answer.GetLength() : 20);
    }
    return r;
}
