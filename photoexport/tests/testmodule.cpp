// A standard module for the tests: its standard code, its files and its
// answers come from a manifest folder named by the environment. Its folder
// XMLs are the smallest documents the authored DTDs accept, made from the
// DTDs themselves.
//
//   NXTEST_MODULE_CODE     the standard code it reports (GetCriterion)
//   NXTEST_MODULE_DIR      manifest folder: <kind>.lst with lines
//                          "DTD=<name>", "SUB=<name>", "<source>|<delivery name>"
//   NXTEST_MODULE_NODATA   when set, the construction has no document data
//   NXTEST_MODULE_CHECK    the unfilled-input flag it reports
//   NXTEST_MODULE_LOG      a file that records the input entries called
#include <afx.h>
#include <afxcoll.h>

#include <win/pathmap.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "StandardModuleApi.h"

#ifndef MODULE_VARIANT
#define MODULE_VARIANT 0
#endif

namespace {

bool g_open = false;

std::string Env(const char* name)
{
    const char* v = getenv(name);
    return v ? v : "";
}

void Log(const std::string& line)
{
    std::string path = Env("NXTEST_MODULE_LOG");
    if (path.empty()) return;
    std::ofstream(path, std::ios::app) << line << "\n";
}

struct Manifest {
    std::string dtd;
    std::vector<std::string> subs;
    std::vector<std::pair<std::string, std::string>> files;  // source, delivery name (CP932)
};

Manifest Read(const char* kind)
{
    Manifest m;
    std::ifstream in(Env("NXTEST_MODULE_DIR") + "/" + kind + ".lst");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 4, "DTD=") == 0) m.dtd = line.substr(4);
        else if (line.compare(0, 4, "SUB=") == 0) m.subs.push_back(line.substr(4));
        else if (line.find('|') != std::string::npos)
            m.files.push_back({line.substr(0, line.find('|')), line.substr(line.find('|') + 1)});
    }
    return m;
}

std::string DtdPath(const std::string& name)
{
    return win::ProgramFolder() + "/DTDFiles/" + Env("NXTEST_MODULE_CODE") + "/" + name + ".DTD";
}

// The declarations of a DTD as one line per element: name -> content model.
std::map<std::string, std::string> Models(const std::string& text, std::string& root)
{
    std::map<std::string, std::string> models;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        size_t at = line.find("<!ELEMENT ");
        if (at == std::string::npos) continue;
        size_t nameStart = at + 10, space = line.find(' ', nameStart);
        std::string name = line.substr(nameStart, space - nameStart);
        size_t open = line.find('(', space), close = line.rfind(')');
        models[name] = line.substr(open + 1, close - open - 1);
        if (root.empty()) root = name;
    }
    return models;
}

// The smallest instance: every required child once, leaves holding "x".
void Sample(const std::map<std::string, std::string>& models, const std::string& name, std::string& out, int depth)
{
    auto it = models.find(name);
    if (it == models.end() || depth > 20) return;
    out += "<" + name + ">";
    if (it->second == "#PCDATA") {
        out += "x";
    } else {
        std::istringstream items(it->second);
        std::string item;
        while (std::getline(items, item, ',')) {
            while (!item.empty() && item[0] == ' ') item.erase(0, 1);
            char occ = item.empty() ? 0 : item.back();
            if (occ == '?' || occ == '*') continue;
            if (occ == '+') item.pop_back();
            Sample(models, item, out, depth + 1);
        }
    }
    out += "</" + name + ">";
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) CString GetCriterion()
{
    return CString(Env("NXTEST_MODULE_CODE").c_str()) + (MODULE_VARIANT == 2 ? "_OTHER" : "");
}

__attribute__((visibility("default"))) int DLLInitOutXmlData(long construction)
{
    if (construction < 1 || !Env("NXTEST_MODULE_NODATA").empty()) return 0;
    g_open = true;
    return 1;
}

__attribute__((visibility("default"))) void DLLExitOutXmlData() { g_open = false; }

__attribute__((visibility("default"))) int DLLGetUnInpChkFlg()
{
    std::string v = Env("NXTEST_MODULE_CHECK");
    return v.empty() ? -1 : atoi(v.c_str());
}

__attribute__((visibility("default"))) int DLLGetNameAry(CStringArray* names, const char* kind)
{
    if (!g_open || !names) return 0;
    Log(std::string("names ") + kind);
    for (auto& f : Read(kind).files) names->Add(f.second.c_str());
    return 1;
}

__attribute__((visibility("default"))) int DLLGetPathAry(CStringArray* paths, const char* kind)
{
    if (!g_open || !paths) return 0;
    for (auto& f : Read(kind).files) paths->Add(f.first.c_str());
    return 1;
}

__attribute__((visibility("default"))) int DLLGetSizeAry(CDWordArray* sizes, const char* kind)
{
    if (!g_open || !sizes) return 0;
    for (auto& f : Read(kind).files) {
        std::string linux;
        FILE* in = win::ToLinuxPath(f.first.c_str(), linux) ? fopen(linux.c_str(), "rb") : NULL;
        long n = 0;
        if (in) {
            fseek(in, 0, SEEK_END);
            n = ftell(in);
            fclose(in);
        }
        sizes->Add((DWORD)n);
    }
    return 1;
}

__attribute__((visibility("default"))) int DLLSubFolderName(CStringArray* names, CStringArray* jpNames)
{
    if (!g_open) return 0;
    if (names) names->RemoveAll();
    if (jpNames) jpNames->RemoveAll();
    for (auto& s : Read("othrs").subs) {
        if (names) names->Add(s.c_str());
        if (jpNames) jpNames->Add(s.c_str());
    }
    int n = (int)Read("othrs").subs.size();
    return names && jpNames ? n : -1;
}

__attribute__((visibility("default"))) int DLLCreateDTD(CFile* file, const char* kind)
{
    if (!g_open || !file) return 0;
    Manifest m = Read(kind);
    std::ifstream in(DtdPath(m.dtd), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    file->Write(text.data(), (UINT)text.size());
    return (int)text.size();
}

__attribute__((visibility("default"))) int DLLCreateXML(CFile* file, const char* kind)
{
    if (!g_open || !file) return 0;
    Manifest m = Read(kind);
    if (m.dtd.empty()) return 0;
    std::ifstream in(DtdPath(m.dtd), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string root;
    auto models = Models(text, root);
    if (root.empty()) return 0;
    std::string body;
    Sample(models, root, body, 0);
    std::string xml = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<!DOCTYPE " + root + " SYSTEM \"" + m.dtd +
                      ".DTD\">\r\n" + body + "\r\n";
    file->Write(xml.data(), (UINT)xml.size());
    return (int)xml.size();
}

#if MODULE_VARIANT != 1
// The input side (a module variant without it shows what happens to
// imports then).
__attribute__((visibility("default"))) int DLLInitInXmlData(long construction)
{
    Log("init " + std::to_string(construction));
    return construction >= 1;
}
__attribute__((visibility("default"))) void DLLExitInXmlData() { Log("exit"); }
__attribute__((visibility("default"))) int DLLChkStructure(CString folder)
{
    Log(std::string("check ") + (LPCTSTR)folder);
    return 1;
}
__attribute__((visibility("default"))) int DLLCreateDir()
{
    Log("mkdir");
    return 1;
}
__attribute__((visibility("default"))) int DLLImportStart(CString folder, PFN_ExchangeProgress progress, long user)
{
    Log(std::string("import ") + (LPCTSTR)folder);
    if (progress) {
        progress(user, "完成図書", "", 0, 0, 0);
        progress(user, "", "", 0, 2, 0);
        if (progress(user, "", "", 1, 2, 0) == -1) return 0;
        progress(user, "", "", 2, 2, 0);
    }
    return 1;
}
#endif
}
