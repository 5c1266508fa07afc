// The drawing reading calls over the STEP physical file reader.
//
// What is read: the layers (PRESENTATION_LAYER_ASSIGNMENT, in file order),
// the drawing sheets (DRAWING_SHEET_REVISION, assemblies of type 1) and the
// subfigures (DRAUGHTING_SUBFIGURE_REPRESENTATION, type 2), and of each the
// text features among its items (TEXT_LITERAL and TEXT_LITERAL_WITH_EXTENT,
// directly or through an ANNOTATION_TEXT_OCCURRENCE) with their placement
// (AXIS2_PLACEMENT_2D, CARTESIAN_POINT, DIRECTION) and extent
// (PLANAR_EXTENT). Every other entity is read over.
#include "SxfAP202.h"
#include "p21.h"

#include <win/pathmap.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using sxf::P21File;
using sxf::P21Instance;
using sxf::P21Value;

// Drawings of a few hundred megabytes exist; beyond this a file is refused
// before anything is read.
const off_t kMaxFileSize = off_t(512) << 20;

// One entry of the queue behind SXFPopMsg_AP202: the negative code given to Failure and its text.
struct Message {
    int number = 0;
    std::string text;
};

struct Assembly {
    std::string name;
    std::vector<SXFTextFeature> features;
};

// Everything that lives between two calls of the C interface. Opening fills layers and assemblies,
// and the read calls then move the positions through them. The vectors must not change while a
// drawing is open, because current points into one of them.
struct State {
    bool open = false;
    std::vector<SXFLayerRecord> layers;
    size_t layerPos = 0;
    // Indexed directly by the assembly type, 1 for sheets and 2 for subfigures. Each type has its
    // own position, so reading one does not move the other.
    std::vector<Assembly> assemblies[3];
    size_t assemblyPos[3] = {0, 0, 0};
    // The assembly whose features are being read, or null before the first successful read of an
    // assembly name.
    const Assembly* current = nullptr;
    size_t featurePos = 0;
    // Lets the delete calls recognise their own pointers and lets a reset free what the caller
    // never gave back.
    std::set<void*> handedOut;     // structures given to the caller
    std::vector<Message> messages;
};

// One state serves the whole process, since the C calls carry no handle. It is built on the first
// call.
State& Now()
{
    static State state;
    return state;
}

// Queues the message and returns -1 whatever the number is; the number reaches the caller through
// SXFPopMsg_AP202. With 16 messages waiting, the oldest is dropped.
int Failure(int number, const char* text)
{
    auto& messages = Now().messages;
    if (messages.size() >= 16) messages.erase(messages.begin());  // nobody fetched them
    messages.push_back(Message{number, text});
    return -1;
}

// size is the whole buffer and must be at least 1. One byte is kept for the terminator, so a 260
// byte buffer takes up to 259 bytes of text, cut between characters.
void CopyText(char* dst, size_t size, const std::string& src)
{
    size_t n = sxf::Cp932Prefix(src, size - 1);
    memcpy(dst, src.data(), n);
    dst[n] = 0;
}

void FreeHandedOut(State& s)
{
    for (void* p : s.handedOut) ::operator delete(p);
    s.handedOut.clear();
}

// Follows a reference to a kept instance. Null covers a value that is no reference, a number that
// is absent or of a type not kept, and a type other than the one asked for, so callers need one
// test for all of these.
const P21Instance* Find(const P21File& f, const P21Value& v, const char* type = nullptr)
{
    if (v.kind != P21Value::Reference) return nullptr;
    auto it = f.instances.find(v.ref);
    if (it == f.instances.end()) return nullptr;
    if (type && it->second.type != type) return nullptr;
    return &it->second;
}

// On failure a and b keep their values, and the callers rely on this for their defaults. Accepts a
// null inst, so the result of Find can be passed straight in.
bool Pair(const P21File& f, const P21Instance* inst, size_t param, double& a, double& b)
{
    // CARTESIAN_POINT('', (x, y)) and DIRECTION('', (x, y)).
    if (!inst || inst->params.size() <= param) return false;
    const P21Value& list = inst->params[param];
    if (list.kind != P21Value::List || list.items.size() < 2) return false;
    const P21Value& x = list.items[0];
    const P21Value& y = list.items[1];
    if ((x.kind != P21Value::Real && x.kind != P21Value::Integer) ||
        (y.kind != P21Value::Real && y.kind != P21Value::Integer))
        return false;
    a = x.number;
    b = y.number;
    return true;
}

double Number(const P21Value& v)
{
    return v.kind == P21Value::Real || v.kind == P21Value::Integer ? v.number : 0.0;
}

// TEXT_LITERAL(name, literal, placement, alignment, path, font)
// TEXT_LITERAL_WITH_EXTENT(..., extent)
bool TextFeature(const P21File& f, const P21Instance& lit, int layer, SXFTextFeature& t)
{
    if (lit.params.size() < 3 || lit.params[1].kind != P21Value::String) return false;
    memset(&t, 0, sizeof t);
    t.layer = layer;
    t.b_pnt = 1;
    t.direct = 1;
    CopyText(t.str, sizeof t.str, lit.params[1].text);
    if (const P21Instance* place = Find(f, lit.params[2], "AXIS2_PLACEMENT_2D")) {
        if (place->params.size() > 1)
            Pair(f, Find(f, place->params[1], "CARTESIAN_POINT"), 1, t.text_x, t.text_y);
        // These defaults stand for a text along the x axis. The angle is in degrees: a direction
        // of (0, 1) gives 90. A zero vector has no direction and leaves the angle at 0.
        double dx = 1, dy = 0;
        if (place->params.size() > 2 && Pair(f, Find(f, place->params[2], "DIRECTION"), 1, dx, dy) &&
            (dx != 0 || dy != 0))
            t.angle = std::atan2(dy, dx) * 180.0 / M_PI;
    }
    if (lit.type == "TEXT_LITERAL_WITH_EXTENT" && lit.params.size() > 6) {
        if (const P21Instance* ext = Find(f, lit.params[6], "PLANAR_EXTENT"); ext && ext->params.size() > 2) {
            t.width = Number(ext->params[1]);
            t.height = Number(ext->params[2]);
        }
    }
    // A number such as 1.0E999 becomes infinite in strtod. Position and size are then all set to
    // zero together, so the caller gets finite values.
    if (!std::isfinite(t.text_x) || !std::isfinite(t.text_y) || !std::isfinite(t.width) ||
        !std::isfinite(t.height))
        t.text_x = t.text_y = t.width = t.height = 0;
    return true;
}

// Works in two passes over the file order. Layers must come first, because an assembly may stand
// before the layer that lists its texts.
void Build(const P21File& f, State& s)
{
    // Layers and the layer number of each item they list.
    std::unordered_map<long long, int> layerOf;
    for (long long id : f.order) {
        const P21Instance& inst = f.instances.at(id);
        if (inst.type != "PRESENTATION_LAYER_ASSIGNMENT" || inst.params.empty() ||
            inst.params[0].kind != P21Value::String)
            continue;
        SXFLayerRecord rec;
        memset(&rec, 0, sizeof rec);
        CopyText(rec.name, sizeof rec.name, inst.params[0].text);
        rec.lflag = 1;
        s.layers.push_back(rec);
        // A layer's number is its position counted from 1, which is the size of the vector after
        // the push. emplace does not overwrite, so an item listed by several layers keeps the
        // first one.
        if (inst.params.size() > 2 && inst.params[2].kind == P21Value::List)
            for (const P21Value& item : inst.params[2].items)
                if (item.kind == P21Value::Reference) layerOf.emplace(item.ref, int(s.layers.size()));
    }
    // 0 means that no layer lists the item.
    auto layerFor = [&](long long id) {
        auto it = layerOf.find(id);
        return it == layerOf.end() ? 0 : it->second;
    };
    for (long long id : f.order) {
        const P21Instance& inst = f.instances.at(id);
        // The result is also the index into assemblies; 0 marks an instance that is neither a
        // sheet nor a subfigure.
        int type = inst.type == "DRAWING_SHEET_REVISION" ? 1
                   : inst.type == "DRAUGHTING_SUBFIGURE_REPRESENTATION" ? 2 : 0;
        if (!type) continue;
        Assembly a;
        if (!inst.params.empty() && inst.params[0].kind == P21Value::String) a.name = inst.params[0].text;
        if (inst.params.size() > 1 && inst.params[1].kind == P21Value::List) {
            for (const P21Value& item : inst.params[1].items) {
                const P21Instance* target = Find(f, item);
                if (!target) continue;
                int layer = layerFor(item.ref);
                if (target->type == "ANNOTATION_TEXT_OCCURRENCE") {
                    // ANNOTATION_TEXT_OCCURRENCE(name, styles, item)
                    if (target->params.size() < 3) continue;
                    const P21Value& inner = target->params[2];
                    // The layer of the occurrence goes first, and the layer of the text inside it
                    // is asked for when the occurrence has none.
                    if (!layer && inner.kind == P21Value::Reference) layer = layerFor(inner.ref);
                    target = Find(f, inner);
                    if (!target) continue;
                }
                if (target->type != "TEXT_LITERAL" && target->type != "TEXT_LITERAL_WITH_EXTENT") continue;
                SXFTextFeature t;
                if (TextFeature(f, *target, layer, t)) a.features.push_back(t);
            }
        }
        s.assemblies[type].push_back(std::move(a));
    }
}

// Reads a regular file in one piece. On failure error is set and the descriptor is still closed,
// since the paths after a successful open all run to the end.
bool ReadWhole(const std::string& linuxPath, std::string& data, std::string& error)
{
    int fd = ::open(linuxPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) { error = "ファイルを開けません。"; return false; }
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok) error = "ファイルを開けません。";
    if (ok && st.st_size > kMaxFileSize) { ok = false; error = "ファイルが大きすぎます。"; }
    if (ok) {
        // Caught here rather than in the caller, because an exception leaving this function would
        // skip the close.
        try {
            data.resize(size_t(st.st_size));
        } catch (const std::bad_alloc&) {
            ok = false;
            error = "メモリが不足しています。";
        }
    }
    size_t got = 0;
    while (ok && got < data.size()) {
        ssize_t n = ::read(fd, &data[got], data.size() - got);
        if (n <= 0) break;
        got += size_t(n);
    }
    // If fewer bytes came than fstat announced, data is cut to what was read, and the parser sees
    // a file that ends early.
    data.resize(got);
    ::close(fd);
    return ok;
}

// Frees the structures still held by the caller and forgets the drawing, so old assembly and
// feature pointers become invalid. The messages stay, as they may explain why a call failed.
void ResetReading(State& s)
{
    FreeHandedOut(s);
    s.open = false;
    s.layers.clear();
    s.layerPos = 0;
    for (int i = 0; i < 3; ++i) {
        s.assemblies[i].clear();
        s.assemblyPos[i] = 0;
    }
    s.current = nullptr;
    s.featurePos = 0;
}

// The copy is made bytewise into raw memory and freed without a destructor, so T has to be a plain
// structure.
template <class T>
T* HandOut(State& s, const T& value)
{
    T* p = static_cast<T*>(::operator new(sizeof(T)));
    memcpy(p, &value, sizeof(T));
    s.handedOut.insert(p);
    return p;
}

}  // namespace

extern "C" {

int SXFopen_AP202(const char* path, int mode, double, double, double, int, int, char* file_name,
                  char* author, char* organization, char* system)
{
    try {
        State& s = Now();
        // The previous drawing is dropped before the arguments are looked at, so a failed open
        // leaves nothing open.
        ResetReading(s);
        if (!path || !*path) return Failure(-1, "ファイル名が指定されていません。");
        if (mode != 0) return Failure(-2, "書き込みには対応していません。");
        std::string linuxPath;
        win::ResolvePath(path, linuxPath);
        std::string data, error;
        if (!ReadWhole(linuxPath, data, error)) return Failure(-3, error.c_str());
        static const std::set<std::string> keep = {
            "PRESENTATION_LAYER_ASSIGNMENT", "DRAWING_SHEET_REVISION", "DRAUGHTING_SUBFIGURE_REPRESENTATION",
            "ANNOTATION_TEXT_OCCURRENCE", "TEXT_LITERAL", "TEXT_LITERAL_WITH_EXTENT", "AXIS2_PLACEMENT_2D",
            "CARTESIAN_POINT", "DIRECTION", "PLANAR_EXTENT"};
        P21File file;
        if (!sxf::ParseP21(data.data(), data.size(), keep, file, error)) return Failure(-4, error.c_str());
        // The file text is released before Build; the parsed values hold their own strings.
        data = std::string();
        Build(file, s);
        // The header buffers may be null, and those given must hold 260 bytes. They are written
        // after parsing has succeeded and stay untouched if it fails.
        if (file_name) CopyText(file_name, 260, file.fileName);
        if (author) CopyText(author, 260, file.author);
        if (organization) CopyText(organization, 260, file.organization);
        if (system) CopyText(system, 260, file.system);
        // Set last, so the read calls refuse to work on a drawing that was not completely built.
        s.open = true;
        return 0;
    } catch (...) {
        ResetReading(Now());
        return Failure(-9, "ファイルを読み込めません。");
    }
}

// Returns the number of the layer copied, counted from 1, 0 when there are none left, or -1 on an
// error. These numbers match the layer field of the text features.
int SXFread_table_AP202(int table, void* record, int* end)
{
    State& s = Now();
    // Set to 1 before the checks, so a caller looping until end also stops after a failure.
    if (end) *end = 1;
    if (!end || !record) return Failure(-10, "引数が正しくありません。");
    if (!s.open) return Failure(-11, "ファイルが開かれていません。");
    if (table != 1) return Failure(-12, "この表には対応していません。");
    if (s.layerPos >= s.layers.size()) return 0;
    memcpy(record, &s.layers[s.layerPos], sizeof(SXFLayerRecord));
    ++s.layerPos;
    *end = s.layerPos >= s.layers.size() ? 1 : 0;
    return int(s.layerPos);
}

int SXFread_assembly_name_AP202(int type, void** assembly, int* end)
{
    State& s = Now();
    if (end) *end = 1;
    if (assembly) *assembly = nullptr;
    if (!end || !assembly) return Failure(-10, "引数が正しくありません。");
    if (!s.open) return Failure(-11, "ファイルが開かれていません。");
    if (type != 1 && type != 2) return Failure(-13, "この種類のアセンブリには対応していません。");
    // Cleared before the position is tested, so a failed call cannot leave the features of the
    // previous assembly readable.
    s.current = nullptr;
    s.featurePos = 0;
    auto& list = s.assemblies[type];
    size_t& pos = s.assemblyPos[type];
    if (pos >= list.size()) return Failure(-14, "アセンブリがありません。");
    try {
        SXFAssembly a;
        memset(&a, 0, sizeof a);
        CopyText(a.name, sizeof a.name, list[pos].name);
        a.type = type;
        *assembly = HandOut(s, a);
    } catch (const std::bad_alloc&) {
        return Failure(-15, "メモリが不足しています。");
    }
    // The position moves after the structure has been allocated. When memory runs out, the same
    // assembly can be asked for again.
    s.current = &list[pos];
    ++pos;
    *end = pos >= list.size() ? 1 : 0;
    return 0;
}

// Frees the pointer if it is among those handed out; any other pointer is just set to null. The
// assembly being read is not affected, since its features come from the state and not from this
// structure.
int SXFdelete_assembly_AP202(int, void** assembly)
{
    State& s = Now();
    if (!assembly || !*assembly) return 0;
    if (s.handedOut.erase(*assembly)) ::operator delete(*assembly);
    *assembly = nullptr;
    return 0;
}

// Reads on in the assembly chosen by the last successful SXFread_assembly_name_AP202. An assembly
// without texts fails on the first call, with end set to 1.
int SXFread_next_feature_AP202(char* type_name, void** feature, int* end)
{
    State& s = Now();
    if (end) *end = 1;
    if (feature) *feature = nullptr;
    if (type_name) *type_name = 0;
    if (!end || !feature || !type_name) return Failure(-10, "引数が正しくありません。");
    if (!s.open) return Failure(-11, "ファイルが開かれていません。");
    if (!s.current || s.featurePos >= s.current->features.size()) return Failure(-16, "フィーチャがありません。");
    try {
        *feature = HandOut(s, s.current->features[s.featurePos]);
    } catch (const std::bad_alloc&) {
        return Failure(-15, "メモリが不足しています。");
    }
    // type_name needs room for 5 bytes, terminator included.
    strcpy(type_name, "TEXT");
    ++s.featurePos;
    *end = s.featurePos >= s.current->features.size() ? 1 : 0;
    return 0;
}

int SXFdelete_feature_AP202(const char*, void** feature)
{
    State& s = Now();
    if (!feature || !*feature) return 0;
    if (s.handedOut.erase(*feature)) ::operator delete(*feature);
    *feature = nullptr;
    return 0;
}

// A second close fails, because the reset has cleared open. Messages can still be fetched
// afterwards.
int SXFclose_AP202(void)
{
    State& s = Now();
    if (!s.open) return Failure(-11, "ファイルが開かれていません。");
    ResetReading(s);
    return 0;
}

// Hands out the newest message first. message needs 260 bytes if it is given, and detail is always
// returned empty.
int SXFPopMsg_AP202(char* message, int* number, char* detail)
{
    State& s = Now();
    if (message) *message = 0;
    if (detail) *detail = 0;
    if (number) *number = 0;
    // Returns -1 without calling Failure, which would queue a new message and keep a loop that
    // pops until -1 running for ever.
    if (s.messages.empty()) return -1;
    Message m = s.messages.back();
    s.messages.pop_back();
    if (message) CopyText(message, 260, m.text);
    if (number) *number = m.number;
    return 0;
}

}  // extern "C"
