/*
 * Reads a binary album of the old format and turns each old page into a page of one card.
 * ReadOldAlbum loads the file into memory, Parse walks the bytes once from front to back, and
 * BuildPages makes picture and caption objects from the parsed items. Item records carry no size
 * of their own, so unwanted fields must still be read past in their exact order. One failure flag
 * in Reader serves the whole walk: after a failed read, later reads yield zeros or empty strings
 * and the loops end. BuildPages relies on m_path and on a successful Parse.
 */
#include "OldAlbum.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "AlbumState.h"
#include "DrawTextLayout.h"
#include "PageList.h"
#include "TextLayout.h"

namespace {

// Old coordinates divided by this give inches: 684 becomes 10.
const double kOldDpi = 68.4;
// Groups deeper than this are taken as damage: no album of the old program
// nests its groups anywhere near it.
const int kMaxDepth = 32;
// Old albums were a few megabytes at most.
const ULONGLONG kMaxFileSize = 256ull << 20;

// The order must match OldAlbumVersion, because the enum value is the index plus one: index 2
// gives OLD_V200, which is 3.
const char* const kVersions[] = {"NorvixVer1.00", "NorvixVer1.51", "NorvixVer2.00", "NorvixVer2.01"};

// Reads little-endian values; once the data runs short every further read
// fails, so that the caller can stop with what it has.
struct Reader {
  // A reference, so that nested groups and the page loop all advance the same read position.
  COldAlbumStream& s;
  BOOL ok = TRUE;
  int32_t i32() {
    int32_t v = 0;
    ok = ok && s.ReadExact(&v, 4);
    return ok ? v : 0;
  }
  int16_t i16() {
    int16_t v = 0;
    ok = ok && s.ReadExact(&v, 2);
    return ok ? v : 0;
  }
  // Goes through ReadExact in pieces of up to 64 bytes, so that running short clears ok as any
  // other read does. 142 bytes are taken as 64, 64 and 14.
  void skip(size_t n) {
    unsigned char buf[64];
    while (ok && n) {
      size_t k = std::min(n, sizeof buf);
      ok = s.ReadExact(buf, k);
      n -= k;
    }
  }
  CString str() {
    CString v;
    ok = ok && s.ReadOldString(v);
    return v;
  }
  // Four separate statements fix the order of the reads: left, top, right, bottom.
  RECT rect() {
    RECT r;
    r.left = i32();
    r.top = i32();
    r.right = i32();
    r.bottom = i32();
    return r;
  }
  // A LOGFONT as the old program stored it: five 4-byte values, eight
  // bytes, a 32-byte face name.
  LOGFONT font() {
    LOGFONT lf;
    std::memset(&lf, 0, sizeof lf);
    lf.lfHeight = i32();
    lf.lfWidth = i32();
    lf.lfEscapement = i32();
    lf.lfOrientation = i32();
    lf.lfWeight = i32();
    unsigned char b[8] = {0};
    ok = ok && s.ReadExact(b, 8);
    lf.lfItalic = b[0];
    lf.lfUnderline = b[1];
    lf.lfStrikeOut = b[2];
    lf.lfCharSet = b[3];
    char face[32] = {0};
    ok = ok && s.ReadExact(face, 32);
    // A stored name that fills all 32 bytes has no terminator of its own.
    face[31] = 0;
    std::memcpy(lf.lfFaceName, face, std::min(sizeof face, sizeof lf.lfFaceName));
    lf.lfFaceName[sizeof lf.lfFaceName - 1] = 0;
    return lf;
  }
};

BOOL IsV2(OldAlbumVersion v) { return v == OLD_V200 || v == OLD_V201; }

// The tail of a photo-like item: a quarter turn is kept as its code (not
// applied), any other angle becomes the free angle.
void ReadTail(Reader& r, OldAlbumVersion v, COldAlbumItem& item) {
  // Albums before version 2.00 hold no tail. Reading one there would start the next field 34 bytes
  // too late.
  if (!IsV2(v)) return;
  int angle = r.i16();
  // 900, 1800 and 2700 give a free angle of 0, while 450 stays 450.
  item.freeAngle = (angle == 900 || angle == 1800 || angle == 2700) ? 0 : angle;
  r.skip(32);
}

// The leading fields shared by most photo-like records. The first string is read only to get past
// it, and the inner rectangle is stored before the outer one.
void ReadCommon(Reader& r, COldAlbumItem& item) {
  item.frameColor = (COLORREF)r.i32();
  r.str();
  item.fileName = r.str();
  item.frameShape = r.i16();
  item.frameWeight = r.i16();
  r.skip(2 + 8);
  item.inner = r.rect();
  item.outer = r.rect();
}

// Turns the nested item records into one flat list per page. Item and Children call each other,
// with depth counting the levels from 0 for an item directly on a page.
class Parser {
 public:
  Parser(Reader& r, OldAlbumVersion v) : r(r), v(v) {}

  // Reads one item record and everything it holds into out; FALSE when the
  // data ended inside it (what it held so far is dropped).
  BOOL Item(std::vector<COldAlbumItem>& out, int depth) {
    // Clearing r.ok, and not just returning FALSE, is what stops the loops in Parse. After a
    // refused record the read position no longer means anything.
    if (depth > kMaxDepth) return r.ok = FALSE;
    COldAlbumItem item;
    // The other fields have initializers in the struct, but the font has none, and photo items do
    // not fill it.
    std::memset(&item.font, 0, sizeof item.font);
    item.type = r.i16();
    if (!r.ok) return FALSE;
    std::vector<COldAlbumItem> children;
    switch (item.type) {
      case 2:
      case 3:
        // These two types have a layout of their own, with two strings before the file name and 36
        // skipped bytes after the frame weight, so ReadCommon does not fit them.
        item.frameColor = (COLORREF)r.i32();
        r.str();
        r.str();
        item.fileName = r.str();
        item.frameShape = r.i16();
        item.frameWeight = r.i16();
        r.skip(2 + 4 + 4 + 4 + 14 + 8);
        item.inner = r.rect();
        item.outer = r.rect();
        r.skip(32);
        r.str();
        ReadTail(r, v, item);
        break;
      case 4:
      case 34:
        // A pure group adds no item of its own. Its children are collected apart and appended only
        // when all were read, so a group cut short leaves nothing in out.
        if (!Children(children, depth)) return FALSE;
        out.insert(out.end(), children.begin(), children.end());
        return TRUE;
      case 5:
        ReadCommon(r, item);
        r.str();
        ReadTail(r, v, item);
        // This type is both an item and a group: its children follow its own fields in the data,
        // but go into out ahead of the item itself.
        if (!Children(children, depth)) return FALSE;
        out.insert(out.end(), children.begin(), children.end());
        break;
      case 6:
      case 31:
      case 33:
        item.isText = TRUE;
        // The first rectangle is read past; the second gives the position.
        r.rect();
        item.outer = r.rect();
        item.text = r.str();
        if (IsV2(v)) r.str();
        r.str();
        r.str();
        r.str();
        item.textColor = (COLORREF)r.i32();
        item.backColor = (COLORREF)r.i32();
        // Only the low byte counts: 1 gives TRUE, 0x100 gives FALSE.
        item.background = (r.i32() & 0xFF) != 0;
        item.font = r.font();
        if (IsV2(v)) r.skip(4);
        break;
      case 32:
        ReadCommon(r, item);
        r.skip(32);
        if (v != OLD_V100) r.skip(4);
        r.str();
        ReadTail(r, v, item);
        break;
      case 1:
        item.isMark = TRUE;
        ReadCommon(r, item);
        r.str();
        ReadTail(r, v, item);
        // A mark has one more string, placed after the tail and thus present in every version.
        r.str();
        break;
      default:
        ReadCommon(r, item);
        r.str();
        ReadTail(r, v, item);
        break;
    }
    // One check is enough for all the reads above, since ok stays FALSE once it has been cleared.
    if (!r.ok) return FALSE;
    out.push_back(item);
    return TRUE;
  }

 private:
  BOOL Children(std::vector<COldAlbumItem>& out, int depth) {
    // A damaged count is refused before the loop starts: with 10 bytes left at most 5 items can
    // follow, so a count of 6 fails, as does a negative one.
    int32_t count = r.i32();
    if (!r.ok) return FALSE;
    // Every item takes at least its two type bytes.
    if (count < 0 || (size_t)count > r.s.Left() / 2) return r.ok = FALSE;
    for (int32_t i = 0; i < count; ++i)
      if (!Item(out, depth + 1)) return FALSE;
    return TRUE;
  }

  Reader& r;
  OldAlbumVersion v;
};

// A file name that stays inside the photo folder: no folder separators, no
// drive, no parent; a backslash as the second byte of a double-byte
// character is part of that character.
BOOL IsPlainFileName(const CString& name) {
  if (name.IsEmpty() || name == "." || name == "..") return FALSE;
  // Read as unsigned, because the lead byte tests below need values above 0x7F.
  const unsigned char* s = (const unsigned char*)(const char*)name;
  for (int i = 0; s[i]; ++i) {
    // Lead bytes of Shift_JIS. In the pair 0x95 0x5C the second byte equals a backslash but is
    // stepped over with the first. A lead byte at the very end of the name makes it invalid.
    if ((s[i] >= 0x81 && s[i] <= 0x9F) || (s[i] >= 0xE0 && s[i] <= 0xFC)) {
      if (!s[i + 1]) return FALSE;
      ++i;
      continue;
    }
    if (s[i] == '\\' || s[i] == '/' || s[i] == ':' || s[i] < 0x20) return FALSE;
  }
  return TRUE;
}

double ToInches(LONG v) { return v / kOldDpi; }

CInchRect RectToInches(const RECT& r) {
  return CInchRect(ToInches(r.left), ToInches(r.top), ToInches(r.right), ToInches(r.bottom));
}

}  // namespace

OldAlbumVersion OldAlbumVersionOf(const CString& text) {
  for (int i = 0; i < 4; ++i)
    if (text == kVersions[i]) return (OldAlbumVersion)(i + 1);
  return OLD_NONE;
}

// Delivers all n bytes or none. On a shortage the buffer is zeroed and the position goes to the
// end, so a later read of one byte or more fails too. Comparing n with Left() avoids a sum that
// could overflow.
BOOL COldAlbumStream::ReadExact(void* buffer, size_t n) {
  if (n > Left()) {
    std::memset(buffer, 0, n);
    m_pos = m_size;
    return FALSE;
  }
  std::memcpy(buffer, m_data + m_pos, n);
  m_pos += n;
  return TRUE;
}

BOOL COldAlbumStream::ReadOldString(CString& s) {
  s.Empty();
  unsigned char b = 0;
  if (!ReadExact(&b, 1)) return FALSE;
  size_t len = b;
  // A length byte of 255 announces a 16-bit length: FF 2C 01 means 300 bytes.
  if (b == 255) {
    uint16_t l16 = 0;
    if (!ReadExact(&l16, 2)) return FALSE;
    len = l16;
  }
  if (len == 0) return TRUE;
  if (len > Left()) {
    m_pos = m_size;
    return FALSE;
  }
  // Texts end at their first zero byte.
  const char* p = (const char*)m_data + m_pos;
  size_t n = strnlen(p, len);
  s = CString(p, (int)n);
  // Moves past the whole stored length, not just the n bytes before a zero, or the next field
  // would start inside this text.
  m_pos += len;
  return TRUE;
}

// TRUE means only that the version is known. Data that ends early still gives TRUE, with
// m_truncated set and the complete items kept.
BOOL COldAlbumReader::Parse(const std::vector<unsigned char>& bytes) {
  m_pages.clear();
  m_truncated = FALSE;
  COldAlbumStream stream(bytes.data(), bytes.size());
  Reader r{stream};
  m_version = OldAlbumVersionOf(r.str());
  if (m_version == OLD_NONE) return FALSE;
  BOOL v2 = IsV2(m_version);
  r.str();
  r.skip(4);
  m_editable = r.i32() == 1;
  r.skip(16);
  m_pageCount = r.i32();
  r.skip(8);
  if (v2) r.skip(4);
  r.skip(8 + 64 + 60 + 2 + 8);
  r.str();
  r.skip(2);
  if (v2) {
    r.skip(4);
    r.str();
  }
  // The stored page count is only an upper limit, since the loop also ends at the first failed
  // read. A negative count gives no pages.
  for (int32_t p = 0; r.ok && p < m_pageCount; ++p) {
    r.skip(4);
    int count = r.i16();
    r.skip(4);
    r.str();
    r.str();
    if (v2) {
      r.skip(4);
      r.str();
      r.skip(4);
    }
    if (m_version == OLD_V201) r.str();
    if (!r.ok) break;
    // The page is added once its header has been read in full, so a truncated album can end with a
    // page that holds only some of its items, or none.
    m_pages.emplace_back();
    Parser parser(r, m_version);
    for (int i = 0; i < count && r.ok; ++i) parser.Item(m_pages.back().items, 0);
  }
  // Also set when a group is nested too deeply or has an impossible count, as both clear r.ok.
  m_truncated = !r.ok;
  return TRUE;
}

void COldAlbumReader::BuildPages(CPageListObject& pages) const {
  pages.Children().RemoveAll(TRUE);
  AlbumState& st = GetAlbumState();
  st.paperDirection = 1;
  // Must come after the direction is set and before the paper rectangle is computed from the sizes
  // below.
  st.UpdatePaperSize();
  // An album not marked editable locks editing; an editable one leaves the lock as it was.
  st.editLocked = m_editable ? st.editLocked : TRUE;
  CInchRect paper(0, 0, st.paperWidthCm / 2.54, st.paperHeightCm / 2.54);
  // Texts take their natural size, measured as the program measures them
  // (the caller's measure, the program's, or a font on a memory DC).
  std::unique_ptr<CDCTextMetrics> ownMetrics;
  CTextMetrics* metrics = m_pMetrics;
  if (!metrics && GetAlbumHooks().textMetrics) metrics = GetAlbumHooks().textMetrics();
  if (!metrics) metrics = (ownMetrics = std::make_unique<CDCTextMetrics>()).get();
  char drive[_MAX_DRIVE] = {0}, dir[_MAX_DIR] = {0};
  // The photo folder is found from the album's own path, so m_path must be set by now.
  _splitpath(m_path, drive, dir, nullptr, nullptr);
  for (const COldAlbumPage& op : m_pages) {
    if (!pages.AppendPage(1, 1)) return;
    CCardObject* card = pages.GetCard(pages.GetCount() - 1, 0);
    if (!card) return;
    for (const COldAlbumItem& it : op.items) {
      CComDataObject* obj;
      if (it.isText) {
        auto* t = new CCaptionObject(card->GetCount());
        t->m_pos = RectToInches(it.outer);
        t->m_text = it.text;
        CAPTIONFORMAT& f = t->m_format;
        std::memset(f.faceName, 0, sizeof f.faceName);
        // Copies one byte less than the field holds, so the zero from the memset ends a long name.
        std::strncpy(f.faceName, it.font.lfFaceName, sizeof f.faceName - 1);
        f.italic = it.font.lfItalic;
        f.strikeOut = it.font.lfStrikeOut;
        f.underline = it.font.lfUnderline;
        f.weight = (DWORD)it.font.lfWeight;
        // A LOGFONT height may be negative, so its magnitude is taken: -16 gives 16. Widening
        // first keeps the smallest int from overflowing, and the cap fits the result into a WORD.
        f.size = (WORD)std::min<long long>(0xFFFF, std::llabs((long long)it.font.lfHeight));
        f.textColor = it.textColor;
        f.backColor = it.backColor;
        f.background = it.background ? 1 : 0;
        double w = 0, h = 0;
        // Needs the text and the complete format. Only the left and top of the old rectangle
        // survive; right and bottom come from the measured size.
        CTextLayout().CalcTextSize(*metrics, t->m_text, &w, &h, f);
        t->m_pos.right = t->m_pos.left + w;
        t->m_pos.bottom = t->m_pos.top + h;
        obj = t;
      } else {
        auto* p = new CPictureObject(card->GetCount());
        p->m_pos = RectToInches(it.outer);
        double w = p->m_pos.Width(), h = p->m_pos.Height();
        // An empty outer rectangle would mean dividing by zero, so the trim then keeps its initial
        // values.
        if (w > 0 && h > 0) {
          // Trims are percentages of the outer size: with an outer width of 200 and the inner left
          // edge 20 further in, the left trim is 10.
          p->m_trim.left = ToInches(it.inner.left - it.outer.left) / w * 100;
          p->m_trim.top = ToInches(it.inner.top - it.outer.top) / h * 100;
          p->m_trim.right = ToInches(it.outer.right - it.inner.right) / w * 100;
          p->m_trim.bottom = ToInches(it.outer.bottom - it.inner.bottom) / h * 100;
        }
        // The low bits hold the frame shape and the weight starts at bit 4: shape 1 with weight 3
        // gives 1 + 48 = 49, plus PATTERN for a mark.
        p->m_flags = (it.isMark ? CPictureObject::PATTERN : 0) +
                     (it.frameShape == 1 ? 1 : (it.frameShape == 2 || it.frameShape == 3) ? 2 : 0) +
                     ((DWORD)(it.frameWeight & 0xFFFF) << 4);
        p->m_rotation = it.freeAngle;
        p->m_frameColor = it.frameColor;
        p->m_sourceFile = it.fileName;
        // A name that would leave the photo folder leaves the photo missing.
        if (IsPlainFileName(it.fileName)) p->m_path.Format("%s%sPICTURE\\%s", drive, dir, (LPCSTR)it.fileName);
        obj = p;
      }
      obj->m_bounds = paper;
      obj->MoveIntoCard();
      obj->ClipToCard(2 | 8);  // right and bottom edges
      card->AddObject(obj);
    }
  }
}

int COldAlbumReader::ReadOldAlbum(const char* path, CPageListObject& pages) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
    AfxMessageBox("アルバムを開けませんでした。", MB_OK | MB_ICONERROR);
    return 0;
  }
  ULONGLONG size = file.GetLength();
  std::vector<unsigned char> bytes;
  // A file that is too large or cannot be read in full leaves bytes empty. Parse then finds no
  // version text, and the user gets the second message.
  if (size <= kMaxFileSize) {
    bytes.resize((size_t)size);
    if (size && file.Read(bytes.data(), (UINT)size) != (UINT)size) bytes.clear();
  }
  file.Close();
  m_path = path;
  // Parsing comes before any change to pages, so a rejected file leaves the caller's list as it
  // was.
  if (!Parse(bytes)) {
    AfxMessageBox("旧バージョンのアルバムではありません。", MB_OK | MB_ICONERROR);
    return 0;
  }
  BuildPages(pages);
  return 1;
}
