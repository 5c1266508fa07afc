// The workers that read photo files ahead of the writing of their rows, and
// the hand-over of what they read to the thread that writes.
#include "PictureLookAhead.h"

#include <algorithm>

#include "ImageDll.h"

namespace {
thread_local const rec::PreparedImage* t_inUse = NULL;
}

CPictureLookAhead::CPictureLookAhead(int threads, int window) : m_window(std::max(1, window))
{
    // The image library is bound here, on the caller's thread, before a
    // worker calls it.
    CImageDll bind;
    for (int i = 0; i < std::max(1, threads); ++i) m_workers.emplace_back([this] { Work(); });
}

CPictureLookAhead::~CPictureLookAhead()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    for (std::thread& t : m_workers) t.join();
}

void CPictureLookAhead::Add(const CString& path)
{
    auto entry = std::make_shared<Entry>();
    entry->path = path;
    if (path.IsEmpty()) entry->begun = entry->done = true;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_queue.push_back(entry);
    }
    if (!path.IsEmpty()) m_wake.notify_one();
}

bool CPictureLookAhead::Full() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return (int)m_queue.size() >= m_window;
}

std::unique_ptr<rec::PreparedImage> CPictureLookAhead::Take()
{
    std::unique_lock<std::mutex> hold(m_lock);
    if (m_queue.empty()) return NULL;
    std::shared_ptr<Entry> entry = m_queue.front();
    m_queue.pop_front();
    if (!entry->begun) {
        // No worker came to it yet: it is read here, rather than waited for.
        entry->begun = true;
        hold.unlock();
        auto image = std::make_unique<rec::PreparedImage>();
        if (!image->Read(entry->path)) image.reset();
        return image;
    }
    m_read.wait(hold, [&] { return entry->done; });
    return std::move(entry->image);
}

void CPictureLookAhead::Work()
{
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        std::shared_ptr<Entry> entry;
        m_wake.wait(hold, [&] {
            if (m_stop) return true;
            for (auto& e : m_queue)
                if (!e->begun) return true;
            return false;
        });
        if (m_stop) return;
        // The earliest file first: the writer waits for it next.
        for (auto& e : m_queue)
            if (!e->begun) {
                entry = e;
                break;
            }
        entry->begun = true;
        hold.unlock();
        auto image = std::make_unique<rec::PreparedImage>();
        if (!image->Read(entry->path)) image.reset();
        hold.lock();
        entry->image = std::move(image);
        entry->done = true;
        m_read.notify_all();
    }
}

CPictureLookAhead::Use::Use(const rec::PreparedImage* image) : m_previous(t_inUse) { t_inUse = image; }

CPictureLookAhead::Use::~Use() { t_inUse = m_previous; }

const rec::PreparedImage* CPictureLookAhead::Use::For(const char* path, int type)
{
    const rec::PreparedImage* image = t_inUse;
    if (!image || !path || image->type != type || image->path != path) return NULL;
    return image;
}
