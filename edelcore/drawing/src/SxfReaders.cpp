// Reading the title block and the layers of SXF drawings through the
// drawing reading library.
#include "SxfInfo.h"

#include <SxfAP202.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A text of the drawing and where it stands.
struct SxfText {
    // Holds at most 255 bytes and a terminator; longer texts are cut by CopyCut.
    char text[256];
    double x, y, height, width;
};

// The longest prefix of at most max bytes that ends on a character boundary.
size_t Cp932Prefix(const char* s, size_t max)
{
    size_t i = 0;
    while (s[i] && i < max) {
        unsigned char c = (unsigned char)s[i];
        bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        // A lead byte right before the terminator counts as one byte, so the walk cannot step over
        // the end of the string.
        size_t n = lead && s[i + 1] ? 2 : 1;
        if (i + n > max) break;
        i += n;
    }
    return i;
}

void CopyCut(char* dst, size_t size, const char* src)
{
    // size must be at least 1, as one byte is kept back for the terminator. The cut falls between
    // characters, so dst may end up one byte shorter than it could be.
    size_t n = Cp932Prefix(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = 0;
}

// Copies a library feature into a record of our own, which stays valid after the feature is
// deleted. Without withY, y and height stay 0, so such a record must not be given to RightOf.
SxfText FromFeature(const SXFTextFeature& f, bool withY)
{
    SxfText t;
    memset(&t, 0, sizeof t);
    char s[sizeof f.str + 1];
    memcpy(s, f.str, sizeof f.str);
    s[sizeof f.str] = 0;  // the library terminates it; a stand-in might not
    CopyCut(t.text, sizeof t.text, s);
    t.x = f.text_x;
    t.width = f.width;
    if (withY) {
        t.y = f.text_y;
        t.height = f.height;
    }
    return t;
}

// Takes one message from the library after a failed open or close and discards it; callers learn
// of the failure from the return value alone.
void DropMessage()
{
    char msg[260], detail[260];
    int number = 0;
    SXFPopMsg_AP202(msg, &number, detail);
}

bool Open(const char* path)
{
    // The path as the library takes it: at most 259 bytes.
    char buf[260];
    snprintf(buf, sizeof buf, "%s", path ? path : "");
    char h[4][260];
    // No handle comes back to the callers: the open drawing is state inside the library, which is
    // why Close takes no argument. Each successful Open therefore needs a close on every way out,
    // exceptions included.
    if (SXFopen_AP202(buf, 0, 0.1, 0.1, 0.0, 2, 2, h[0], h[1], h[2], h[3]) < 0) {
        DropMessage();
        return false;
    }
    return true;
}

bool Close()
{
    if (SXFclose_AP202() < 0) {
        DropMessage();
        return false;
    }
    return true;
}

// Reads the texts of every assembly: subfigures first, then the sheets, and
// hands each text feature to classify.
template <class Classify>
void ReadTexts(Classify classify)
{
    // A reader that never sets its end flags must not keep us here.
    const int kMaxMisses = 1000;
    // Misses are counted over a whole pass and not reset by a success. For subfigures the 1001st
    // failure ends the pass.
    for (int pass = 0; pass < 2; ++pass) {
        int type = pass == 0 ? 2 : 1;
        int end = 0, misses = 0;
        while (!end) {
            void* assembly = nullptr;
            if (SXFread_assembly_name_AP202(type, &assembly, &end) < 0) {
                // Sheets: a failure ends the pass; subfigures: ask again.
                if (type == 1 || ++misses > kMaxMisses) break;
                continue;
            }
            SXFdelete_assembly_AP202(type, &assembly);
            // The end flag is tested after the body, so an assembly that arrives together with the
            // flag still has its features read.
            int fend = 0, fmisses = 0;
            while (!fend) {
                char typeName[64] = "";
                void* feature = nullptr;
                if (SXFread_next_feature_AP202(typeName, &feature, &fend) < 0 || !feature) {
                    // Gives up on this assembly only; the outer loop goes on to the next one.
                    if (++fmisses > kMaxMisses) break;
                    continue;
                }
                typeName[sizeof typeName - 1] = 0;
                if (strcmp(typeName, "TEXT") == 0) {
                    // The feature is deleted right after this call, so classify must copy what it
                    // wants to keep.
                    classify(*static_cast<const SXFTextFeature*>(feature));
                    SXFdelete_feature_AP202(typeName, &feature);
                }
            }
        }
    }
}

// For a label at x 10, width 20, y 50, height 5, a text must start at x 30 or beyond and overlap
// [45, 50]. One with y 45 and height 5 covers [40, 45] and still counts. The distance to the right
// has no limit.
bool RightOf(const SxfText& label, const SxfText& c)
{
    if (c.x < label.x + label.width) return false;
    // Closed ranges [y - height, y]; touching counts.
    return c.y - c.height <= label.y && label.y - label.height <= c.y;
}

bool EndsWith(const char* s, const char* tail)
{
    size_t n = strlen(s), m = strlen(tail);
    return n >= m && memcmp(s + n - m, tail, m) == 0;
}

}  // namespace

int Get_SxfInfo(const char* path, SXF_INFO& info)
{
    // Cleared before the open, so a failed call leaves empty fields and not old ones.
    memset(&info, 0, sizeof info);
    try {
        if (!Open(path)) return 0;
        SxfText name, company;
        memset(&name, 0, sizeof name);
        memset(&company, 0, sizeof company);
        std::vector<SxfText> candidates;
        // A value may be read before its label, so texts are only sorted here and compared with
        // the label positions once all are known. The other two captions are dropped so that they
        // cannot be taken for values.
        ReadTexts([&](const SXFTextFeature& f) {
            SxfText t = FromFeature(f, true);
            if (strcmp(t.text, "図面名") == 0)
                name = t;
            else if (strcmp(t.text, "尺度") == 0 || strcmp(t.text, "図面番号") == 0)
                return;
            else if (strcmp(t.text, "会社名") == 0)
                company = t;
            else
                candidates.push_back(t);
        });
        int count = 0;
        for (const SxfText& c : candidates) {
            // The drawing name is tried first, so a text beside both labels goes there. With
            // several matches the last one read stays in the field, while count includes them all.
            if (RightOf(name, c)) {
                CopyCut(info.DrawName, sizeof info.DrawName, c.text);
                ++count;
            } else if (RightOf(company, c)) {
                CopyCut(info.CompanyName, sizeof info.CompanyName, c.text);
                ++count;
            }
        }
        Close();
        return count;
    } catch (...) {
        // Reached for instance when the vector cannot grow; without this the library would keep
        // the drawing open.
        SXFclose_AP202();
        return 0;
    }
}

// name needs room for 256 bytes and is left untouched when nothing matches. The result is the
// number of matching texts, and the last of them is the one kept.
int Get_SxfDrawName(const char* path, char* name)
{
    if (!name) return 0;
    try {
        if (!Open(path)) return 0;
        SxfText label;
        memset(&label, 0, sizeof label);
        std::vector<SxfText> candidates;
        ReadTexts([&](const SXFTextFeature& f) {
            SxfText t = FromFeature(f, false);
            bool isLabel = strcmp(t.text, "図面名") == 0;
            if (isLabel)
                label = t;
            else if (strstr(t.text, "図"))
                candidates.push_back(t);
        });
        int count = 0;
        for (const SxfText& c : candidates) {
            // Only the horizontal position is compared, and strictly: a text starting exactly at
            // the label's right edge does not count, unlike in RightOf.
            if (c.x > label.x + label.width && strlen(c.text) >= 2 && EndsWith(c.text, "図")) {
                CopyCut(name, 256, c.text);
                ++count;
            }
        }
        Close();
        return count;
    } catch (...) {
        SXFclose_AP202();
        return 0;
    }
}

int Get_SxfLayer(const char* path, CStringList& layers)
{
    try {
        if (!Open(path)) return 0;
        // Emptied only after a successful open, so a failed one leaves the caller's list as it
        // was.
        layers.RemoveAll();
        SXFLayerRecord rec;
        memset(&rec, 0, sizeof rec);
        rec.lflag = -1;
        int end = 0;
        while (!end) {
            // A positive result carries a layer, and zero is passed over. A negative one ends the
            // loop, yet the layers read so far stay in the list and the result still depends on
            // Close.
            int r = SXFread_table_AP202(1, &rec, &end);
            if (r > 0) {
                rec.name[sizeof rec.name - 1] = 0;
                layers.AddTail(rec.name);
            } else if (r < 0 && !end) {
                break;
            }
            // Puts the record back to its starting state, so nothing of this layer is left in it
            // for the next read.
            rec.name[0] = 0;
            rec.lflag = -1;
        }
        return Close() ? 1 : 0;
    } catch (...) {
        SXFclose_AP202();
        return 0;
    }
}
