// Reading photo files ahead of the writing of their rows. While one photo's
// rows go to the database, worker threads decode the next photos' reduced
// pictures and read their sizes, so the decoder and the database work at
// the same time. What a worker read serves CPicture::AddPicture of the same
// file on the thread that took it; a file a worker could not read is read
// there again, as without look-ahead (with its messages), so the rows
// written are the same either way.
#pragma once
#include <afx.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "DBRecord.h"
#include "Dib.h"

namespace rec {

// What a picture file gives its row without the database.
struct PreparedImage {
    CString path;   // the file read
    int type = -1;  // its picture type code
    CDib reduced;   // at most 128 pixels at 300 dpi each way
    unsigned long width = 0, height = 0, bits = 0;
    int fileSize = 0;
    BOOL faxTiff = FALSE;  // a TIFF in fax coding
    // Reads a picture file as CPicture::AddPicture would; false when it
    // cannot be read here (that is left to AddPicture, which says why).
    bool Read(const char* file);
};

}  // namespace rec

class PHOTOBASE_API CPictureLookAhead {
public:
    // `threads` workers (at least one) read up to `window` files ahead of
    // the one taken last.
    CPictureLookAhead(int threads, int window);
    // Stops: files not yet begun are dropped, the workers finish the file
    // each reads and are joined.
    ~CPictureLookAhead();
    CPictureLookAhead(const CPictureLookAhead&) = delete;
    CPictureLookAhead& operator=(const CPictureLookAhead&) = delete;

    // Queues a file in the order the photos are written; an empty path
    // holds the place of a photo whose file is not read ahead.
    void Add(const CString& path);
    // Whether `window` files are queued and not taken.
    bool Full() const;
    // The reading of the first file queued and not taken, waiting for it;
    // null when the file could not be read ahead (or nothing is queued).
    std::unique_ptr<rec::PreparedImage> Take();

    // While one lives on this thread, adding a photo from the file it holds
    // uses what was read instead of reading the file again.
    class PHOTOBASE_API Use {
    public:
        explicit Use(const rec::PreparedImage* image);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        // What was read of `path` for a picture of `type`, or null.
        static const rec::PreparedImage* For(const char* path, int type);

    private:
        const rec::PreparedImage* m_previous;
    };

private:
    struct Entry {
        CString path;
        bool begun = false, done = false;
        std::unique_ptr<rec::PreparedImage> image;  // null when not read
    };
    void Work();

    int m_window;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;  // a file queued, or stopping
    std::condition_variable m_read;  // a file read
    std::deque<std::shared_ptr<Entry>> m_queue;
    bool m_stop = false;
    std::vector<std::thread> m_workers;
};
