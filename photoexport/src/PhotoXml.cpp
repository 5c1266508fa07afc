// PHOTO.XML: the lines of each photo (current format and the 1999 format),
// the assembled file and its DTD; and the description lines of the
// building-repair photo layout.
#include "PlanData.h"

#include <rc/resources.h>

#include <algorithm>
#include <utility>

#include "Construction.h"
#include "FieldInfo.h"
#include "ItemTables.h"
#include "DlgCancel.h"
#include "PathFunc.h"
#include "PeResource.h"
#include "Settings.h"
#include "PeStrings.h"
#include "StdFile.h"
#include "StrExt.h"
#include "imgfile.h"

namespace {

// The photos follow the rules of the construction's own standard, also
// where its documents are laid out in another standard's folder set.
int PhotoStandard(CConstruction* con, unsigned criterion) { return con ? con->GetEnterKbn() : (int)criterion; }

// Whether an element named after a column is written when its value is
// empty: a required column for the delivery mode, or a name that is no
// column at all.
bool Required(CFieldNameDef& table, const char* name, int photoOnly)
{
    // Rank takes 1 for a photo-only delivery and 0 otherwise, and an answer of 2 makes the column
    // required. The index test comes first, as a name that is no column has no entry to ask.
    int i = table.FindIndex(name);
    return i < 0 || table[i].Rank(photoOnly ? 1 : 0) == 2;
}

// The indentation of a level, made once.
const CString& Tabs(int level)
{
    // Levels 0 to 7 share strings made on the first call. Any other level overwrites one string
    // per thread, so such a reference holds only until the next call of that kind on the same
    // thread.
    static const CString tabs[] = {mktab(0), mktab(1), mktab(2), mktab(3), mktab(4), mktab(5), mktab(6), mktab(7)};
    thread_local CString deeper;
    if (level >= 0 && level < 8) return tabs[level];
    deeper = mktab(level);
    return deeper;
}

CString Line(int level, const char* name, const CString& value)
{
    CString text = pe::XmlText(value);
    size_t n = strlen(name);
    const CString& tabs = Tabs(level);
    CString out;
    // The 5 counts the bytes < > < / >. A name of 8 bytes with a value of 1 byte needs 2 * 8 + 1 +
    // 5 = 22 bytes beside the tabs, so any character added below must be counted here too.
    char* p = out.GetBuffer(tabs.GetLength() + 2 * (int)n + text.GetLength() + 5);
    char* start = p;
    memcpy(p, (LPCTSTR)tabs, tabs.GetLength());
    p += tabs.GetLength();
    *p++ = '<';
    memcpy(p, name, n);
    p += n;
    *p++ = '>';
    memcpy(p, (LPCTSTR)text, text.GetLength());
    p += text.GetLength();
    *p++ = '<';
    *p++ = '/';
    memcpy(p, name, n);
    p += n;
    *p++ = '>';
    out.ReleaseBuffer((int)(p - start));
    return out;
}

// The elements of one group, written only when one of them is.
struct Group {
    CLineList lines;
    void Elem(int level, const char* name, const CString& value, bool required)
    {
        // An empty required value still gives an element, with nothing between its tags. An empty
        // optional one leaves no trace, so a line's position is known only after this filtering.
        if (required || !value.IsEmpty()) lines.Add(Line(level, name, value));
    }
    // Writes the group into `out`; its lines are moved there, and the group
    // is left empty.
    void Flush(CLineList& out, int level, const char* name)
    {
        const INT_PTR n = lines.lines.GetSize();
        if (n == 0) return;
        out.Add(Tabs(level) + "<" + name + ">");
        const INT_PTR at = out.lines.GetSize();
        out.lines.SetSize(at + n);
        for (INT_PTR i = 0; i < n; ++i) out.lines[at + i] = std::move(lines.lines[i]);
        // The lines came in by assignment and not through Add, so the group's byte count is
        // carried over by hand.
        out.bytes += lines.bytes;
        lines.RemoveAll();
        out.Add(Tabs(level) + "</" + name + ">");
    }
};

using pe::DashedDate;

// The construction column an element of 工事情報 is read from.
const char* ConstructionColumn(const CString& element)
{
    // The literals outlive the call, but the last return points into the caller's string, so the
    // result must be used before that string changes.
    if (element == "河川-路線名等" || element == "河川路線名等") return "路線水系名等";
    if (element == "工事箇所") return "住所1";
    if (element == "請負者備考") return "予備1";
    return element;
}

// The names 基礎情報 holds in the photo DTD of the 2008 edition.
bool Photo05BasicName(const CString& name)
{
    return name == "写真フォルダ名" || name == "参考図フォルダ名" || name == "適用要領基準";
}

// A yes/no field as the 2008 edition writes it: "1" or "0".
CString Flag(const CString& value)
{
    CString t = value;
    t.Trim();
    return t == "1" ? "1" : "0";
}

CString Normal(const CString& value)
{
    CString s = value;
    CStrExt::ConvStdString(s);
    return s;
}

bool IsCcitt(const CString& path)
{
    // The extension test runs first, so an image is tested for G3 or G4 only when ExtCheck gives
    // 0. Such an image keeps its own extension under conversion, and the 1999 format leaves such
    // drawings out.
    return FileCheck::ExtCheck(path) == 0 && (FileCheck::IsTiffG3(path) || FileCheck::IsTiffG4(path));
}

void WriteLines(CFile* f, const CLineList& list)
{
    for (int i = 0; i < list.lines.GetSize(); ++i) {
        const CString& l = list.lines[i];
        f->Write((LPCTSTR)l, l.GetLength());
        f->Write("\r\n", 2);
    }
}

}  // namespace

// The delivered extension of an image file: its own in upper case, or
// ".JPG" when it is converted.
static CString DeliveredExt(const CString& source, int convert)
{
    CString ext = GetFileExt(source);
    ext.MakeUpper();
    // A photo scan.bmp is delivered as .BMP without conversion and as .JPG with it, while a G3 or
    // G4 TIFF keeps its extension either way.
    if (convert && !IsCcitt(source)) ext = ".JPG";
    return ext;
}

// The stored file of a drawing with its storage kind; a drawing without
// one is said to the user and left out.
bool CXmlExpJob::DrawingSource(const DrawingRow& d, CString& source, int& kind)
{
    // On false neither source nor kind has been set, so callers skip the drawing before giving it
    // a number or a name.
    if (d.path.IsEmpty()) {
        CString text;
        text.Format(pe::kMsgNoDrawingPath, (LPCTSTR)d.title);
        ShowMessage(text, MB_OK);
        return false;
    }
    source = plan->Expand(d.path, kind);
    return true;
}

// Turns the current row into the lines of one photo and fills the entry with its target name, work
// kinds, date and drawings. It returns 0 for a photo that is not delivered, -1 after a message
// that stops the delivery, and 1 when the entry is built. It draws on state of the whole job, the
// two serial counters and the name tables, so numbers follow the order of the calls and building a
// photo twice would use up a second number.
int CXmlExpJob::BuildPhotoEntryLines(CXmlExpEntry* e)
{
    const std::vector<CString>& row = *currentRow;
    auto F = [&](const char* column) { return plan->Get(row, column); };
    CString flag = F("写真整理フラグ");
    if (!(flag == "0" || flag == "1" || (flag.IsEmpty() && F("代表写真") == "1"))) return 0;
    int std = PhotoStandard(construction, criterion);
    // The 2008 edition drops the MIME and reserve elements as the 2004
    // generation did; its 撮影情報 with the date, 代表写真 and 提出頻度写真
    // are required for every photo.
    bool photo05 = !oldFormat && Photo05Layout();
    // A standard that declares PHOTO04 writes its layout whatever its own
    // generation: the DTD beside the file decides what the file holds.
    bool gen2004 = pe::Gen2004(std) || photo05 || (!oldFormat && Photo04Layout());
    CString guid = F("写真GUID");
    // Eight digits come back from DashedDate as ten characters, so an empty date, with length 0,
    // stops the delivery here before a number is used up.
    if (photo05 && DashedDate(F("撮影年月日")).GetLength() != 10) {
        // Named as the window shows the photo: its box in the tree, its
        // title and the name of the file it was registered from (as the
        // missing-file message names a photo).
        plan->LoadBoxes(constructionName);
        CString text;
        text.Format(pe::kMsgNoShootingDate, (LPCTSTR)plan->boxPath[atol(F("CAB_RECNO"))], (LPCTSTR)F("写真タイトル"),
                    (LPCTSTR)RegisteredName(row));
        ShowMessage(text, MB_OK | MB_ICONSTOP);
        planNeedsCorrection = true;
        return -1;
    }
    // Every standard's photo layout requires the title: an empty one stops
    // the delivery as a missing date does, naming the photo the same way.
    if (F("写真タイトル").IsEmpty()) {
        plan->LoadBoxes(constructionName);
        CString text;
        text.Format(pe::kMsgNoPhotoTitle, (LPCTSTR)plan->boxPath[atol(F("CAB_RECNO"))], (LPCTSTR)RegisteredName(row));
        ShowMessage(text, MB_OK | MB_ICONSTOP);
        planNeedsCorrection = true;
        return -1;
    }

    CStringArray kinds;
    // The kinds form a path from general to detailed, so the first empty one ends it: with 種別
    // empty, a filled 細別 is not taken.
    for (const char* k : {"工種", "種別", "細別", "工種区分予備1", "工種区分予備2", "工種区分予備3"}) {
        CString v = F(k);
        if (v.IsEmpty()) break;
        kinds.Add(v);
    }
    e->workKinds.Copy(kinds);
    e->shootingDate = DashedDate(F("撮影年月日"));
    if (e->shootingDate.GetLength() != 10) e->shootingDate.Empty();

    // The drawings linked to the photo, in link order.
    std::vector<const DrawingRow*> drawings;
    auto links = plan->links.find(guid);
    if (links != plan->links.end())
        for (const CString& g : links->second) drawings.push_back(&plan->drawings[g]);

    // Taken after the checks above, so a photo that is left out or refused uses up no number.
    int serial = firstPhotoSerial++;
    CLineList& out = e->lines;
    if (oldFormat) {
        CString name = DeliveredExt(e->sourcePath, 0);
        CString own = splitename(e->sourcePath);
        own.MakeUpper();
        // The extension changes before names are compared, as A.BMP and A.JPG would both become
        // A.JPG. The second of them then gets the name Aa.JPG below, with the letter put before
        // the extension.
        if (convertToJpeg && !IsCcitt(e->sourcePath)) own = CStrExt::ChgExt(own, ".JPG");
        // Two photos of the same file name get distinct names.
        CString unique = own;
        for (int n = 0; plan->usedNames.count(unique) && n < 26 * 27; ++n) {
            CString base = own.Left(own.ReverseFind('.') < 0 ? own.GetLength() : own.ReverseFind('.'));
            CString ext = own.Mid(base.GetLength());
            CString suffix;
            suffix += (char)('a' + (n < 26 ? n : 25));
            if (n >= 26) suffix += (char)('a' + (n - 26) % 26);
            unique = base + suffix + ext;
        }
        plan->usedNames[unique] = 1;
        e->targetName = unique;
        CStringArray drawNames;
        CString addInfo;
        int taken = 0;
        for (const DrawingRow* d : drawings) {
            int kind = 0;
            CString source;
            if (!DrawingSource(*d, source, kind)) continue;
            if (IsCcitt(source)) {
                CString seen;
                // tiffSeen is keyed by GUID, so a TIFF drawing linked to five photos is counted
                // once in skippedTiff, while skippedDrawings below counts every link beyond a
                // photo's third place.
                if (!tiffSeen.Lookup(d->guid, seen)) {
                    tiffSeen[d->guid] = "1";
                    ++skippedTiff;
                }
                continue;
            }
            if (taken == 3) {
                ++skippedDrawings;
                continue;
            }
            ++taken;
            CString dn;
            if (!drawingNameByGuid.Lookup(d->guid, dn)) {
                dn = d->jpName.IsEmpty() ? splitename(source) : d->jpName;
                dn.MakeUpper();
                if (convertToJpeg) dn = CStrExt::ChgExt(dn, ".JPG");
                CString counter;
                // titleCounter holds the last number given to a name: the first X.JPG stores 0 and
                // keeps its name, the second becomes X1.JPG and the third X2.JPG.
                if (titleCounter.Lookup(dn, counter)) {
                    int next = atoi(counter) + 1;
                    counter.Format("%d", next);
                    titleCounter[dn] = counter;
                    int dot = dn.ReverseFind('.');
                    CString base = dot < 0 ? dn : dn.Left(dot), ext = dot < 0 ? CString() : dn.Mid(dot);
                    CString numbered;
                    numbered.Format("%s%d%s", (LPCTSTR)base, next, (LPCTSTR)ext);
                    dn = numbered;
                } else {
                    titleCounter[dn] = "0";
                }
                drawingNameByGuid[d->guid] = dn;
                e->drawGuids.Add(d->guid);
            } else {
                e->drawGuids.Add(d->guid);
            }
            e->drawNames.Add(dn);
            e->drawSources.Add(source);
            e->drawStorage.Add((BYTE)kind);
            AddDrawingMedia(e, *d, kind);
            drawNames.Add(dn);
            if (addInfo.IsEmpty()) addInfo = d->addInfo;
        }
        auto first = [&](const char* stem) {
            // The column names are the stem with a digit from 1 to 3. The first filled one is
            // used, so a photo with only the second filled still gets its text.
            for (int i = 1; i <= 3; ++i) {
                CString v = F(CString(stem) + (char)('0' + i));
                if (!v.IsEmpty()) return v;
            }
            return CString();
        };
        CString number;
        number.Format("%d", serial);
        // The value of each element of the 1999 format by its name; the
        // others are the photo's fields of the same name.
        auto drawing = [&](const CString& name, const char* stem, bool mime) {
            // The byte after the stem is the drawing's place: 参考図2-MIME gives index 1. A place
            // with no drawing gives an empty value, and the loop below then leaves the element
            // out.
            int i = name[strlen(stem)] - '1';
            if (i < 0 || i >= drawNames.GetSize()) return CString();
            return mime ? FileCheck::GetMime(drawNames[i]) : drawNames[i];
        };
        auto value = [&](const CString& name) -> CString {
            if (name == "シリアル番号") return number;
            if (name == "写真ファイル名") return unique;
            if (name == "メディア番号") return "0";
            if (name == "写真MIME") return FileCheck::GetMime(unique);
            // In Shift-JIS 参考図 takes six bytes, so seven bytes in all means the stem and one
            // digit, which keeps the names ending in -MIME for the next test.
            if (name.GetLength() == 7 && name.Left(6) == "参考図") return drawing(name, "参考図", false);
            if (name.Right(5) == "-MIME") return drawing(name, "参考図", true);
            if (name == "付加情報予備") return Normal(addInfo);
            if (name == "撮影情報予備" || name == "施工管理値予備") return Normal(first(name));
            return Normal(F(name));
        };
        Group g;
        for (int i = 0; i < g_photoInfoItems.GetItemCount(); ++i) {
            CString name = g_photoInfoItems.GetItemName(i);
            if (name == "撮影年月日" && omitShootingDate) continue;
            // The media number is always written: the split puts the disk there.
            if (name == "メディア番号")
                g.lines.Add(Line(2, name, "0"));
            else
                g.Elem(2, name, value(name), false);
        }
        // The media line is found again after the elements were filtered.
        e->mediaLine = -1;
        for (int i = 0; i < g.lines.lines.GetSize(); ++i)
            if (g.lines.lines[i].Find("<メディア番号>") >= 0) e->mediaLine = i + 1;
        g.Flush(out, 1, g_photoInfoItems.GetTitle());
        return 1;
    }

    // Current format.
    CString ext = DeliveredExt(e->sourcePath, convertToJpeg);
    CString fileName;
    // Serial 12 with the extension .JPG gives P0000012.JPG; the same number goes unpadded into
    // シリアル番号.
    fileName.Format("P%07d%s", serial, (LPCTSTR)ext);
    e->targetName = fileName;
    int photoMode = photoOnly;
    // Element names of the groups by group and position.
    CPhotoInfoItems& items = g_photoInfoItems;
    auto N = [&](int group, int i) { return items.GetGroupItems(group)[i]; };
    const CString block = items.GetTitle();
    out.Add(Tabs(1) + "<" + block + ">");

    Group file;
    CString number;
    number.Format("%d", serial);
    file.Elem(3, N(0, 0), number, Required(tblPicture, "シリアル番号", photoMode));
    file.Elem(3, N(0, 1), fileName, true);
    if (!omitJapaneseNames)
        file.Elem(3, N(0, 2), F("写真ファイル日本語名"), Required(tblPicture, "写真ファイル日本語名", photoMode));
    int mediaAt = (int)file.lines.lines.GetSize();
    file.Elem(3, N(0, 3), "0", true);
    if (!gen2004) {
        file.Elem(3, N(0, 4), FileCheck::GetMime(fileName), true);
        file.Elem(3, N(0, 5), F("写真ファイル情報予備"), Required(tblPicture, "写真ファイル情報予備", photoMode));
    }
    e->mediaLine = (int)out.lines.GetSize() + 1 + mediaAt;
    file.Flush(out, 2, "写真ファイル情報");

    Group work;
    // The last name of the group is left to the next loop, which writes it once for each filled
    // reserve column. The two loops agree only while position 6 is the last of the group.
    for (int i = 0; i < items.GetGroupSize(1) - 1; ++i) work.Elem(3, N(1, i), F(N(1, i)), Required(tblPicture, N(1, i), photoMode));
    for (const char* c : {"工種区分予備1", "工種区分予備2", "工種区分予備3"}) work.Elem(3, N(1, 6), F(c), false);
    work.Flush(out, 2, "撮影工種区分");

    for (const DrawingRow* d : drawings) {
        int kind = 0;
        CString source;
        if (!DrawingSource(*d, source, kind)) continue;
        CString name;
        // Where Gen2004 holds, each link gets a number of its own: a drawing shared by two photos
        // is delivered as D0000001 and D0000002. Elsewhere the first name is kept in
        // drawingNameByGuid and used again. The test asks for the standard itself and not for
        // gen2004, so a PHOTO04 or PHOTO05 layout alone does not change it.
        bool ownNumber = pe::Gen2004(std);
        if (ownNumber || !drawingNameByGuid.Lookup(d->guid, name)) {
            name.Format("D%07d%s", firstDrawingSerial++, (LPCTSTR)DeliveredExt(source, convertToJpeg));
            if (!ownNumber) drawingNameByGuid[d->guid] = name;
        }
        e->drawGuids.Add(d->guid);
        e->drawNames.Add(name);
        e->drawSources.Add(source);
        e->drawStorage.Add((BYTE)kind);
        AddDrawingMedia(e, *d, kind);
        Group add;
        add.Elem(3, N(2, 0), name, true);
        if (!omitJapaneseNames)
            add.Elem(3, N(2, 1), Normal(d->jpName), Required(tblDraft, "参考図ファイル日本語名", photoMode));
        add.Elem(3, N(2, 2), Normal(d->title), Required(tblDraft, "参考図タイトル", photoMode));
        if (!gen2004) add.Elem(3, N(2, 3), FileCheck::GetMime(name), true);
        add.Elem(3, N(2, 4), Normal(d->addInfo), Required(tblDraft, "付加情報予備", photoMode));
        add.Flush(out, 2, "付加情報");
    }

    Group shot;
    shot.Elem(3, N(3, 0), F("撮影箇所"), Required(tblPicture, "撮影箇所", photoMode));
    if (photo05)
        shot.Elem(3, N(3, 1), DashedDate(F("撮影年月日")), true);
    else if (!omitShootingDate)
        shot.Elem(3, N(3, 1), DashedDate(F("撮影年月日")), Required(tblPicture, "撮影年月日", photoMode));
    if (!gen2004)
        for (const char* c : {"撮影情報予備1", "撮影情報予備2", "撮影情報予備3"}) shot.Elem(3, N(3, 2), F(c), false);
    shot.Flush(out, 2, "撮影情報");

    // 代表写真 and 提出頻度写真 are written for every photo, as 1 or 0, while the two texts after them
    // appear only when filled.
    if (photo05) {
        out.Add(Line(2, "代表写真", Flag(F("代表写真"))));
        out.Add(Line(2, "提出頻度写真", Flag(F("提出頻度写真"))));
        for (const char* c : {"施工管理値", "請負者説明文"}) {
            CString v = F(c);
            if (!v.IsEmpty()) out.Add(Line(2, c, v));
        }
    } else if (gen2004) {
        for (const char* c : {"代表写真", "施工管理値", "請負者説明文"}) {
            CString v = F(c);
            if (Required(tblPicture, c, photoMode) || !v.IsEmpty()) out.Add(Line(2, c, v));
        }
    } else {
        Group control;
        // A filled reserve alone is enough to open the group, and 施工管理値 is then written first even
        // when it is empty. With all four empty, nothing is written.
        bool any = !F("施工管理値").IsEmpty();
        for (const char* c : {"施工管理値予備1", "施工管理値予備2", "施工管理値予備3"}) any = any || !F(c).IsEmpty();
        if (any) {
            control.Elem(3, N(4, 0), F("施工管理値"), true);
            for (const char* c : {"施工管理値予備1", "施工管理値予備2", "施工管理値予備3"})
                control.Elem(3, N(4, 1), F(c), false);
        }
        control.Flush(out, 2, "施工管理値情報");
        CString situation = F("状況説明予備");
        if (!situation.IsEmpty() || Required(tblPicture, "状況説明予備", photoMode)) out.Add(Line(2, N(5, 0), situation));
        Group other;
        other.Elem(3, N(6, 0), F("請負者説明文"), Required(tblPicture, "請負者説明文", photoMode));
        for (const char* c : {"写真情報予備1", "写真情報予備2", "写真情報予備3"}) other.Elem(3, N(6, 1), F(c), false);
        other.Flush(out, 2, "その他");
    }
    out.Add(Tabs(1) + "</" + block + ">");
    return 1;
}

// Builds one photo of the building-repair layout, whose lines are labelled plain text and not XML
// elements. The image goes under a folder path made from its box, so the names are checked before
// drawings and sizes are dealt with. It returns 1 for a finished entry and -1 when a name is
// refused or an image's size cannot be got. The serial counters and kindClusters change on the
// way.
int CXmlExpJob::BuildRepairEntry(CXmlExpEntry* e)
{
    const std::vector<CString>& row = *currentRow;
    auto F = [&](const char* column) { return plan->Get(row, column); };
    int kind = 0;
    e->kind = pe::kKindPhoto;
    e->sourcePath = plan->Expand(F("PIC_SAVEPATH"), kind);
    e->storageKind = kind;
    CString title = F("写真タイトル");
    // The number is used up for a titled photo too, so an untitled one is named by its place among
    // all photos: serial 7 gives P0000007.
    int serial = firstPhotoSerial++;
    if (title.IsEmpty()) title.Format("P%07d", serial);
    CString box = plan->boxPathFull[atol(F("CAB_RECNO"))];
    // Every level of the photo's folder and its title become file names on
    // the disk: each must be one plain name, so nothing lands outside it.
    CString bad;
    CString rest = box;
    // Cuts the path at each backslash: A\B\C is tested as A, B and C. The title is tested last, so
    // it is the one named when both it and a folder are refused.
    while (!rest.IsEmpty()) {
        int cut = rest.Find('\\');
        CString part = cut < 0 ? rest : rest.Left(cut);
        rest = cut < 0 ? CString() : rest.Mid(cut + 1);
        if (!pe::IsPlainName(part)) bad = part;
    }
    if (!pe::IsPlainName(title)) bad = title;
    if (box.IsEmpty() || !bad.IsEmpty()) {
        CString text;
        text.Format(pe::kMsgBadName, (LPCTSTR)bad, pe::kBadNameChars);
        ShowMessage(text, MB_OK);
        return -1;
    }
    e->targetName.Format("%s\\%s%s", (LPCTSTR)box, (LPCTSTR)title, (LPCTSTR)DeliveredExt(e->sourcePath, convertToJpeg));
    // An empty construction name is filled from the first level of the box path, A for A\B; a name
    // already set is kept.
    constructionName = constructionName.IsEmpty() ? box.SpanExcluding("\\") : constructionName;

    // A label ends with the tab or line end that parts it from its value. The last two rows have
    // an empty label, so their text follows 写真情報予備1 as lines of their own.
    static const struct {
        const char* column;
        const char* label;
    } items[] = {{"工種", "<建物名称>\t"},       {"種別", "<工事種目>\t"},         {"細別", "<施工内容>\t"},
                 {"工種区分予備1", "<施工階>\t"}, {"工種区分予備2", "<施工部位>\t"}, {"工種区分予備3", "<階層予備>\t"},
                 {"撮影箇所", "<撮影箇所>\t"},   {"撮影年月日", "<撮影年月日>\t"}, {"写真情報予備1", "<説明文>\n"},
                 {"写真情報予備2", ""},           {"写真情報予備3", ""}};
    for (const auto& it : items) {
        CString v = F(it.column);
        if (v.IsEmpty()) continue;
        if (strcmp(it.column, "撮影年月日") == 0) {
            if (omitShootingDate) continue;
            v = DashedDate(v);
        }
        e->lines.Add(CString(it.label) + v);
    }
    e->shootingDate = DashedDate(F("撮影年月日"));
    if (e->shootingDate.GetLength() != 10) e->shootingDate.Empty();
    for (const char* k : {"工種", "種別", "細別", "工種区分予備1", "工種区分予備2", "工種区分予備3"}) {
        CString v = F(k);
        if (v.IsEmpty()) break;
        e->workKinds.Add(v);
    }
    auto links = plan->links.find(F("写真GUID"));
    if (links != plan->links.end()) {
        for (const CString& g : links->second) {
            const DrawingRow& d = plan->drawings[g];
            int dk = 0;
            CString source;
            if (!DrawingSource(d, source, dk)) continue;
            CString name;
            if (!drawingNameByGuid.Lookup(g, name)) {
                name.Format("D%07d%s", firstDrawingSerial++, (LPCTSTR)DeliveredExt(source, convertToJpeg));
                drawingNameByGuid[g] = name;
            }
            e->drawGuids.Add(g);
            e->drawNames.Add(name);
            e->drawSources.Add(source);
            e->drawStorage.Add((BYTE)dk);
            AddDrawingMedia(e, d, dk);
        }
    }
    // Sizes: the photo as delivered, drawings as BMP; the description file
    // counts for the preview only.
    FileOwner owner;
    owner.boxPath = plan->boxPath[atol(F("CAB_RECNO"))];
    owner.title = F("写真タイトル");
    owner.regName = F("写真ファイル日本語名");
    long long size = ImageSize(e->sourcePath, 2, CString(), CString(), owner);
    if (size < 0) return -1;
    e->clusters = Clusters(size);
    kindClusters[pe::kKindPhoto] += e->clusters;
    // Drawings are measured by the size of their BMP and not of the stored file. Their clusters
    // are only kept per drawing here; the total of the kind gets the photo and the description.
    e->drawClusters.SetSize(e->drawSources.GetSize());
    for (int i = 0; i < e->drawSources.GetSize(); ++i) {
        long bmp = FileCheck::GetConvertBmpSize(e->drawSources[i]);
        if (bmp < 0) {
            ShowMissingFile(e->drawSources[i], owner);
            return -1;
        }
        e->drawClusters[i] = Clusters(bmp);
    }
    kindClusters[pe::kKindPhoto] += Clusters(e->lines.bytes);
    return 1;
}

// Joins the head, the blocks of general information and the lines of each photo entry into one
// memory file, so the entries must have been built before. It returns 1 when the text is whole and
// 0 when memory runs short or the user cancels. xmlBytes is set only at the very end and so stays
// 0 in both failures.
int CXmlExpJob::BuildPhotoXml()
{
    delete xmlText[pe::kKindPhoto];
    xmlText[pe::kKindPhoto] = NULL;
    xmlBytes[pe::kKindPhoto] = 0;
    size_t grow = 1024 * (photoEntries.GetSize() ? (size_t)photoEntries.GetSize() : 1);
    // Tries the size passed to the memory file by allocating it and freeing it again, halving on
    // failure: 4096 goes to 2048 and then 1024, after which the build is given up. With no photos
    // it starts at 1024.
    while (grow >= 1024) {
        void* probe = malloc(grow);
        if (probe) {
            free(probe);
            break;
        }
        grow /= 2;
    }
    if (grow < 1024) {
        ShowMessage(pe::kMsgMemory, MB_OK | MB_ICONSTOP);
        return 0;
    }
    CStdMemFile* f = new CStdMemFile((UINT)std::min<size_t>(grow, 0x7FFFFFFF));
    // Handed to the job at once, so a build that breaks off leaves the buffer where the next call
    // deletes it.
    xmlText[pe::kKindPhoto] = f;
    try {
        int std = PhotoStandard(construction, criterion);
        if (oldFormat) {
            CLineList head;
            // The resources hold the text between the angle brackets, so the brackets are added
            // here.
            for (UINT id : {IDS_XMLDECL, IDS_OLDDOCTYPE, IDS_PHOTODATA}) head.Add("<" + pe::Str(id) + ">");
            WriteLines(f, head);
            // 基礎情報 and 工事情報 of the 1999 format: fixed lists of
            // elements, each written when it has a value.
            const char* const basicValues1999[] = {"1.0",
                                                   "./PIC",
                                                   "./DRA",
                                                   mediaReserve,
                                                   "Norvix OSTREL",
                                                   "Ver.7.0 (7.0.0.0)",
                                                   "Zelk Arden Inc.",
                                                   "Zelk Arden Inc. サポートセンター",
                                                   comments};
            Group basic;
            // Names and values are paired by position, so a change to the old item list must be
            // matched in the array, which has nine values.
            for (int i = 0; i < g_basicInfoItems.GetOldItemCount(); ++i)
                basic.Elem(2, g_basicInfoItems.GetOldItemName(i), basicValues1999[i], false);
            CLineList block;
            basic.Flush(block, 1, g_basicInfoItems.GetTitle());
            WriteLines(f, block);
            // Cleared on every build, also without a construction, so that lines of an earlier
            // build are not written again.
            constructionLines.RemoveAll();
            if (construction) {
                Group con;
                for (int i = 0; i < g_constructionInfoItems.GetItemCount(); ++i) {
                    CString element = g_constructionInfoItems.GetItemName(i), v;
                    construction->GetFieldData(ConstructionColumn(element), v);
                    con.Elem(2, element, v, false);
                }
                con.Flush(constructionLines, 1, g_constructionInfoItems.GetTitle());
            }
            WriteLines(f, constructionLines);
        } else {
            WriteLines(f, headerLines);
            // The 2008 edition has neither the media reserve nor the
            // software and construction blocks.
            bool photo05 = Photo05Layout();
            Group basic;
            for (int i = 0; i < basicNames.GetSize(); ++i) {
                if (photo05 && !Photo05BasicName(basicNames[i])) continue;
                CString v = i < basicValues.GetSize() ? basicValues[i] : CString();
                if (basicNames[i] == "媒体情報予備") v = mediaReserve;
                basic.Elem(2, basicNames[i], v, false);
            }
            CLineList block;
            if (basicNames.GetSize()) basic.Flush(block, 1, g_basicInfoItems.GetTitle());
            Group soft;
            for (int i = 0; i < softNames.GetSize(); ++i) {
                CString v = i < softValues.GetSize() ? softValues[i] : CString();
                if (softNames[i] == "ソフトウェア名") v = productName;
                if (softNames[i] == "バージョン情報") v = fileVersion;
                if (softNames[i] == "ソフトメーカ用TAG") v = comments;
                soft.Elem(2, softNames[i], v, false);
            }
            if (softNames.GetSize() && !photo05) soft.Flush(block, 1, g_softwareInfoItems.GetTitle());
            WriteLines(f, block);
            constructionLines.RemoveAll();
            // The block is written only for a photo-only delivery with a construction; standard 4,
            // the 2004 generation and the PHOTO04 and PHOTO05 layouts go without it.
            if (photoOnly && std != 4 && !pe::Gen2004(std) && !photo05 && !Photo04Layout() && construction) {
                bool norin = std == 2 || std == 11;
                auto value = [&](const char* column) {
                    CString v;
                    construction->GetFieldData(column, v);
                    return v;
                };
                // Required by the element's own name: a column's class, or
                // always for a name that is no column.
                auto req = [&](const char* element) { return Required(tblConstruction, element, 1); };
                // The groups of 工事情報; the last "group" is one element
                // at the block's level.
                CConstructionInfoItems& items = g_constructionInfoItems;
                CLineList con;
                for (int g = 0; g < items.GetGroupCount(); ++g) {
                    const char* const* names = items.GetGroupItems(g);
                    Group group;
                    const int level = items.GetGroupSize(g) == 1 ? 2 : 3;
                    for (int i = 0; i < items.GetGroupSize(g); ++i) {
                        CString element = names[i];
                        // The value is read by the table's own element name before the
                        // agricultural names are put in, because the column is found by the
                        // former. Whether the element is required is then asked under the new
                        // name.
                        CString v = value(ConstructionColumn(element));
                        if (element == "工期開始日" || element == "工期終了日") v = DashedDate(v);
                        // The agricultural standards name two elements otherwise.
                        if (norin && element == "工事番号") element = "案件番号";
                        if (norin && element == "河川-路線名等") element = "路線水系名等";
                        group.Elem(level, element, v, req(element));
                    }
                    if (level == 2) {
                        for (int i = 0; i < group.lines.lines.GetSize(); ++i) con.Add(group.lines.lines[i]);
                    } else {
                        static const char* const kGroups[] = {"工事件名等", "発注者情報", "請負者情報"};
                        // kGroups has three names, so a group at any later place must have exactly
                        // one element.
                        group.Flush(con, 2, kGroups[g]);
                    }
                }
                if (con.lines.GetSize()) {
                    CString title = items.GetTitle();
                    constructionLines.Add(mktab(1) + "<" + title + ">");
                    for (int i = 0; i < con.lines.GetSize(); ++i) constructionLines.Add(con.lines[i]);
                    constructionLines.Add(mktab(1) + "</" + title + ">");
                }
            }
            WriteLines(f, constructionLines);
        }
        for (int i = 0; i < photoEntries.GetSize(); ++i) {
            WriteLines(f, static_cast<CXmlExpEntry*>(photoEntries[i])->lines);
            if (Cancelled()) return 0;
        }
        if (!oldFormat && pe::Gen2004(std)) {
            CLineList tags;
            for (int i = 0; i < softwareTags.GetSize(); ++i) {
                CString v = softwareTags[i];
                // These three names stand as placeholders, each replaced by the job's value, while
                // any other tag is written as it is. An empty result is left out.
                if (v == "ソフトウェア名") v = productName;
                else if (v == "バージョン情報") v = fileVersion;
                else if (v == "ホームページ") v = comments;
                if (!v.IsEmpty()) tags.Add(Line(1, "ソフトメーカ用TAG", v));
            }
            WriteLines(f, tags);
        }
        // 14 is the 12 bytes of the tag and the two of the line end; it must change with the text.
        f->Write("</photodata>\r\n", 14);
    } catch (CException* ex) {
        // An MFC exception caught by pointer has to be freed with Delete.
        ex->Delete();
        ShowMessage(pe::kMsgMemory, MB_OK | MB_ICONSTOP);
        return 0;
    }
    xmlBytes[pe::kKindPhoto] = (int)f->GetLength();
    return 1;
}

bool CXmlExpJob::Photo05Layout() const
{
    return DtdNameFor("PHOTO") == "PHOTO05";
}

bool CXmlExpJob::Photo04Layout() const
{
    return DtdNameFor("PHOTO") == "PHOTO04";
}

CString CXmlExpJob::DtdNameFor(const char* xmlName) const
{
    // The first entry with this name wins, and strcmp makes case matter. No match gives an empty
    // string, which BuildPhotoDtd takes as the sign to use the table row of the standard.
    for (int i = 0; i < indexXmlDefs.GetSize(); ++i) {
        const LibFolder& lf = indexXmlDefs[i];
        if (strcmp(lf.szXmlFile, xmlName) == 0) return lf.szDtdName;
    }
    return CString();
}

// Fills the DTD text that goes with the photo file, from a resource for the 1999 format and from a
// file otherwise. The name is looked up the same way as by Photo04Layout and Photo05Layout, so the
// DTD and the lines of each photo follow one layout.
int CXmlExpJob::BuildPhotoDtd()
{
    delete dtdText[pe::kKindPhoto];
    CStdMemFile* f = new CStdMemFile(4096);
    dtdText[pe::kKindPhoto] = f;
    dtdBytes[pe::kKindPhoto] = 0;
    if (oldFormat) {
        int r = pe::WriteOwnResource(f, "PHOTO02", IDR_PHOTO_DTD);
        if (r < 0) return 0;
        dtdBytes[pe::kKindPhoto] = (int)f->GetLength();
        return 1;
    }
    CString name = DtdNameFor("PHOTO");
    if (name.IsEmpty()) name = pe::Row(PhotoStandard(construction, criterion), pe::kKindPhoto).dtd;
    CString criterionCode = construction ? construction->GetCriterionName() : CString();
    CString path;
    path.Format("%s\\DTDFiles\\%s\\%s.DTD", (LPCTSTR)installFolder, (LPCTSTR)criterionCode, (LPCTSTR)name);
    pe::AppendFileToMemFile(f, path);
    dtdBytes[pe::kKindPhoto] = (int)f->GetLength();
    return 1;
}
