// Content objects of a card: texts, ruled lines and photos; their fields,
// payloads, comparison and descriptions.
#include <cstring>

#include "AlbumIO.h"
#include "AlbumObjects.h"
#include "ApiCursors.h"
#include "PhotoLock.h"
#include "AlbumState.h"

namespace {
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
}  // namespace

BOOL IsBlankString(const CString& text) {
  CString t = text;
  t.TrimLeft();
  t.TrimRight();
  return t.IsEmpty();
}

// ---------------------------------------------------------------------------
// CComDataObject

CInchRect CComDataObject::GetRect(const CInchRect* pSource) const { return pSource ? *pSource : m_pos; }

BOOL CComDataObject::IsPattern() const {
  return m_type == OBJ_PHOTO && (((const CPictureObject*)this)->m_flags & CPictureObject::PATTERN);
}

BOOL CComDataObject::IsPhoto() const {
  return m_type == OBJ_PHOTO && !(((const CPictureObject*)this)->m_flags & CPictureObject::PATTERN);
}

BOOL CComDataObject::IsSameBase(const CComDataObject& o) const { return m_pos == o.m_pos && m_group == o.m_group; }

void CComDataObject::CopyBase(CComDataObject* to) const {
  to->m_number = m_number;
  to->m_type = m_type;
  to->m_selected = m_selected;
  to->m_bounds = m_bounds;
  to->m_description = m_description;
  to->m_pos = m_pos;
  to->m_group = m_group;
}

BOOL CComDataObject::WriteHeader(CFile* pFile) const {
  OBJECTHEADER h;
  memcpy(h.tag, "OBJ1", 4);
  h.type = m_type;
  h.group = m_group;
  h.left = m_pos.left;
  h.top = m_pos.top;
  h.right = m_pos.right;
  h.bottom = m_pos.bottom;
  return FileWrite(pFile, h);
}

// ---------------------------------------------------------------------------
// CCaptionObject

void InitCaptionFormat(CAPTIONFORMAT* f, int size) {
  BYTE reserved[2];
  memcpy(reserved, f->reserved, 2);
  memset(f, 0, sizeof(*f));
  memcpy(f->reserved, reserved, 2);
  strncpy(f->faceName, "ＭＳ Ｐゴシック", sizeof(f->faceName) - 1);
  f->horizontal = 1;
  f->wordWrap = 1;
  f->size = (WORD)size;
  f->shadowDistance = 7;
  f->outlineWidth = 3;
  f->weight = 400;
  f->shadowAngle = -45;
  f->textColor = 0x000000;
  f->shadowColor = 0x808080;
  f->outlineColor = 0x808080;
  f->backColor = 0xFFFFFF;
}

CCaptionObject::CCaptionObject(int number, int size) {
  m_number = number;
  m_type = OBJ_TEXT;
  memset(&m_format, 0, sizeof(m_format));
  InitCaptionFormat(&m_format, size);
}

CComDataObject* CCaptionObject::Clone() const {
  CCaptionObject* c = new CCaptionObject(m_number);
  CopyBase(c);
  c->m_text = m_text;
  c->m_format = m_format;
  c->m_photoKey = m_photoKey;
  c->m_itemName = m_itemName;
  c->m_linkNo = m_linkNo;
  c->m_showValue = m_showValue;
  c->m_border = m_border;
  c->m_gap = m_gap;
  return c;
}

BOOL CCaptionObject::Save(CFile* f) {
  return WriteHeader(f) && FileWriteString(f, m_text) && FileWrite(f, m_format) && FileWriteString(f, m_photoKey) &&
         FileWriteString(f, m_itemName) && FileWrite(f, (int32_t)m_linkNo) && FileWrite(f, (int32_t)m_showValue) &&
         FileWrite(f, (int32_t)m_border) && FileWrite(f, (int32_t)m_gap);
}

BOOL CCaptionObject::LoadPayload(CFile* f) {
  int32_t link, show, border, gap;
  if (!FileReadString(f, m_text) || !FileRead(f, m_format) || !FileReadString(f, m_photoKey) ||
      !FileReadString(f, m_itemName) || !FileRead(f, link) || !FileRead(f, show) || !FileRead(f, border) ||
      !FileRead(f, gap))
    return FALSE;
  if (border != 0 && border != 1) return FALSE;
  if (gap < 0 || gap > 2) return FALSE;
  m_format.faceName[31] = 0;
  m_linkNo = link;
  m_showValue = show;
  m_border = border;
  m_gap = gap;
  return TRUE;
}

BOOL CCaptionObject::Load(CFile* f) {
  OBJECTHEADER h;
  if (!ReadObjectHeader(f, h)) return FALSE;
  m_pos.SetRect(h.left, h.top, h.right, h.bottom);
  m_group = h.group;
  return LoadPayload(f);
}

void CCaptionObject::UpdateDescription() {
  CString d;
  if (IsBound()) {
    d = m_itemName;
    if (m_showValue != 0) d += "：" + m_text;
  } else {
    int n = m_text.GetLength();
    if (n > 256) {
      // Walk the characters so that a double-byte character is never split.
      const unsigned char* p = (const unsigned char*)(LPCSTR)m_text;
      int i = 0;
      while (i < 256) {
        int step = IsLeadByte(p[i]) ? 2 : 1;
        if (i + step > 256) break;
        i += step;
      }
      n = i;
    }
    d = m_text.Left(n);
  }
  d.TrimLeft();
  d.TrimRight();
  m_description = d;
}

BOOL CCaptionObject::IsSameAs(const CCaptionObject& o) const {
  return IsSameBase(o) && m_text == o.m_text && memcmp(&m_format, &o.m_format, sizeof(m_format)) == 0 &&
         m_photoKey == o.m_photoKey && m_itemName == o.m_itemName && m_linkNo == o.m_linkNo &&
         m_showValue == o.m_showValue && m_border == o.m_border && m_gap == o.m_gap;
}

// ---------------------------------------------------------------------------
// CDrawObject

CDrawObject::CDrawObject(int number) {
  m_number = number;
  m_type = OBJ_LINE;
}

CComDataObject* CDrawObject::Clone() const {
  CDrawObject* c = new CDrawObject(m_number);
  CopyBase(c);
  c->m_style = m_style;
  c->m_columns = m_columns;
  c->m_rows = m_rows;
  c->m_lineWidth = m_lineWidth;
  c->m_reserved = m_reserved;
  c->m_color = m_color;
  return c;
}

BOOL CDrawObject::Save(CFile* f) {
  return WriteHeader(f) && FileWrite(f, m_style) && FileWrite(f, m_columns) && FileWrite(f, m_rows) &&
         FileWrite(f, m_lineWidth) && FileWrite(f, m_reserved) && FileWrite(f, (DWORD)m_color);
}

BOOL CDrawObject::LoadPayload(CFile* f) {
  DWORD color;
  if (!FileRead(f, m_style) || !FileRead(f, m_columns) || !FileRead(f, m_rows) || !FileRead(f, m_lineWidth) ||
      !FileRead(f, m_reserved) || !FileRead(f, color))
    return FALSE;
  m_color = color;
  return TRUE;
}

BOOL CDrawObject::Load(CFile* f) {
  OBJECTHEADER h;
  if (!ReadObjectHeader(f, h)) return FALSE;
  m_pos.SetRect(h.left, h.top, h.right, h.bottom);
  m_group = h.group;
  return LoadPayload(f);
}

BOOL CDrawObject::IsSameAs(const CDrawObject& o) const {
  return IsSameBase(o) && m_style == o.m_style && m_columns == o.m_columns && m_rows == o.m_rows &&
         m_lineWidth == o.m_lineWidth && m_reserved == o.m_reserved && m_color == o.m_color;
}

// ---------------------------------------------------------------------------
// CPictureObject

CPictureObject::CPictureObject(int number) { Initialize(number, TRUE); }

CPictureObject::~CPictureObject() { FreeImage(); }

void CPictureObject::Initialize(int number, BOOL bResetLink) {
  m_type = OBJ_PHOTO;
  m_number = number;
  m_flags = 0;
  m_frameColor = 0;
  m_photoKey.Empty();
  m_sourceFile.Empty();
  m_path.Empty();
  if (bResetLink) m_linkNo = -1;
  m_rotation = 0;
  m_imageWidth = m_imageHeight = 0;
  m_drawingKey.Empty();
  m_drawingTitle.Empty();
  m_drawingIndex = -1;
  m_driveType = 3;
  FreeImage();
}

CComDataObject* CPictureObject::Clone() const {
  CPictureObject* c = new CPictureObject(m_number);
  CopyBase(c);
  c->m_trim = m_trim;
  c->m_flags = m_flags;
  c->m_frameColor = m_frameColor;
  c->m_photoKey = m_photoKey;
  c->m_sourceFile = m_sourceFile;
  c->m_path = m_path;
  c->m_linkNo = m_linkNo;
  c->m_rotation = m_rotation;
  c->m_imageWidth = m_imageWidth;
  c->m_imageHeight = m_imageHeight;
  c->m_drawingKey = m_drawingKey;
  c->m_drawingIndex = m_drawingIndex;
  c->m_drawingTitle = m_drawingTitle;
  c->m_driveType = m_driveType;
  return c;  // a clone never shares the held image
}

void CPictureObject::FreeImage() {
  if (m_image) GlobalFree(m_image);
  m_image = nullptr;
}

void CPictureObject::SetImage(HGLOBAL h) {
  if (h == m_image) return;
  FreeImage();
  m_image = h;
}

HGLOBAL CPictureObject::DetachImage() {
  HGLOBAL h = m_image;
  m_image = nullptr;
  return h;
}

CInchRect CPictureObject::GetRect(const CInchRect* pSource) const {
  CInchRect r = pSource ? *pSource : m_pos;
  CInchRect t = m_trim.GetTrimmedRect(r);
  return CInchRect(r.left + t.left, r.top + t.top, r.left + t.left + t.Width(), r.top + t.top + t.Height());
}

BOOL CPictureObject::Save(CFile* f) {
  return WriteHeader(f) && FileWrite(f, m_trim.left) && FileWrite(f, m_trim.top) && FileWrite(f, m_trim.right) &&
         FileWrite(f, m_trim.bottom) && FileWrite(f, m_flags) && FileWrite(f, (DWORD)m_frameColor) &&
         FileWriteString(f, m_photoKey) && FileWriteString(f, m_sourceFile) && FileWriteString(f, m_path) &&
         FileWrite(f, (int32_t)m_linkNo) && FileWrite(f, (int32_t)m_rotation) && FileWrite(f, (int32_t)m_imageWidth) &&
         FileWrite(f, (int32_t)m_imageHeight) && FileWriteString(f, m_drawingKey) &&
         FileWrite(f, (int32_t)m_drawingIndex) && FileWriteString(f, m_drawingTitle) &&
         FileWrite(f, (int32_t)m_driveType);
}

BOOL CPictureObject::LoadPayload(CFile* f) {
  DWORD color;
  int32_t link, rot, w, h, di, drive;
  if (!FileRead(f, m_trim.left) || !FileRead(f, m_trim.top) || !FileRead(f, m_trim.right) ||
      !FileRead(f, m_trim.bottom) || !FileRead(f, m_flags) || !FileRead(f, color) || !FileReadString(f, m_photoKey) ||
      !FileReadString(f, m_sourceFile) || !FileReadString(f, m_path) || !FileRead(f, link) || !FileRead(f, rot) ||
      !FileRead(f, w) || !FileRead(f, h) || !FileReadString(f, m_drawingKey) || !FileRead(f, di) ||
      !FileReadString(f, m_drawingTitle) || !FileRead(f, drive))
    return FALSE;
  if (!AlbumLengthsValid({m_trim.left, m_trim.top, m_trim.right, m_trim.bottom})) return FALSE;
  m_frameColor = color;
  m_linkNo = link;
  m_rotation = rot;
  m_imageWidth = w;
  m_imageHeight = h;
  m_drawingIndex = di;
  m_driveType = drive;
  return TRUE;
}

BOOL CPictureObject::Load(CFile* f) {
  OBJECTHEADER h;
  if (!ReadObjectHeader(f, h)) return FALSE;
  m_pos.SetRect(h.left, h.top, h.right, h.bottom);
  m_group = h.group;
  return LoadPayload(f);
}

BOOL CPictureObject::IsSameAs(const CPictureObject& o) const {
  return IsSameBase(o) && m_trim == o.m_trim && m_flags == o.m_flags && m_frameColor == o.m_frameColor &&
         m_photoKey == o.m_photoKey && m_sourceFile == o.m_sourceFile && m_path == o.m_path &&
         m_linkNo == o.m_linkNo && m_rotation == o.m_rotation && m_imageWidth == o.m_imageWidth &&
         m_imageHeight == o.m_imageHeight && m_drawingKey == o.m_drawingKey && m_drawingIndex == o.m_drawingIndex &&
         m_drawingTitle == o.m_drawingTitle && m_driveType == o.m_driveType;
}

void CPictureObject::SetDrawingTitle(const char* name) {
  if (!name || !*name) {
    m_drawingTitle.Empty();
  } else if (m_drawingIndex < 0) {
    m_drawingTitle.Format("参考図:%s", name);
  } else {
    m_drawingTitle.Format("参考図%d:%s", m_drawingIndex + 1, name);
  }
  m_description.Empty();
}

void CPictureObject::UpdateDescription() {
  if (!m_drawingKey.IsEmpty()) {
    m_description = m_drawingTitle;
  } else if (m_path.IsEmpty()) {
    m_description = "テンプレート";
  } else if (m_flags & PATTERN) {
    m_description = "パターン";
  } else {
    AlbumHooks& hooks = GetAlbumHooks();
    CString text;
    if (hooks.describePhoto ? hooks.describePhoto(this, text) : ReadPhotoDescription(m_photoKey, m_sourceFile, text)) {
      m_description = text;
    } else {
      // The database could not be read: the file name, the data kept.
      m_description = m_sourceFile;
    }
  }
}

CString FormatPhotoDescription(const CString& title, const CString& sourceFile, const CString& boxPath) {
  CString t = title;
  t.TrimLeft();
  t.TrimRight();
  CString d = t.IsEmpty() ? sourceFile : "写真タイトル：" + title + "\n";
  // The box path, one level a line, each indented one unit deeper.
  int level = 0;
  const char* p = boxPath;
  int len = boxPath.GetLength();
  for (int start = 0; start < len;) {
    int end = start;
    while (end < len && p[end] != '\\') end += IsLeadByte((unsigned char)p[end]) && end + 1 < len ? 2 : 1;
    CString name(p + start, end - start);
    if (!name.IsEmpty()) {
      d += "\n";
      for (int i = 0; i < level; ++i) d += i == level - 1 ? "└ " : "    ";
      d += name;
      ++level;
    }
    start = end + 1;
  }
  return d;
}

BOOL ReadPhotoDescription(const CString& key, const CString& sourceFile, CString& out) {
  if (key.IsEmpty() || key == "0" || !OpenPicSyncByGuid(key)) return FALSE;
  char title[1024] = {0}, tree[4096] = {0};
  BOOL ok = GetValueTitle(title, sizeof title) == 1;
  if (ok && GetCabTreePic(tree, sizeof tree) != 1) tree[0] = 0;
  ClosePicSync();
  if (!ok) return FALSE;
  out = FormatPhotoDescription(title, sourceFile, tree);
  return TRUE;
}
