/*
 * Turns the elements of a delivery's XML files into values of the import's model. While the parser
 * runs, the handler keeps the chain of open elements and passes a finished leaf with its
 * ancestors, root first, to the callback. PicLeafProc and IndexLeafProc have the form of such
 * callbacks and choose the group and repeat number from the section and the leaf's name. The
 * reader's Reset clears the callback as well, so it must be set between Reset and Parse. Counters
 * and open groups stay in the shared model between calls: leaves must come in document order, and
 * the standard must be set before the index is routed.
 */
#include "ImpSax.h"

#include <algorithm>

#include "ImpModel.h"
#include "PathFunc.h"
#include "XmlItems.h"

namespace {

// One value is at most this long; longer text is cut (no column holds more).
const int kMaxText = 65536;

}  // namespace

// ---- the handler ---------------------------------------------------------------------

void CImpSaxHandler::StartElement(const std::string& localName, const std::string&,
                                  const std::vector<pfxml::SaxAttribute>&)
{
    // Opening a child moves its parent, with the parent's fresh mark, onto the stacks. The root
    // finds current empty and pushes nothing, so it relies on fresh being 1 already.
    if (!current.IsEmpty()) {
        ancestors.Add(current);
        flags.Add((DWORD)fresh);
        fresh = 1;
    }
    current = localName.c_str();
}

void CImpSaxHandler::Characters(const char* chunk, size_t length)
{
    CString s(chunk, (int)length);
    CString probe = s;
    probe.TrimLeft();
    // Chunks of white space alone, such as the indentation between elements, are dropped;
    // otherwise a parent would end with text and be reported as a leaf.
    if (probe.IsEmpty() || text.GetLength() >= kMaxText) return;
    text += s.Left(kMaxText - text.GetLength());
}

void CImpSaxHandler::EndElement(const std::string&, const std::string&)
{
    // An element still fresh at its end had no children, so an empty leaf is reported too, with
    // empty text. A parent has fresh 0 by then and is skipped unless text is left over.
    if (!text.IsEmpty() || fresh == 1) {
        if (callback) callback(ancestors, current, text, flags);
        text.Empty();
    }
    if (ancestors.GetSize() == 0) return;
    current = ancestors[ancestors.GetSize() - 1];
    ancestors.RemoveAt(ancestors.GetSize() - 1);
    flags.RemoveAt(flags.GetSize() - 1);
    // One leaf has now ended inside all elements still open. A flag is therefore 1 just for the
    // first leaf below its ancestor: with leaves x and y in A, x is reported with A's flag 1 and y
    // with 0.
    for (int i = 0; i < flags.GetSize(); ++i) flags[i] = 0;
    fresh = 0;
}

// ---- the reader ----------------------------------------------------------------------

CImpSaxReader::CImpSaxReader(const char* path) : m_path(path ? path : "") {}

void CImpSaxReader::Reset()
{
    m_handler.ancestors.RemoveAll();
    m_handler.flags.RemoveAll();
    m_handler.current.Empty();
    m_handler.text.Empty();
    // The root's start does not set this, so it has to be 1 before parsing begins.
    m_handler.fresh = 1;
    m_handler.callback = NULL;
}

int CImpSaxReader::Parse()
{
    m_result = pfxml::ParseSaxFile(m_path, m_handler, &m_error);
    return m_result == pfxml::kOk;
}

// ---- routing -------------------------------------------------------------------------

namespace {

CString At(const CStringArray& a, int i) { return i < a.GetSize() ? a[i] : CString(); }

// The file name of a path without folder and extension.
CString BaseName(const CString& path)
{
    int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    CString name = path.Mid(slash + 1);
    int dot = name.ReverseFind('.');
    // A dot in first place does not start an extension: "b.c.jpg" gives "b.c", while ".jpg" stays
    // whole.
    return dot > 0 ? name.Left(dot) : name;
}

}  // namespace

void PicLeafProc(const CStringArray& ancestors, const CString& name, const CString& text, const CDWordArray&)
{
    pe::ImportModel& m = pe::Import();
    int d = (int)ancestors.GetSize();
    if (d <= 1) return;
    CString a1 = ancestors[1], a2 = At(ancestors, 2);
    if (a1 == "基礎情報") {
        m.basic.AddValue(name, text, 0);
    } else if (a1 == "ソフトウェア情報") {
        m.soft.AddValue(name, text, 0);
    } else if (a1 == "工事情報") {
        m.con.AddValue(name, text, 0);
    } else if (a1 == "写真情報") {
        // The serial number opens a new photo, and the leaves after it belong to that photo until
        // the next one. Its spare-item counters start again at 0.
        if (name == "シリアル番号") {
            m.photos.push_back(std::make_unique<CXmlPicInfo>());
            m.kouSyuYobi = m.satueiYobi = m.sekouYobi = m.photoYobi = 0;
        }
        // A leaf before the first serial number has no photo to go to.
        if (m.photos.empty()) return;
        CXmlPicInfo* pic = m.photos.back().get();
        if (d == 2 || a2 != "付加情報") {
            if (name == "工種区分予備") {
                CString copy = text;
                char* state = NULL;
                // Each field gets a repeat number of its own, and the count runs on over further
                // elements of this name: two fields and then one become 0, 1 and 2.
                for (char* item = NextField(state, copy.GetBuffer()); item; item = NextField(state, NULL))
                    pic->AddValue(name, item, m.kouSyuYobi++);
                copy.ReleaseBuffer();
            } else if (name == "撮影情報予備") {
                pic->AddValue(name, text, m.satueiYobi++);
            } else if (name == "施工管理値予備") {
                pic->AddValue(name, text, m.sekouYobi++);
            } else if (name == "写真情報予備") {
                pic->AddValue(name, text, m.photoYobi++);
            } else {
                pic->AddValue(name, text, 0);
            }
        }
        if (name == "参考図1" || name == "参考図2" || name == "参考図3") {
            // In this form one leaf stands for a whole drawing, so the title is made from the file
            // name.
            pic->drawings.push_back(std::make_unique<CXmlDraInfo>());
            CString file = dra2file(text);
            pic->drawings.back()->AddValue("参考図ファイル名", file, 0);
            pic->drawings.back()->AddValue("参考図タイトル", BaseName(file), 0);
        }
        // Directly under the photo section the spare item goes to the photo's first drawing, and
        // is added there only if a drawing has been read before it.
        if (d == 2 && name == "付加情報予備" && !pic->drawings.empty())
            pic->drawings.front()->AddValue("付加情報予備", text, 0);
        if (d > 2 && a2 == "付加情報") {
            // The file name opens a drawing and the leaves after it join the newest one, so the
            // file name has to come first within a drawing.
            if (name == "参考図ファイル名") pic->drawings.push_back(std::make_unique<CXmlDraInfo>());
            if (!pic->drawings.empty()) pic->drawings.back()->AddValue(name, text, 0);
        }
    }
}

namespace {

// The position in this list is the index into routeCounters, so both must keep the same length and
// order.
const char* const kRouteCounted[10] = {"左右岸上下線コード", "対象河川コード", "起点側測点-n",   "起点側測点-m",
                                       "終点側測点-n",       "終点側測点-m",   "起点側距離標-n", "起点側距離標-m",
                                       "終点側距離標-n",     "終点側距離標-m"};

// Gives the repeat number under which a construction value is stored. For standards 8 and 9 a work
// type and its method share a number, as do an address code and its address; for others each name
// counts alone.
int ConRepeat(pe::ImportModel& m, const CString& name)
{
    bool route = m.standard == 8 || m.standard == 9;
    int n = 0;
    if (name == "工種") {
        n = route ? std::max(m.kouSyu, m.kouhou) : m.kouSyu;
        m.kouSyu = n + 1;
    } else if (name == "工法型式") {
        n = m.kouhou;
        // The method joins the latest work type. After two work types without a method, kouSyu is
        // 2 and kouhou 0, so n becomes 1 and number 0 keeps no method.
        if (route && m.kouSyu - m.kouhou > 1) n = m.kouSyu - 1;
        m.kouhou = n + 1;
    } else if (name == "住所コード") {
        n = route ? std::max(m.juusyoCode, m.juusyo) : m.juusyoCode;
        m.juusyoCode = n + 1;
    } else if (name == "住所") {
        n = m.juusyo;
        if (route && m.juusyoCode - m.juusyo > 1) n = m.juusyoCode - 1;
        m.juusyo = n + 1;
    }
    return n;
}

void FacilityLeaf(pe::ImportModel& m, const CString& name, const CString& text)
{
    auto& facilities = m.con.facilities;
    if (m.standard == 7) {
        if (name == "施設識別コード") {
            facilities.push_back(std::make_unique<CXmlInsInfo>());
            facilities.back()->AddValue(name, text, 0);
            m.facilityOpen = 1;
        } else if (name == "施設名称") {
            // A name right after a code belongs to the facility the code opened; without an open
            // one it starts its own. The name or a coordinate closes the facility again.
            if (!m.facilityOpen) facilities.push_back(std::make_unique<CXmlInsInfo>());
            facilities.back()->AddValue(name, text, 0);
            m.facilityOpen = 0;
        } else if (name == "施設基準点緯度" || name == "施設基準点経度") {
            if (facilities.empty()) return;
            facilities.back()->AddValue(name, text, 0);
            m.facilityOpen = 0;
        } else if (name == "建築物識別コード" || name == "建築物名称") {
            if (facilities.empty()) return;
            auto& buildings = facilities.back()->buildings;
            bool fresh = name == "建築物識別コード" || !m.buildingOpen;
            if (fresh) buildings.push_back(std::make_unique<CXmlBldInfo>());
            buildings.back()->AddValue(name, text, 0);
            m.buildingOpen = name == "建築物識別コード";
        } else if (name == "所在地" || name == "建築物基準点緯度" || name == "建築物基準点経度") {
            if (facilities.empty() || facilities.back()->buildings.empty()) return;
            facilities.back()->buildings.back()->AddValue(name, text, 0);
            m.buildingOpen = 0;
        }
    } else if (m.standard == 10) {
        if (name == "施設名称") {
            facilities.push_back(std::make_unique<CXmlInsInfo>());
            facilities.back()->AddValue(name, text, 0);
        } else if (name == "施設コード") {
            // Codes are matched to facilities by position: the second code goes to the second name
            // read, whether codes alternate with names or follow them all. A code beyond the
            // facilities read so far is counted but not stored.
            if (m.facilityPos < (int)facilities.size()) facilities[m.facilityPos]->AddValue(name, text, 0);
            ++m.facilityPos;
        }
    } else {
        m.con.AddValue(name, text, 0);
    }
}

}  // namespace

void IndexLeafProc(const CStringArray& ancestors, const CString& name, const CString& text, const CDWordArray& flags)
{
    pe::ImportModel& m = pe::Import();
    int d = (int)ancestors.GetSize();
    if (d == 1 && name == "予備") {
        m.con.AddValue("予備", text, m.yobi++);
        return;
    }
    if (d <= 1) return;
    CString a1 = ancestors[1], a2 = At(ancestors, 2);
    if (a1 == "基礎情報") {
        m.facilityOpen = m.buildingOpen = m.facilityPos = 0;
        if (name == "メディア総枚数") m.mediaTotal = atoi(text);
    } else if (a1 == "工事情報" || a1 == "工事件名等" || a1 == "発注者情報" || a1 == "請負者情報") {
        // The counters must be cleared before ConRepeat is asked, so that the values after this
        // leaf number from 0.
        if (name == (m.standard == 7 ? "工事番号" : "発注年度")) m.kouSyu = m.kouhou = m.juusyoCode = m.juusyo = 0;
        m.con.AddValue(name, text, ConRepeat(m, name));
    } else if (a1 == "場所情報") {
        if ((m.standard != 8 && m.standard != 9) || d < 3 || a2 != "水系-路線情報") {
            m.con.AddValue(name, text, 0);
            return;
        }
        // flags[2] belongs to ancestors[2], the route element, and is 1 for its first leaf. That
        // separates two routes in succession, which have the same ancestor names.
        if (flags.GetSize() > 2 && flags[2] == 1) {
            for (int& c : m.routeCounters) c = 0;
            m.con.routes.push_back(std::make_unique<CXmlRouInfo>());
        }
        if (m.con.routes.empty()) return;
        int repeat = 0;
        // A counted name that occurs twice in one route gets repeats 0 and 1; names outside the
        // list keep 0.
        for (int i = 0; i < 10; ++i)
            if (name == kRouteCounted[i]) repeat = m.routeCounters[i]++;
        m.con.routes.back()->AddValue(name, text, repeat);
    } else if (a1 == "施設情報") {
        FacilityLeaf(m, name, text);
    }
}
