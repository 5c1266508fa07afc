// Writing the planned disks: removable disks asked for one by one, each
// disk's folders, its files, then its folder texts and viewers and the index
// last (so that an interrupted disk never carries a PHOTO.XML of photos it
// lacks, nor an index of folders it lacks).
#include "XmlExpJob.h"

#include <afxwin.h>

#include "CopyDlg.h"
#include "PathFunc.h"
#include "PeResource.h"
#include "PeStrings.h"
#include "StdFile.h"

#include <win/filecopy.h>
#include <win/pathmap.h>
#include <win/savefile.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Writes a text beside its name, syncs it and renames it into place
// (win::SaveFile); false when any step fails, the old file then untouched.
bool SaveText(const char* path, const std::vector<char>& bytes)
{
    win::SaveFile save(path);
    if (!save.Begin()) return false;
    int fd = open(save.TempLinuxPath().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool ok = fd >= 0;
    for (size_t done = 0; ok && done < bytes.size();) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    if (fd >= 0 && close(fd) != 0) ok = false;
    if (!ok) {
        save.Abandon();
        return false;
    }
    return save.Commit();
}

}  // namespace

UINT DeliveryWorker(LPVOID param)
{
    CXmlExpJob* job = static_cast<CXmlExpJob*>(param);
    int ok = job->WriteDisks();
    job->StopAnimation();
    if (ok) {
        CString text = pe::Str(IDS_DONE);
        CString hint = job->criterion == 7 && job->photoOnly ? "(工事名フォルダ)" : "(PHOTO,MEETフォルダなど)";
        if (job->disks.GetSize() <= 1)
            text += "\n\n提出データを電子媒体に格納する場合は、提出フォルダの中身" + hint + "のみを格納してください。\n";
        else
            text += "\n\n提出データを電子媒体に格納する場合は、Disk1フォルダ内のファイル" + hint +
                    "を1枚目,Disk2フォルダ内のファイルを2枚目、というように各Diskフォルダの中身のみを格納してください。\n";
        job->ShowMessage(text, MB_OK | MB_ICONINFORMATION);
    } else {
        job->MarkFailed();
        job->ShowMessageId(IDS_ABORTED, MB_OK);
    }
    // The dialog forgets the job before it hears of the end, so it never
    // touches the job once this thread deletes it.
    job->DetachAndClose();
    delete job;
    return 0;
}

int CXmlExpJob::WriteDisks()
{
    if (RemoveOldDelivery(diskRoot, 1) == 0) return 0;
    for (int i = 0; i < disks.GetSize(); ++i) {
        CDiskPlan* p = static_cast<CDiskPlan*>(disks[i]);
        int n = i + firstMediaNumber;
        if (driveType == DRIVE_REMOVABLE) {
            StopAnimation();
            CString text;
            text.Format(pe::Str(IDS_INSERTDISK), n);
            if (ShowMessage(text, MB_OKCANCEL) != IDOK) return 0;
            DWORD cluster = clusterBytes;
            for (;;) {
                int question = 0;
                CString needed;
                if (!GetCapacity())
                    question = IDS_DISKREAD;
                else if (cluster && clusterBytes != cluster)
                    question = IDS_DISKCLUSTER;
                else if ((long long)diskCapacity < p->NeededClusters())
                    question = IDS_DISKSPACE;
                if (!question) break;
                CString q;
                if (question == IDS_DISKSPACE)
                    q.Format(pe::Str(question), (int)(p->NeededClusters() / (1048576 / clusterBytes)));
                else
                    q = pe::Str(question);
                if (ShowMessage(q, MB_OKCANCEL) != IDOK) return 0;
            }
            StartAnimation();
        }
        if (!WriteDisk(n, p)) return 0;
    }
    return 1;
}

int CXmlExpJob::WriteMemFile(const CString& path, CStdMemFile* text)
{
    if (!text || text->GetLength() == 0) return 1;
    std::vector<char> bytes(static_cast<size_t>(text->GetLength()));
    text->SeekToBegin();
    if (text->Read(bytes.data(), static_cast<UINT>(bytes.size())) != bytes.size()) return 0;
    // Every text goes to a new file beside its name, written whole and
    // synced, and is renamed into place: a killed or failed write never
    // leaves a cut or empty file under the delivered name (nor writes
    // through a link standing there).
    win::SaveFile save(path);
    CFile out;
    if (!save.Begin() || !out.Open(save.TempPath(), CFile::modeCreate | CFile::modeWrite)) return 0;
    bool ok = true;
    try {
        out.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        out.Close();
    } catch (CException* e) {
        e->Delete();
        out.Abort();
        ok = false;
    }
    if (!ok) {
        save.Abandon();
        return 0;
    }
    return save.Commit() ? 1 : 0;
}

// A kind's text is taken as it stands now and written with the others of
// the disk by WritePendingTexts.
int CXmlExpJob::QueueMemFile(const CString& path, CStdMemFile* text)
{
    if (!text || text->GetLength() == 0) return 1;
    PendingText t;
    t.path = path;
    t.bytes.resize(static_cast<size_t>(text->GetLength()));
    text->SeekToBegin();
    if (text->Read(t.bytes.data(), static_cast<UINT>(t.bytes.size())) != t.bytes.size()) return 0;
    pendingTexts.push_back(std::move(t));
    return 1;
}

namespace {

// Calls work(i) for every i below count, on up to `threads` threads, this
// one among them; returns when every call has returned. Should no thread
// start, this one does the rest.
template <class Work>
void ForEachOnThreads(size_t count, size_t threads, Work work)
{
    std::atomic<size_t> next{0};
    auto loop = [&]() {
        for (size_t i; (i = next++) < count;) work(i);
    };
    std::vector<std::thread> helpers;
    const size_t want = std::min(threads, count);
    for (size_t i = 1; i < want; ++i) {
        try {
            helpers.emplace_back(loop);
        } catch (const std::system_error&) {
            break;
        }
    }
    loop();
    for (std::thread& t : helpers) t.join();
}

}  // namespace

// The queued texts, each written whole, synced and renamed into place, by a
// few threads at once: the syncs of one file after another would each wait
// for the disk on their own, those issued together are served together.
// 0 when any of them failed (those written stay, as a failed delivery
// leaves its files).
int CXmlExpJob::WritePendingTexts()
{
    std::vector<PendingText> texts;
    texts.swap(pendingTexts);
    if (texts.empty()) return 1;
    std::vector<char> done(texts.size(), 0);
    ForEachOnThreads(texts.size(), 8, [&](size_t i) { done[i] = SaveText(texts[i].path, texts[i].bytes) ? 1 : 0; });
    return std::all_of(done.begin(), done.end(), [](char d) { return d != 0; }) ? 1 : 0;
}

namespace {

// The plain document files copied together: enough that the threads are
// started seldom, few enough that the progress moves on.
const size_t kQuickRun = 256;
// The threads that copy the contents of a run, this one among them.
const unsigned kQuickThreads = 8;

}  // namespace

int CXmlExpJob::CopyEntries(CDiskPlan* p)
{
    const int total = static_cast<int>(p->entries.GetSize());
    unsigned threads = std::max(1u, std::min(kQuickThreads, std::thread::hardware_concurrency()));
    // The photo folders this disk made, mapped once for the photos copied
    // a run at a time (names joined to them as they are: the folders were
    // made empty and the planned names are unique).
    picFolderPath.clear();
    draFolderPath.clear();
    if (threads > 1 && photoPicPath[0] && photoDraPath[0] && !(criterion == 7 && photoOnly) &&
        (!win::ResolvePath(photoPicPath, picFolderPath) || !win::ResolvePath(photoDraPath, draFolderPath))) {
        picFolderPath.clear();
        draFolderPath.clear();
    }
    std::vector<QuickCopy> run;
    run.reserve(kQuickRun + 8);
    size_t runEntries = 0;
    // Copies the run gathered so far, then finishes its copies in order on
    // this thread (a failure is told there, and ends the writing). The files
    // are created here one after another: a creation holds its folder, and
    // threads creating in one folder would wait on each other, spinning. The
    // contents, the larger part, are copied by the threads together.
    auto flush = [&]() -> int {
        if (run.empty()) return 1;
        runEntries = 0;
        // Stopped before the run began: the entry under way (its first) is
        // finished, as a copy in order finishes it, and nothing after it.
        if (!running) {
            if (CopyEntry(run.front().entry)) {
                ++writtenCount;
                SetProgress(writtenCount);
            }
            return 0;
        }
        for (QuickCopy& q : run) {
            q.out = open(q.to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            q.created = q.out >= 0;
        }
        ForEachOnThreads(run.size(), threads, [&](size_t i) {
            QuickCopy& q = run[i];
            if (!q.created) return;  // copied in its turn below
            if (!running) {
                close(q.out);
                unlink(q.to.c_str());
                return;
            }
            // A document is writable whatever its source; a photo or drawing
            // keeps its source's mode, as a single copy of it does.
            DWORD flags = q.role == QuickCopy::kDocument ? win::COPY_HANDLE_WRITABLE : 0;
            q.ok = win::CopyPathToCreated(q.from, q.out, q.to, flags) != FALSE;
            q.err = q.ok ? 0 : GetLastError();
            q.done = true;
        });
        for (QuickCopy& q : run) {
            if (!running) return 0;
            // Created but not copied: the threads stopped.
            if (q.created && !q.done) return 0;
            if (q.role != QuickCopy::kDocument) {
                if (!FinishQuickImage(q)) return 0;
            } else {
                // A name that could not be created new (something stands
                // there after all) is copied as a single copy would: what
                // stands there is replaced by the usual rules.
                if (!q.created) {
                    q.ok = win::CopyPathToPath(q.from, q.to,
                                               win::COPY_HANDLE_WRITABLE | win::COPY_HANDLE_CREATE_FIRST) != FALSE;
                    q.err = q.ok ? 0 : GetLastError();
                }
                if (!FinishQuickCopy(q)) return 0;
            }
            if (!q.last) continue;
            ++writtenCount;
            if (!SetProgress(writtenCount)) return 0;
        }
        run.clear();
        return 1;
    };
    for (int i = 0; i < total; ++i) {
        auto* e = static_cast<CXmlExpEntry*>(p->entries[i]);
        if (threads > 1) {
            if (PrepareQuickPhoto(e, run)) {
                if (++runEntries >= kQuickRun && !flush()) return 0;
                continue;
            }
            run.emplace_back();
            if (PrepareQuickCopy(e, run.back())) {
                if (++runEntries >= kQuickRun && !flush()) return 0;
                continue;
            }
            run.pop_back();
        }
        // Whatever is copied in order comes after the files before it.
        if (!flush()) return 0;
        if (!CopyEntry(e) || !running) return 0;
        ++writtenCount;
        if (!SetProgress(writtenCount)) return 0;
    }
    return flush();
}

int CXmlExpJob::WriteDisk(int n, CDiskPlan* p)
{
    pendingTexts.clear();
    int std = (int)criterion;
    if (splitClusters != 0) {
        char buf[MAX_PATH];
        CString disk;
        disk.Format("DISK%d", n);
        addpath(buf, outputRoot, disk);
        memcpy(diskRoot, buf, MAX_PATH);
    }
    if (std == 7 && photoOnly) {
        for (int i = 0; i < p->entries.GetSize(); ++i) {
            if (!CopyEntry(static_cast<CXmlExpEntry*>(p->entries[i])) || !running) return 0;
            ++writtenCount;
            if (!SetProgress(writtenCount)) return 0;
        }
        return 1;
    }

    MakeFolderPaths(std);
    madeFolders.clear();
    madeNow = nullptr;
    sourceFolders.clear();
    spPath maker;
    bool made = true;
    if (photoOnly) {
        made = maker.LmkDir(photoPicPath) == 0 && maker.LmkDir(photoDraPath) == 0;
    } else {
        for (int k = 0; k < pe::KindCount(std) && made; ++k) {
            if (!pe::Row(std, k).folder) continue;
            if (pe::Gen2004(std) && !p->kindPresent[k]) continue;
            if (k == pe::kKindPhoto && std != 7)
                made = maker.LmkDir(photoPicPath) == 0 && maker.LmkDir(photoDraPath) == 0;
            else if (k != pe::kKindIndex || !folderMakePaths[k].IsEmpty())
                made = maker.LmkDir(folderMakePaths[k].IsEmpty() ? CString(diskRoot) : folderMakePaths[k]) == 0;
        }
    }
    if (!made) {
        StopAnimation();
        ShowMessageId(IDS_MKDIR, MB_OK);
        return 0;
    }

    if (!CopyEntries(p)) return 0;

    // The index goes last, after every kind's text and file: a disk whose
    // writing stops midway has no index naming what it lacks.
    int last = pe::LastTextKind(std);
    for (int step = 1; step <= last + 1; ++step) {
        int k = step <= last ? step : 0;
        // Every kind's text stands before the index is written.
        if (k == 0 && !WritePendingTexts()) return 0;
        if (!p->kindPresent[k]) continue;
        if (k == pe::kKindSpec && std != 7) continue;
        if (k == 0) {
            if (mediaTotal == 0) mediaTotal = (int)disks.GetSize();
            BuildIndexXml();
            ++mediaNumber;
        }
        const pe::FolderRow& row = pe::Row(std, k);
        CString xmlName = row.xml, dtdName = row.dtd;
        if (std == 4 && k == 0) {
            xmlName = "PHOTO_JH";
            dtdName = "PHOT_JH1";
        }
        CString mapped = DtdNameFor(xmlName);
        if (!mapped.IsEmpty() && !(std == 4 && k == 0)) dtdName = mapped;
        if (oldFormat && k == pe::kKindPhoto) dtdName = "PHOTO";
        if ((std == 8 || std == 9) && k == 4 && fileCount[4] == 0) continue;

        // A folder the disk carries has its text; the one exception is the
        // index of standards without an index writer (and PHOTO_JH of a
        // standard-4 delivery without photos).
        bool optional = k == 0 && (std > 11 || (std == 4 && !photoOnly && !folderOn[pe::kKindPhoto]));
        bool hasXml = xmlText[k] && xmlText[k]->GetLength() > 0;
        bool hasDtd = dtdText[k] && dtdText[k]->GetLength() > 0;
        if (!optional && !hasXml) {
            StopAnimation();
            CString text;
            text.Format(pe::kMsgNoXmlText, (LPCTSTR)(xmlName + ".XML"));
            ShowMessage(text, MB_OK);
            return 0;
        }
        if (hasXml && !hasDtd) {
            StopAnimation();
            CString text;
            text.Format(pe::kMsgNoDtd, (LPCTSTR)(dtdName + ".DTD"));
            ShowMessage(text, MB_OK);
            return 0;
        }
        CString folder = folderPaths[k].IsEmpty() ? CString(diskRoot) : folderPaths[k];
        char buf[MAX_PATH];
        if (k == 0 && !AttachDocViewer()) return 0;
        addpath(buf, folder, dtdName + ".DTD");
        if (hasXml && !(k == 0 ? WriteMemFile(buf, dtdText[k]) : QueueMemFile(buf, dtdText[k]))) return 0;
        if (k == 0 && std == 3 && !photoOnly) {
            if (xmlText[8] && xmlText[8]->GetLength() > 0 && !(dtdText[8] && dtdText[8]->GetLength() > 0)) {
                StopAnimation();
                CString text;
                text.Format(pe::kMsgNoDtd, "AQUOR_K.DTD");
                ShowMessage(text, MB_OK);
                return 0;
            }
            addpath(buf, diskRoot, "AQUOR_K.DTD");
            if (dtdText[8] && dtdText[8]->GetLength() > 0 && !WriteMemFile(buf, dtdText[8])) return 0;
            addpath(buf, diskRoot, "AQUOR_K.XML");
            if (!WriteMemFile(buf, xmlText[8])) return 0;
        }
        addpath(buf, folder, xmlName + ".XML");
        if (!(k == 0 ? WriteMemFile(buf, xmlText[k]) : QueueMemFile(buf, xmlText[k]))) return 0;
        if (k == 0 && std == 4 && !photoOnly) {
            CString indexDtd = DtdNameFor("INDEX_C");
            if (indexDtd.IsEmpty()) indexDtd = "INDE_C02";
            addpath(buf, diskRoot, indexDtd + ".DTD");
            if (!WriteMemFile(buf, dtdText[8])) return 0;
            addpath(buf, diskRoot, "INDEX_C.XML");
            if (!WriteMemFile(buf, xmlText[8])) return 0;
        }
        if (k == pe::kKindPhoto && std != 7 && !AttachPhotoViewer()) return 0;
    }
    return WritePendingTexts();
}
