#include "FindText.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "PageList.h"

namespace {
struct HalfForm {
  unsigned short full;
  const char* half;
};
// Double-byte characters with a half-width form, ordered by code.
const HalfForm kHalfForms[] = {
    {0x8140, "\x20"},
    {0x8141, "\xA4"},
    {0x8142, "\xA1"},
    {0x8143, "\x2C"},
    {0x8144, "\x2E"},
    {0x8145, "\xA5"},
    {0x8146, "\x3A"},
    {0x8147, "\x3B"},
    {0x8148, "\x3F"},
    {0x8149, "\x21"},
    {0x814D, "\x60"},
    {0x814F, "\x5E"},
    {0x8151, "\x5F"},
    {0x815B, "\xB0"},
    {0x815E, "\x2F"},
    {0x815F, "\x5C"},
    {0x8160, "\x7E"},
    {0x8162, "\x7C"},
    {0x8165, "\x60"},
    {0x8166, "\x27"},
    {0x8168, "\x22"},
    {0x8169, "\x28"},
    {0x816A, "\x29"},
    {0x816D, "\x5B"},
    {0x816E, "\x5D"},
    {0x816F, "\x7B"},
    {0x8170, "\x7D"},
    {0x8175, "\xA2"},
    {0x8176, "\xA3"},
    {0x817B, "\x2B"},
    {0x817C, "\x2D"},
    {0x8181, "\x3D"},
    {0x8183, "\x3C"},
    {0x8184, "\x3E"},
    {0x818F, "\x5C"},
    {0x8190, "\x24"},
    {0x8193, "\x25"},
    {0x8194, "\x23"},
    {0x8195, "\x26"},
    {0x8196, "\x2A"},
    {0x8197, "\x40"},
    {0x824F, "\x30"},
    {0x8250, "\x31"},
    {0x8251, "\x32"},
    {0x8252, "\x33"},
    {0x8253, "\x34"},
    {0x8254, "\x35"},
    {0x8255, "\x36"},
    {0x8256, "\x37"},
    {0x8257, "\x38"},
    {0x8258, "\x39"},
    {0x8260, "\x41"},
    {0x8261, "\x42"},
    {0x8262, "\x43"},
    {0x8263, "\x44"},
    {0x8264, "\x45"},
    {0x8265, "\x46"},
    {0x8266, "\x47"},
    {0x8267, "\x48"},
    {0x8268, "\x49"},
    {0x8269, "\x4A"},
    {0x826A, "\x4B"},
    {0x826B, "\x4C"},
    {0x826C, "\x4D"},
    {0x826D, "\x4E"},
    {0x826E, "\x4F"},
    {0x826F, "\x50"},
    {0x8270, "\x51"},
    {0x8271, "\x52"},
    {0x8272, "\x53"},
    {0x8273, "\x54"},
    {0x8274, "\x55"},
    {0x8275, "\x56"},
    {0x8276, "\x57"},
    {0x8277, "\x58"},
    {0x8278, "\x59"},
    {0x8279, "\x5A"},
    {0x8281, "\x61"},
    {0x8282, "\x62"},
    {0x8283, "\x63"},
    {0x8284, "\x64"},
    {0x8285, "\x65"},
    {0x8286, "\x66"},
    {0x8287, "\x67"},
    {0x8288, "\x68"},
    {0x8289, "\x69"},
    {0x828A, "\x6A"},
    {0x828B, "\x6B"},
    {0x828C, "\x6C"},
    {0x828D, "\x6D"},
    {0x828E, "\x6E"},
    {0x828F, "\x6F"},
    {0x8290, "\x70"},
    {0x8291, "\x71"},
    {0x8292, "\x72"},
    {0x8293, "\x73"},
    {0x8294, "\x74"},
    {0x8295, "\x75"},
    {0x8296, "\x76"},
    {0x8297, "\x77"},
    {0x8298, "\x78"},
    {0x8299, "\x79"},
    {0x829A, "\x7A"},
    {0x829F, "\xA7"},
    {0x82A0, "\xB1"},
    {0x82A1, "\xA8"},
    {0x82A2, "\xB2"},
    {0x82A3, "\xA9"},
    {0x82A4, "\xB3"},
    {0x82A5, "\xAA"},
    {0x82A6, "\xB4"},
    {0x82A7, "\xAB"},
    {0x82A8, "\xB5"},
    {0x82A9, "\xB6"},
    {0x82AA, "\xB6\xDE"},
    {0x82AB, "\xB7"},
    {0x82AC, "\xB7\xDE"},
    {0x82AD, "\xB8"},
    {0x82AE, "\xB8\xDE"},
    {0x82AF, "\xB9"},
    {0x82B0, "\xB9\xDE"},
    {0x82B1, "\xBA"},
    {0x82B2, "\xBA\xDE"},
    {0x82B3, "\xBB"},
    {0x82B4, "\xBB\xDE"},
    {0x82B5, "\xBC"},
    {0x82B6, "\xBC\xDE"},
    {0x82B7, "\xBD"},
    {0x82B8, "\xBD\xDE"},
    {0x82B9, "\xBE"},
    {0x82BA, "\xBE\xDE"},
    {0x82BB, "\xBF"},
    {0x82BC, "\xBF\xDE"},
    {0x82BD, "\xC0"},
    {0x82BE, "\xC0\xDE"},
    {0x82BF, "\xC1"},
    {0x82C0, "\xC1\xDE"},
    {0x82C1, "\xAF"},
    {0x82C2, "\xC2"},
    {0x82C3, "\xC2\xDE"},
    {0x82C4, "\xC3"},
    {0x82C5, "\xC3\xDE"},
    {0x82C6, "\xC4"},
    {0x82C7, "\xC4\xDE"},
    {0x82C8, "\xC5"},
    {0x82C9, "\xC6"},
    {0x82CA, "\xC7"},
    {0x82CB, "\xC8"},
    {0x82CC, "\xC9"},
    {0x82CD, "\xCA"},
    {0x82CE, "\xCA\xDE"},
    {0x82CF, "\xCA\xDF"},
    {0x82D0, "\xCB"},
    {0x82D1, "\xCB\xDE"},
    {0x82D2, "\xCB\xDF"},
    {0x82D3, "\xCC"},
    {0x82D4, "\xCC\xDE"},
    {0x82D5, "\xCC\xDF"},
    {0x82D6, "\xCD"},
    {0x82D7, "\xCD\xDE"},
    {0x82D8, "\xCD\xDF"},
    {0x82D9, "\xCE"},
    {0x82DA, "\xCE\xDE"},
    {0x82DB, "\xCE\xDF"},
    {0x82DC, "\xCF"},
    {0x82DD, "\xD0"},
    {0x82DE, "\xD1"},
    {0x82DF, "\xD2"},
    {0x82E0, "\xD3"},
    {0x82E1, "\xAC"},
    {0x82E2, "\xD4"},
    {0x82E3, "\xAD"},
    {0x82E4, "\xD5"},
    {0x82E5, "\xAE"},
    {0x82E6, "\xD6"},
    {0x82E7, "\xD7"},
    {0x82E8, "\xD8"},
    {0x82E9, "\xD9"},
    {0x82EA, "\xDA"},
    {0x82EB, "\xDB"},
    {0x82ED, "\xDC"},
    {0x82F0, "\xA6"},
    {0x82F1, "\xDD"},
    {0x8340, "\xA7"},
    {0x8341, "\xB1"},
    {0x8342, "\xA8"},
    {0x8343, "\xB2"},
    {0x8344, "\xA9"},
    {0x8345, "\xB3"},
    {0x8346, "\xAA"},
    {0x8347, "\xB4"},
    {0x8348, "\xAB"},
    {0x8349, "\xB5"},
    {0x834A, "\xB6"},
    {0x834B, "\xB6\xDE"},
    {0x834C, "\xB7"},
    {0x834D, "\xB7\xDE"},
    {0x834E, "\xB8"},
    {0x834F, "\xB8\xDE"},
    {0x8350, "\xB9"},
    {0x8351, "\xB9\xDE"},
    {0x8352, "\xBA"},
    {0x8353, "\xBA\xDE"},
    {0x8354, "\xBB"},
    {0x8355, "\xBB\xDE"},
    {0x8356, "\xBC"},
    {0x8357, "\xBC\xDE"},
    {0x8358, "\xBD"},
    {0x8359, "\xBD\xDE"},
    {0x835A, "\xBE"},
    {0x835B, "\xBE\xDE"},
    {0x835C, "\xBF"},
    {0x835D, "\xBF\xDE"},
    {0x835E, "\xC0"},
    {0x835F, "\xC0\xDE"},
    {0x8360, "\xC1"},
    {0x8361, "\xC1\xDE"},
    {0x8362, "\xAF"},
    {0x8363, "\xC2"},
    {0x8364, "\xC2\xDE"},
    {0x8365, "\xC3"},
    {0x8366, "\xC3\xDE"},
    {0x8367, "\xC4"},
    {0x8368, "\xC4\xDE"},
    {0x8369, "\xC5"},
    {0x836A, "\xC6"},
    {0x836B, "\xC7"},
    {0x836C, "\xC8"},
    {0x836D, "\xC9"},
    {0x836E, "\xCA"},
    {0x836F, "\xCA\xDE"},
    {0x8370, "\xCA\xDF"},
    {0x8371, "\xCB"},
    {0x8372, "\xCB\xDE"},
    {0x8373, "\xCB\xDF"},
    {0x8374, "\xCC"},
    {0x8375, "\xCC\xDE"},
    {0x8376, "\xCC\xDF"},
    {0x8377, "\xCD"},
    {0x8378, "\xCD\xDE"},
    {0x8379, "\xCD\xDF"},
    {0x837A, "\xCE"},
    {0x837B, "\xCE\xDE"},
    {0x837C, "\xCE\xDF"},
    {0x837D, "\xCF"},
    {0x837E, "\xD0"},
    {0x8380, "\xD1"},
    {0x8381, "\xD2"},
    {0x8382, "\xD3"},
    {0x8383, "\xAC"},
    {0x8384, "\xD4"},
    {0x8385, "\xAD"},
    {0x8386, "\xD5"},
    {0x8387, "\xAE"},
    {0x8388, "\xD6"},
    {0x8389, "\xD7"},
    {0x838A, "\xD8"},
    {0x838B, "\xD9"},
    {0x838C, "\xDA"},
    {0x838D, "\xDB"},
    {0x838F, "\xDC"},
    {0x8392, "\xA6"},
    {0x8393, "\xDD"},
    {0x8394, "\xB3\xDE"},
    {0xEEFB, "\x27"},
    {0xEEFC, "\x22"},
};

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// A match only where a character begins, never in the middle of a
// double-byte character (whose second byte may look like ASCII).
bool Contains(const char* text, const char* key) {
  size_t n = strlen(key);
  for (const char* p = text; *p;) {
    if (strncmp(p, key, n) == 0) return true;
    p += (IsLeadByte((unsigned char)*p) && p[1]) ? 2 : 1;
  }
  return n == 0;
}
}  // namespace

void ToHalfWidth(const char* src, char* out) {
  const unsigned char* s = (const unsigned char*)src;
  while (*s) {
    if (IsLeadByte(s[0]) && s[1]) {
      unsigned short code = (unsigned short)(s[0] << 8 | s[1]);
      const HalfForm* end = kHalfForms + std::size(kHalfForms);
      const HalfForm* f =
          std::lower_bound(kHalfForms, end, code, [](const HalfForm& h, unsigned short c) { return h.full < c; });
      if (f != end && f->full == code) {
        size_t n = strlen(f->half);
        memcpy(out, f->half, n);
        out += n;
      } else {
        *out++ = (char)s[0];
        *out++ = (char)s[1];
      }
      s += 2;
    } else {
      *out++ = (char)*s++;
    }
  }
  *out = 0;
}

CString ToHalfWidth(const char* src) {
  CString r;
  char* buf = r.GetBuffer((int)strlen(src) + 1);
  ToHalfWidth(src, buf);
  r.ReleaseBuffer();
  return r;
}

std::vector<FindHit> FindTexts(const CPageListObject& pages, const char* search, BOOL bExact, int first, int last) {
  std::vector<FindHit> hits;
  CString key = ToHalfWidth(search);
  first = std::max(first, 1);
  last = std::min(last, pages.GetCount());
  for (int i = first - 1; i < last; ++i) {
    CPageObject* page = pages.GetPage(i);
    for (int k = 0; page && k < page->GetCount(); ++k) {
      CCardObject* c = page->GetCard(k);
      for (int n = 0; c && n < c->GetCount(); ++n) {
        CComDataObject* o = c->GetObject(n);
        if (!o || o->GetType() != OBJ_TEXT) continue;
        const CString& text = ((CCaptionObject*)o)->m_text;
        CString half = ToHalfWidth(text);
        bool hit = bExact ? half == key : Contains(half, key);
        if (hit) hits.push_back({i + 1, text});
      }
    }
  }
  return hits;
}
