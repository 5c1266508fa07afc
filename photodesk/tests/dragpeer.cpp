// Another process of the suite starting a drag: it builds the photo block
// of the photos named on its command line, as the photo view does, offers
// it with the database origin given after "-o" and the files given after
// "-f", and prints the data the desktop would
// carry to the drop: one line per MIME type with its bytes in hexadecimal,
// then "end". Several drags, separated by "--", are made one after the
// other by the same process, each printed with its own "end".
#include <afxole.h>

#include <QtCore/QMimeData>
#include <QtCore/QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PhotoDragBlock.h"
#include "QvDBMainApp.h"

CQvDBMainApp theApp;

namespace {

// A file drop list of the names (DROPFILES header, wide names).
HGLOBAL FileList(const std::vector<std::string>& files)
{
    std::u16string names;
    for (const std::string& f : files) {
        QString q = QString::fromStdString(f);
        names += std::u16string(reinterpret_cast<const char16_t*>(q.utf16()), (size_t)q.size());
        names += u'\0';
    }
    names += u'\0';
    size_t size = 20 + names.size() * 2;
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    BYTE* p = (BYTE*)::GlobalLock(h);
    DWORD offset = 20, wide = 1;
    memcpy(p, &offset, 4);
    memcpy(p + 16, &wide, 4);
    memcpy(p + 20, names.data(), names.size() * 2);
    ::GlobalUnlock(h);
    return h;
}

// One drag of "con box pic... [-o origin] [-f file...]": its data, then "end".
bool PrintDrag(const std::vector<const char*>& args)
{
    if (args.size() < 2) return false;
    CPhotoDragBlock node;
    node.Alloc(DDN_GROW);
    std::vector<std::string> files;
    CString origin;
    bool inFiles = false;
    for (size_t i = 2; i < args.size(); i++) {
        if (strcmp(args[i], "-f") == 0) inFiles = true;
        else if (strcmp(args[i], "-o") == 0 && i + 1 < args.size()) origin = args[++i];
        else if (inFiles) files.push_back(args[i]);
        else node.Add((DWORD)strtoul(args[i], nullptr, 10));
    }
    node.Header()->lCon = atol(args[0]);
    node.Header()->lCab = atol(args[1]);
    node.Header()->dwSender = (DWORD)(ULONG_PTR)AfxGetInstanceHandle();
    COleDataSource source;
    if (node.GetCount() > 0) source.CacheGlobalData((CLIPFORMAT)g_cfDragPicture, node.Detach());
    if (!files.empty()) source.CacheGlobalData(CF_HDROP, FileList(files));
    OfferDragOrigin(source, origin);
    QMimeData* md = source.CreateMimeData();
    for (const QString& mime : md->formats()) {
        QByteArray bytes = md->data(mime);
        printf("%s %s\n", mime.toUtf8().constData(), bytes.toHex().constData());
    }
    delete md;
    printf("end\n");
    fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // drag [-- drag]...
    if (argc < 3 || !AfxWinInit()) return 2;
    std::vector<const char*> args;
    for (int i = 1; i <= argc; i++) {
        if (i == argc || strcmp(argv[i], "--") == 0) {
            if (!PrintDrag(args)) return 2;
            args.clear();
        } else {
            args.push_back(argv[i]);
        }
    }
    return 0;
}
