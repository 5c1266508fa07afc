// Another process of the suite starting a drag: it builds the photo block
// of the photos named on its command line, as the photo view does, offers
// it with the database origin given after "-o" and the files given after
// "-f", and prints the data the desktop would
// carry to the drop: one line per MIME type with its bytes in hexadecimal,
// then "end".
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

}  // namespace

int main(int argc, char** argv)
{
    // con box pic... [-o origin] [-f file...]
    if (argc < 3 || !AfxWinInit()) return 2;
    CPhotoDragBlock node;
    node.Alloc(DDN_GROW);
    std::vector<std::string> files;
    CString origin;
    bool inFiles = false;
    for (int i = 3; i < argc; i++) {
        if (strcmp(argv[i], "-f") == 0) inFiles = true;
        else if (strcmp(argv[i], "-o") == 0 && i + 1 < argc) origin = argv[++i];
        else if (inFiles) files.push_back(argv[i]);
        else node.Add((DWORD)strtoul(argv[i], nullptr, 10));
    }
    node.Header()->lCon = atol(argv[1]);
    node.Header()->lCab = atol(argv[2]);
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
    return 0;
}
