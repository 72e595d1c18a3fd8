/*
 * Turns picture files and blocks of bytes into RGBA pictures, and writes such pictures as JPEG.
 * LoadPictureFile asks the cache of decoded pictures first, has vector pictures drawn by a child
 * process, and checks the size in the header before it decodes. Large pictures asked for on the
 * main thread go to a worker thread, and the caller may get a pending code while that thread goes
 * on. DecodePictureBytes uses the incremental loader, with the same size rule applied as soon as
 * the header is read. The cache and the list of large decodes are shared between threads, and each
 * has its own lock.
 */
#include "media/PictureFile.h"
#include "media/PictureDecodeWait.h"

#include "base/GlobalHelpers.h"
#include "platform/AtomicFile.h"
#include "platform/ChildProcess.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include <sys/stat.h>

#include <wx/thread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Pixbufs and loaders are both GObjects, so one deleter gives back the reference held by either
// pointer type.
struct GObjectUnref {
    void operator()(void* object) const
    {
        if (object)
            g_object_unref(object);
    }
};
using PixbufPtr = std::unique_ptr<GdkPixbuf, GObjectUnref>;
using LoaderPtr = std::unique_ptr<GdkPixbufLoader, GObjectUnref>;

// Passed to OnSizePrepared as the signal's user data: the byte count goes in and the refusal comes
// out. It has to live until the loader is closed.
struct SizeCheck {
    size_t bytes = 0;
    bool refused = false;
};

int64_t PixelsPerByteOf(GdkPixbufFormat* format)
{
    // The name is a copy that must be freed; g_free accepts null, so a missing format needs no
    // branch and gets the general limit.
    gchar* name = format ? gdk_pixbuf_format_get_name(format) : nullptr;
    const bool gif = name && std::string(name) == "gif";
    g_free(name);
    return gif ? kMaxGifPixelsPerFileByte : kMaxPixelsPerFileByte;
}

// Refuses a picture whose header announces too many pixels before any row is decoded.
void OnSizePrepared(GdkPixbufLoader* loader, gint width, gint height, gpointer check)
{
    auto* size = static_cast<SizeCheck*>(check);
    if (!IsPictureSizeAccepted(width, height, size->bytes, PixelsPerByteOf(gdk_pixbuf_loader_get_format(loader)))) {
        size->refused = true;
        // A size of nothing makes the loaders stop before decoding (a GIF loader
        // decodes the whole picture at a size of 1 by 1 first).
        gdk_pixbuf_loader_set_size(loader, 0, 0);
    }
}

void CopyPixbuf(GdkPixbuf* pixbuf, CRgbaPicture& picture)
{
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    // Rows can be padded, so a row starts at y times the stride, not at y times width times
    // channels. A row of 5 pixels with 3 channels holds 15 bytes but can take 16.
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    picture.Create(width, height);
    for (int y = 0; y < height; ++y) {
        const guchar* src = pixels + size_t(y) * size_t(stride);
        uint8_t* dst = picture.Row(y);
        for (int x = 0; x < width; ++x, src += channels, dst += 4) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            // Alpha is dropped, not blended: a transparent pixel shows the colour stored under it.
            dst[3] = 255;
        }
    }
}

int DecodeWithLoader(std::span<const unsigned char> bytes, CRgbaPicture& picture)
{
    LoaderPtr loader(gdk_pixbuf_loader_new());
    SizeCheck check{bytes.size()};
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(OnSizePrepared), &check);
    GError* error = nullptr;
    bool ok = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &error);
    // A GError pointer has to be null again before the next call gets it. The failure itself is
    // remembered in ok.
    if (error) {
        g_error_free(error);
        error = nullptr;
    }
    // Closing also reports a picture that ended early.
    ok = gdk_pixbuf_loader_close(loader.get(), &error) && ok;
    int code = PICTURE_FILE_OK;
    if (error) {
        code = error->domain == GDK_PIXBUF_ERROR && error->code == GDK_PIXBUF_ERROR_UNKNOWN_TYPE
            ? IMAGE_ERROR_FORMAT : IMAGE_ERROR_READ;
        g_error_free(error);
    }
    // Tested before the loader's own result, because the zero size set on refusal makes the loader
    // fail with some other error.
    if (check.refused)
        return IMAGE_ERROR_FORMAT;
    // The loader owns this pixbuf, so it is not released here and has to be copied before the
    // loader goes.
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (!ok || !pixbuf)
        return code != PICTURE_FILE_OK ? code : IMAGE_ERROR_READ;
    CopyPixbuf(pixbuf, picture);
    return PICTURE_FILE_OK;
}

// Vector pictures can cost any time and memory to draw (a few nested uses make billions
// of shapes), so they are never drawn in this process: a separate program draws them
// into a PNG under a time and a memory limit, and that PNG is decoded as any other.
constexpr int kVectorTimeoutMs = 2000;
constexpr size_t kVectorMaxOutput = size_t(128) << 20;

bool IsVectorPictureBytes(std::span<const unsigned char> bytes)
{
    gboolean uncertain = FALSE;
    // The guess goes by content alone, without a file name, and looks at 4096 bytes at most, as
    // many as IsVectorPictureFile reads.
    gchar* type = g_content_type_guess(nullptr, bytes.data(), std::min<size_t>(bytes.size(), 4096), &uncertain);
    const bool vector = type && std::strcmp(type, "image/svg+xml") == 0;
    g_free(type);
    return vector;
}

bool IsVectorFormat(GdkPixbufFormat* format)
{
    gchar* name = format ? gdk_pixbuf_format_get_name(format) : nullptr;
    const bool vector = name && std::strcmp(name, "svg") == 0;
    g_free(name);
    return vector;
}

int DrawVectorPicture(const std::string& path, CRgbaPicture& picture)
{
    // Both programs are looked up once per run, so one installed later is found after a restart.
    // If either is missing, vector pictures are reported as an unsupported format.
    static const std::string limits = FindProgramOnSearchPath("prlimit");
    static const std::string drawer = FindProgramOnSearchPath("rsvg-convert");
    if (limits.empty() || drawer.empty())
        return IMAGE_ERROR_FORMAT;
    std::string png;
    // The address space limit is 512 MiB. The CPU limit does not count time spent waiting, so the
    // timeout is needed beside it. The first "--" ends the options of prlimit, and the second
    // keeps a path that begins with a dash from being read as an option.
    if (!RunChildProcessForOutput({limits, "--as=536870912", "--cpu=2", "--", drawer, "--", path}, kVectorTimeoutMs, png,
                                  kVectorMaxOutput) ||
        png.empty())
        return IMAGE_ERROR_READ;
    // The PNG passes the same size check as other bytes, measured against its own length.
    return DecodeWithLoader({reinterpret_cast<const unsigned char*>(png.data()), png.size()}, picture);
}

} // namespace

bool IsPictureSizeAccepted(int64_t width, int64_t height, uint64_t fileBytes, int64_t pixelsPerByte)
{
    // The sides are bounded before they are multiplied, which limits how large the product can
    // get.
    if (width <= 0 || height <= 0 || width > kMaxPicturePixels || height > kMaxPicturePixels)
        return false;
    const int64_t pixels = width * height;
    if (pixels > kMaxPicturePixels)
        return false;
    // Above the free size a picture needs enough bytes to be plausible: at 100 pixels per byte,
    // 50,000,000 pixels need a file of at least 500,000 bytes. A ratio below 1 counts as 1, which
    // also avoids a division by zero.
    return pixels <= kFreePicturePixels || uint64_t(pixels / std::max<int64_t>(pixelsPerByte, 1)) <= fileBytes;
}

namespace {

// Whether the file begins as a vector picture (compressed ones too). Its loader here would
// lay the whole picture out just to tell its size, which nested uses make take any time.
bool IsVectorPictureFile(const wxString& path)
{
    unsigned char head[4096];
    std::ifstream in(path.utf8_string(), std::ios::binary);
    in.read(reinterpret_cast<char*>(head), sizeof head);
    // A file that cannot be opened gives a count of 0 and so is no vector picture; the error is
    // left to the code that reads it next.
    const size_t count = size_t(std::max<std::streamsize>(in.gcount(), 0));
    // These two bytes begin any gzip file. One that holds no vector picture is turned down later,
    // when the drawer fails on it.
    if (count >= 2 && head[0] == 0x1F && head[1] == 0x8B)
        return true;
    return count > 0 && IsVectorPictureBytes({head, count});
}

GdkPixbufFormat* VectorFormat()
{
    static GdkPixbufFormat* const format = [] {
        GdkPixbufFormat* found = nullptr;
        GSList* formats = gdk_pixbuf_get_formats();
        for (GSList* it = formats; it && !found; it = it->next)
            if (IsVectorFormat(static_cast<GdkPixbufFormat*>(it->data)))
                found = static_cast<GdkPixbufFormat*>(it->data);
        // Only the list is freed; the formats belong to gdk-pixbuf, so the kept pointer stays
        // valid.
        g_slist_free(formats);
        return found;
    }();
    return format;
}

// Size and format from the file's header; the format is null when the header is not a
// picture's. A vector picture's size is that of its drawing, made under the drawer's limits.
GdkPixbufFormat* ReadPictureHeader(const wxString& path, int& width, int& height)
{
    width = height = 0;
    if (IsVectorPictureFile(path)) {
        CRgbaPicture drawn;
        // The size of a vector picture costs a full drawing, which is thrown away here.
        if (DrawVectorPicture(path.utf8_string(), drawn) != PICTURE_FILE_OK)
            return nullptr;
        width = drawn.GetWidth();
        height = drawn.GetHeight();
        return VectorFormat();
    }
    return gdk_pixbuf_get_file_info(path.utf8_str(), &width, &height);
}

bool IsMissing(int statResult, const struct stat& st)
{
    // A folder counts as missing; other special files, such as a pipe, do not.
    return statResult != 0 || S_ISDIR(st.st_mode);
}

} // namespace

int ReadPictureFileInfo(const wxString& path, int& width, int& height)
{
    struct stat st {};
    if (IsMissing(::stat(path.utf8_str(), &st), st))
        return IMAGE_ERROR_NOT_FOUND;
    return ReadPictureHeader(path, width, height) ? PICTURE_FILE_OK : IMAGE_ERROR_FORMAT;
}

namespace {

// The last pictures decoded, so that a cue shown in a preview and then fired, or a
// preview reloaded, does not decode the same file again. An entry counts only while the
// file is the same file (a save through a rename makes a new one) with the same size and
// times.
class CDecodedPictures {
public:
    bool Find(const wxString& path, const struct stat& st, CRgbaPicture& picture)
    {
        std::lock_guard guard(m_lock);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->path != path)
                continue;
            // The file has changed since it was decoded. The entry is dropped at once, and the
            // search can stop because Add keeps one entry per path.
            if (!it->Matches(st)) {
                m_bytes -= it->picture.Pixels().size();
                m_entries.erase(it);
                return false;
            }
            // Moves the hit to the front without copying it, so the back of the list holds the
            // entry unused for longest.
            m_entries.splice(m_entries.begin(), m_entries, it);
            picture = it->picture;
            return true;
        }
        return false;
    }
    void Add(const wxString& path, const struct stat& st, const CRgbaPicture& picture)
    {
        const size_t bytes = picture.Pixels().size();
        // Half the budget is 24,883,200 bytes, or three full-HD pictures. A larger one would push
        // out most of the others.
        if (bytes > kMaxBytes / 2)
            return;
        std::lock_guard guard(m_lock);
        // An older entry for the path goes first, so that its bytes are not counted beside the new
        // ones.
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->path == path) {
                m_bytes -= it->picture.Pixels().size();
                m_entries.erase(it);
                break;
            }
        m_entries.push_front({path, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, picture});
        m_bytes += bytes;
        // Drops the longest unused entries. The new one is at the front and takes at most half the
        // budget, so this ends before reaching it.
        while (m_bytes > kMaxBytes && !m_entries.empty()) {
            m_bytes -= m_entries.back().picture.Pixels().size();
            m_entries.pop_back();
        }
    }

private:
    // Six full-HD pictures.
    static constexpr size_t kMaxBytes = size_t(6) * 1920 * 1080 * 4;
    struct Entry {
        wxString path;
        dev_t device;
        ino_t inode;
        off_t size;
        timespec modified;
        timespec changed;
        CRgbaPicture picture;

        // The change time is compared too, as it reveals a change after which the modification
        // time was set back.
        bool Matches(const struct stat& st) const
        {
            return device == st.st_dev && inode == st.st_ino && size == st.st_size &&
                   modified.tv_sec == st.st_mtim.tv_sec && modified.tv_nsec == st.st_mtim.tv_nsec &&
                   changed.tv_sec == st.st_ctim.tv_sec && changed.tv_nsec == st.st_ctim.tv_nsec;
        }
    };
    std::mutex m_lock;
    std::list<Entry> m_entries;
    // The sum of the pixel bytes of all entries; whatever adds or removes an entry has to adjust
    // it under the lock.
    size_t m_bytes = 0;
};

CDecodedPictures& DecodedPictures()
{
    static CDecodedPictures pictures;
    return pictures;
}

} // namespace

namespace {

// The whole-file decode through gdk-pixbuf (the incremental loader does not report a
// file cut short).
int DecodePixbufFile(const wxString& path, CRgbaPicture& picture)
{
    GError* error = nullptr;
    PixbufPtr pixbuf(gdk_pixbuf_new_from_file(path.utf8_str(), &error));
    if (!pixbuf) {
        int code = IMAGE_ERROR_READ;
        if (error) {
            // A file error means the file could not be opened or read from disk; an unknown type
            // is a format error, and anything else counts as a read error.
            if (error->domain == G_FILE_ERROR)
                code = IMAGE_ERROR_OPEN;
            else if (error->domain == GDK_PIXBUF_ERROR && error->code == GDK_PIXBUF_ERROR_UNKNOWN_TYPE)
                code = IMAGE_ERROR_FORMAT;
            g_error_free(error);
        }
        return code;
    }
    if (error)
        g_error_free(error);
    CopyPixbuf(pixbuf.get(), picture);
    return PICTURE_FILE_OK;
}

// Large pictures asked for on the user-interface thread decode on a thread of their own;
// the window waits for them a limited time. What a decode gave is kept for the next asks
// (the decoded-picture cache takes no picture this large), the last few of them.
struct DecodeJob {
    wxString path;
    struct stat st {};
    // Guards done, code and picture. The path and the file status are set before the thread starts
    // and do not change, so they are read without it.
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    int code = IMAGE_ERROR_READ;
    CRgbaPicture picture;

    bool IsOf(const wxString& other, const struct stat& now) const
    {
        return path == other && st.st_dev == now.st_dev && st.st_ino == now.st_ino && st.st_size == now.st_size &&
               st.st_mtim.tv_sec == now.st_mtim.tv_sec && st.st_mtim.tv_nsec == now.st_mtim.tv_nsec;
    }
};

struct LargeDecodes {
    // Guards the fields below. It may be held while a job's lock is taken, but not the other way
    // round: RunDecodeJob lets go of the job's lock before it takes this one, or the two threads
    // could block each other.
    std::mutex lock;
    std::list<std::shared_ptr<DecodeJob>> jobs;   // newest first: running, then finished
    std::chrono::milliseconds wait{kPictureDecodeWaitMs};
    PictureDecodedHandler decoded;
    static constexpr size_t kKeptFinished = 3;
};

// Never destroyed: a decode may still run while the program ends.
LargeDecodes& Large()
{
    static auto* decodes = new LargeDecodes;
    return *decodes;
}

// Runs on the worker thread. The shared pointer is taken by value, so the job lives on even when
// the list has dropped it, and the decode itself holds no lock.
void RunDecodeJob(std::shared_ptr<DecodeJob> job)
{
    CRgbaPicture picture;
    const int code = DecodePixbufFile(job->path, picture);
    {
        // Picture, code and done change under one lock, so a waiting thread that sees done also
        // sees the whole result.
        std::lock_guard guard(job->lock);
        job->picture = std::move(picture);
        job->code = code;
        job->done = true;
    }
    job->finished.notify_all();
    PictureDecodedHandler decoded;
    {
        LargeDecodes& large = Large();
        std::lock_guard guard(large.lock);
        // Copied so that it is called without the lock and may itself load pictures or set another
        // handler. It runs on the worker thread, after failed decodes as well.
        decoded = large.decoded;
    }
    if (decoded)
        decoded(job->path);
}

int DecodeOffThisThread(const wxString& path, const struct stat& st, CRgbaPicture& picture)
{
    LargeDecodes& large = Large();
    std::shared_ptr<DecodeJob> job;
    std::chrono::milliseconds wait;
    {
        std::lock_guard guard(large.lock);
        wait = large.wait;
        // Asking again for a file that is unchanged joins its job, running or finished, instead of
        // decoding it twice. A failed job is found too and returns its code again.
        for (auto it = large.jobs.begin(); it != large.jobs.end(); ++it)
            if ((*it)->IsOf(path, st)) {
                job = *it;
                large.jobs.splice(large.jobs.begin(), large.jobs, it);
                break;
            }
        if (!job) {
            job = std::make_shared<DecodeJob>();
            job->path = path;
            job->st = st;
            large.jobs.push_front(job);
            size_t finished = 0;
            for (auto it = large.jobs.begin(); it != large.jobs.end();) {
                bool drop = false;
                if (*it != job) {
                    std::lock_guard jobGuard((*it)->lock);
                    // Running jobs are not counted and stay in the list. With four finished jobs
                    // present, the first three are kept and the fourth is dropped.
                    drop = (*it)->done && ++finished > LargeDecodes::kKeptFinished;
                }
                // The job's lock has been released by now; erasing can destroy the job, and a
                // locked mutex must not be destroyed.
                it = drop ? large.jobs.erase(it) : std::next(it);
            }
            std::thread(RunDecodeJob, job).detach();
        }
    }
    // The list's lock is already released, so other callers, and the worker fetching its handler,
    // are not held up during the wait.
    std::unique_lock jobLock(job->lock);
    // The condition covers a job that finished before the wait began, and wake-ups without cause.
    // After a timeout the job runs on, the picture is left untouched, and a later ask picks up the
    // result.
    if (CUnhurriedPictureDecode::IsActive())
        job->finished.wait(jobLock, [&] { return job->done; });
    else if (!job->finished.wait_for(jobLock, wait, [&] { return job->done; }))
        return PICTURE_FILE_PENDING;
    // Copied, not moved, because the job stays in the list for later asks.
    if (job->code == PICTURE_FILE_OK)
        picture = job->picture;
    return job->code;
}

} // namespace

namespace {
// One flag per thread, so an unhurried load on one thread does not make another wait without
// limit.
thread_local bool t_unhurried = false;
} // namespace

CUnhurriedPictureDecode::CUnhurriedPictureDecode() : m_previous(t_unhurried)
{
    t_unhurried = true;
}

CUnhurriedPictureDecode::~CUnhurriedPictureDecode()
{
    // Puts back the earlier value instead of false, so that an inner object does not end the
    // effect of an outer one.
    t_unhurried = m_previous;
}

bool CUnhurriedPictureDecode::IsActive()
{
    return t_unhurried;
}

void SetPictureDecodeWait(std::chrono::milliseconds wait)
{
    LargeDecodes& large = Large();
    std::lock_guard guard(large.lock);
    // Applies to later asks; a wait already running goes on with the time it copied.
    large.wait = wait;
}

void SetPictureDecodedHandler(PictureDecodedHandler handler)
{
    LargeDecodes& large = Large();
    std::lock_guard guard(large.lock);
    large.decoded = std::move(handler);
}

int LoadPictureFile(const wxString& path, CRgbaPicture& picture)
{
    struct stat st {};
    // Taken before decoding. If the file changes meanwhile, the cache entry carries the old times
    // and the next Find drops it.
    const int statResult = ::stat(path.utf8_str(), &st);
    const bool known = statResult == 0 && S_ISREG(st.st_mode);
    if (known && DecodedPictures().Find(path, st, picture))
        return PICTURE_FILE_OK;
    if (IsMissing(statResult, st))
        return IMAGE_ERROR_NOT_FOUND;
    // Comes before ReadPictureHeader, which would draw the vector picture for its size alone and
    // leave it to be drawn again.
    if (IsVectorPictureFile(path)) {
        const int code = DrawVectorPicture(path.utf8_string(), picture);
        if (code == PICTURE_FILE_OK && known)
            DecodedPictures().Add(path, st, picture);
        return code;
    }
    int width = 0;
    int height = 0;
    GdkPixbufFormat* format = ReadPictureHeader(path, width, height);
    if (!format)
        return IMAGE_ERROR_FORMAT;
    // Without a regular file the size is unknown and passed as 0, which in effect leaves the free
    // size as the limit.
    if (!IsPictureSizeAccepted(width, height, known ? uint64_t(st.st_size) : 0, PixelsPerByteOf(format)))
        return IMAGE_ERROR_FORMAT;
    // Catches vector pictures that the look at the first bytes missed but gdk-pixbuf recognised.
    if (IsVectorFormat(format)) {
        const int code = DrawVectorPicture(path.utf8_string(), picture);
        if (code == PICTURE_FILE_OK && known)
            DecodedPictures().Add(path, st, picture);
        return code;
    }
    // The cast comes before the multiplication, as two ints could overflow. Other threads do not
    // hold up the window, so they decode directly below.
    if (known && int64_t(width) * height > kFreePicturePixels && wxThread::IsMain()) {
        const int code = DecodeOffThisThread(path, st, picture);
        if (code == PICTURE_FILE_OK)
            DecodedPictures().Add(path, st, picture);
        return code;
    }
    const int code = DecodePixbufFile(path, picture);
    if (code == PICTURE_FILE_OK && known)
        DecodedPictures().Add(path, st, picture);
    return code;
}

int DecodePictureBytes(std::span<const unsigned char> bytes, CRgbaPicture& picture)
{
    if (bytes.empty())
        return IMAGE_ERROR_READ;
    if (IsVectorPictureBytes(bytes)) {
        // The drawer reads from a file, so the bytes are written to one first. The folder object
        // has to stay in scope until the drawing is done.
        CScratchFolder scratch("picture");
        if (scratch.Path().empty())
            return IMAGE_ERROR_READ;
        const std::string path = (scratch.Path() / "picture.svg").string();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the drawer opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return DrawVectorPicture(path, picture);
    }
    return DecodeWithLoader(bytes, picture);
}

namespace {
gboolean AppendBytes(const gchar* buffer, gsize count, GError** /*error*/, gpointer out)
{
    static_cast<std::string*>(out)->append(buffer, count);
    // TRUE tells gdk-pixbuf to go on; FALSE would end the save as failed.
    return TRUE;
}
} // namespace

int SavePictureJpeg(const wxString& path, const CRgbaPicture& picture, int quality)
{
    if (!picture.IsOk())
        return IMAGE_ERROR_READ;
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    // JPEG has no alpha, so the pixbuf has 3 channels, and the copy below steps 4 bytes in the
    // source for 3 in the target.
    PixbufPtr pixbuf(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height));
    if (!pixbuf)
        return IMAGE_ERROR_READ;
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
    const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = picture.Row(y);
        guchar* dst = pixels + size_t(y) * size_t(stride);
        for (int x = 0; x < width; ++x, src += 4, dst += 3) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
    }
    std::string bytes;
    // gdk-pixbuf takes save options as pairs of strings ended by a null, so the quality is passed
    // as text.
    const std::string q = std::to_string(quality);
    GError* error = nullptr;
    if (!gdk_pixbuf_save_to_callback(pixbuf.get(), AppendBytes, &bytes, "jpeg", &error, "quality", q.c_str(),
                                     nullptr)) {
        if (error)
            g_error_free(error);
        return IMAGE_ERROR_FORMAT;
    }
    // The JPEG is complete in memory before the file is touched, so a failed encoding leaves an
    // existing file as it was.
    return WriteFileAtomically(path, bytes) ? PICTURE_FILE_OK : IMAGE_ERROR_OPEN;
}
