/*
 * Holds what one import reads and learns the element names and their order from the delivery's
 * DTDs. The model and the names tables live as long as the process, so names of an earlier
 * delivery stay until Reset is called. ReadDeliveryDtd goes through the sections, and ReadDtd
 * enters their leaf names in declaration order. AddValue later files the values under the same
 * tables, adding a name that no DTD declared. A name's index in its table is also the index of its
 * values, which ties the two together.
 */
#include "ImpModel.h"

#include <afxwin.h>

#include <cctype>

#include "PeStrings.h"
#include "StdFile.h"
#include "StrExt.h"

namespace {

// Declarations nest at most this deep, and one content model is at most
// this long: a DTD that goes beyond is not a delivery's.
const int kMaxDepth = 64;
const int kMaxModel = 65536;

// Lead bytes of double-byte characters in code page 932. A trail byte can have the code of an
// ASCII letter or a backslash, so a plain byte search could match inside a character.
bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Where the pattern starts in the text, ASCII letters compared without
// regard to case and double-byte characters taken whole; null when absent.
const char* FindNoCase(const char* text, const char* pattern)
{
    size_t n = strlen(pattern);
    if (!n) return text;
    for (const char* p = text; *p;) {
        size_t i = 0;
        while (i < n && p[i]) {
            unsigned char a = (unsigned char)p[i], b = (unsigned char)pattern[i];
            if (IsLead(a)) {
                // Both bytes must be equal as they stand: folding the case of a trail byte would
                // make different characters match.
                if (a != b || !p[i + 1] || p[i + 1] != pattern[i + 1]) break;
                i += 2;
                continue;
            }
            if (toupper(a) != toupper(b)) break;
            ++i;
        }
        if (i >= n) return p;
        // A lead byte with nothing after it counts as one byte, so that the step does not pass the
        // terminator.
        p += IsLead((unsigned char)*p) && p[1] ? 2 : 1;
    }
    return NULL;
}

}  // namespace

CXmlInfo::~CXmlInfo() {}

int CXmlInfo::AddValue(const char* name, const char* value, int repeat)
{
    if (repeat < 0) repeat = 0;
    CXmlItemTable& names = GetNames();
    int i = names.FindOrAdd(name);
    // A repeat above 0 gets the name entered at its own place too, so that names and values
    // correspond place by place.
    if (repeat > 0) names.Set(i, repeat, name);
    CString v = XmlYoyaku::XmlStr2Yoyaku(value ? value : "");
    CStrExt::ConvStdString(v);
    v = CStrExt::StrMbcToMbbAlnum(v);
    m_values.Set(i, repeat, v);
    return 1;
}

// The file is not rewound: a child is looked for after its parent's declaration, and a sibling
// after whatever the one before it has read. An element that is not found leaves the file at its
// end and adds no name. The result is 1 in these cases too.
int CXmlInfo::ReadDtd(CStdFile& file, const char* element, int depth)
{
    if (depth > kMaxDepth || !element || !*element) return 1;
    CString line, model;
    bool found = false;
    while (!found && file.ReadString(line)) {
        int open = line.Find('(');
        if (open < 0 || !FindNoCase(line, "!ELEMENT")) continue;
        // Searching just the text before the parenthesis keeps a parent that lists the element in
        // its content model from passing for the element's declaration.
        if (!FindNoCase(line.Left(open), element)) continue;
        found = true;
        CString rest = line.Mid(open + 1);
        int close = rest.Find(')');
        if (close >= 0) {
            model = rest.Left(close);
            break;
        }
        model = rest;
        // The length is tested before a line is added, so the last line may carry the model past
        // the limit.
        while (file.ReadString(line) && model.GetLength() < kMaxModel) {
            close = line.Find(')');
            if (close >= 0) {
                model += line.Left(close);
                break;
            }
            model += line;
        }
    }
    if (model.Find("#PCDATA") >= 0) {
        GetNames().FindOrAdd(element);
        return 1;
    }
    std::vector<CString> items;
    CString copy = model;
    char* state = NULL;
    for (char* field = NextField(state, copy.GetBuffer()); field; field = NextField(state, NULL)) {
        CString item = StripDtdName(field);
        if (item.IsEmpty()) break;
        items.push_back(item);
    }
    copy.ReleaseBuffer();
    // Depth first, in list order: if a model lists a and b, and a holds c and d, the names are
    // entered as c, d, b.
    for (const CString& item : items) ReadDtd(file, item, depth + 1);
    return 1;
}

// ---- the kinds ----------------------------------------------------------------------

#define INFO_KIND(cls, name)                  \
    const char* cls::GetName() const { return name; } \
    CXmlItemTable& cls::GetNames()            \
    {                                         \
        static CXmlItemTable names;           \
        return names;                         \
    }

INFO_KIND(CXmlBasicInfo, "基礎情報")
INFO_KIND(CXmlSoftInfo, "ソフトウェア情報")
INFO_KIND(CXmlConInfo, "工事情報")
INFO_KIND(CXmlPicInfo, "写真情報")
INFO_KIND(CXmlDraInfo, "")
INFO_KIND(CXmlInsInfo, "施設情報")
INFO_KIND(CXmlBldInfo, "建築物情報")
INFO_KIND(CXmlRouInfo, "水系-路線情報")

int CXmlPicInfo::ReadDtd(CStdFile& file, const char* element, int depth)
{
    // The recursion in the base class is a virtual call, so this test also sees the children of
    // the photo section. The drawing part is read on from the same file position, but its leaves
    // enter the drawings' table.
    if (element && strcmp(element, "付加情報") == 0) return pe::Import().draDtd.ReadDtd(file, element, depth);
    return CXmlInfo::ReadDtd(file, element, depth);
}

namespace pe {

ImportModel& Import()
{
    static ImportModel model;
    return model;
}

void ImportModel::Reset()
{
    photos.clear();
    for (CXmlInfo* info : std::initializer_list<CXmlInfo*>{&basic, &soft, &con, &picDtd, &draDtd}) {
        info->GetValues().RemoveAll();
        info->GetNames().RemoveAll();
    }
    con.facilities.clear();
    con.routes.clear();
    // The model has no fixed member of these three kinds, but any object of a kind reaches its
    // shared table, so short-lived ones serve to empty it.
    CXmlInsInfo ins;
    ins.GetNames().RemoveAll();
    CXmlBldInfo bld;
    bld.GetNames().RemoveAll();
    CXmlRouInfo rou;
    rou.GetNames().RemoveAll();
    standard = mediaTotal = 0;
    kouSyuYobi = satueiYobi = sekouYobi = photoYobi = 0;
    kouSyu = kouhou = juusyoCode = juusyo = yobi = 0;
    for (int& c : routeCounters) c = 0;
    facilityOpen = buildingOpen = facilityPos = 0;
}

namespace {

// The section's declarations; false (with the reason in *failure) when the
// file holds a character the code page lacks, whose declarations would be
// read cut short.
bool ReadSection(CXmlInfo& info, const CString& path, const char* element, CString* failure)
{
    CStdFile file;
    // A DTD that cannot be opened is no failure; the names are then added as values arrive.
    // Opening the file anew for each section lets its search start at the top.
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return true;
    info.ReadDtd(file, element);
    bool whole = !file.Failed();
    if (!whole) *failure = file.FailureText();
    file.Close();
    return whole;
}

bool Refused(const CString& failure)
{
    AfxMessageBox("XMLファイルの読込みに失敗しました。XMLファイルの内容を確認してください。\n\n" + failure +
                      "\n何も読み込んでいません。",
                  MB_OK | MB_ICONWARNING);
    return false;
}

}  // namespace

bool ReadDeliveryDtd(CStdFile& photoXml, const char* photoFolder)
{
    ImportModel& m = Import();
    photoXml.SeekToBegin();
    CString line, dtdName;
    while (photoXml.ReadString(line)) {
        if (!FindNoCase(line, "!DOCTYPE")) continue;
        dtdName = QuotedText(line);
        break;
    }
    if (photoXml.Failed()) return Refused(photoXml.FailureText());
    CString failure;
    // The DTD lies beside PHOTO.XML: a name that leads elsewhere is not read.
    CString dtd;
    // The name is joined directly, so photoFolder must end with a path separator.
    if (!dtdName.IsEmpty() && pe::IsPlainName(dtdName)) dtd = CString(photoFolder) + dtdName;
    if (!dtd.IsEmpty()) {
        if (!ReadSection(m.basic, dtd, "基礎情報", &failure) || !ReadSection(m.soft, dtd, "ソフトウェア情報", &failure))
            return Refused(failure);
    }
    CString index;
    for (const char* name : {"INDE_C02.DTD", "PHOT_JH1.DTD"}) {
        CStdFile probe;
        CString path = CString(photoFolder) + "..\\" + name;
        if (probe.Open(path, CFile::modeRead | CFile::shareDenyNone)) {
            index = path;
            probe.Close();
            break;
        }
    }
    if (!index.IsEmpty()) {
        for (const char* section : {"工事件名等", "場所情報", "施設情報", "発注者情報", "請負者情報", "予備"})
            if (!ReadSection(m.con, index, section, &failure)) return Refused(failure);
    } else if (!dtd.IsEmpty()) {
        if (!ReadSection(m.con, dtd, "工事情報", &failure)) return Refused(failure);
    }
    if (!dtd.IsEmpty() && !ReadSection(m.picDtd, dtd, "写真情報", &failure)) return Refused(failure);
    return true;
}

}  // namespace pe
