#include "core/logs/LogFile.h"

#include "core/files/RegularFile.h"
#include "core/logs/LogCursor.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// Records in a row that must carry their separators before the records after
// a tear count as realigned: one lone match may be data that looks like a
// separator.
constexpr int kRealignRecords = 3;

// Bytes the mark count reads at a time per reader: few system calls, and a
// block that stays in the core's own cache while it is counted, which a new
// process also faults in at little cost (the whole command on a cached
// 300 MB log: 12.7 ms with 128 KiB, 13.8 with 1 MiB, 14.0 with 32 KiB).
constexpr qint64 kMarkPassBlock = 128 << 10;
// A multiple of the largest folio the page cache keeps a file in (2 MiB on
// x86-64).
constexpr qint64 kMarkPassDropAlign = 4 << 20;
// A part of a shared-out pass is at least this long: below it, starting a
// thread costs more than the copying it takes over.
constexpr qint64 kMarkPassLeastPart = 2 << 20;
// Past this many readers the copying is held up by the memory, not the
// cores (a cached 300 MB log on an idle machine of 15 cores: 1 reader
// 15.8 ms, 2 9.5, 4 9.0, 8 5.4 to 6.1, 12 4.6 to 5.2, 15 4.9).
constexpr int kMarkPassMostReaders = 12;

// The kernel's answer to cachestat(2) (Linux 6.5), as <linux/mman.h> has it.
struct CacheStatRange {
    quint64 offset;
    quint64 length;
};
struct CacheStat {
    quint64 cached;
    quint64 dirty;
    quint64 writeback;
    quint64 evicted;
    quint64 recentlyEvicted;
};
#ifndef __NR_cachestat
#define __NR_cachestat 451
#endif

// Bytes of the first `size` of the file in the page cache, without reading
// any: −1 when the kernel cannot tell. Older kernels answer through
// mincore(2) on a mapping that is never read from, so a file cut short
// meanwhile cannot raise a signal.
qint64 cachedBytes(int fd, qint64 size)
{
    const long page = ::sysconf(_SC_PAGESIZE);
    CacheStatRange range{0, quint64(size)};
    CacheStat stat{};
    if (::syscall(__NR_cachestat, fd, &range, &stat, 0) == 0)
        return qint64(stat.cached) * page;
    if (size <= 0 || page <= 0)
        return -1;
    void *map = ::mmap(nullptr, std::size_t(size), PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED)
        return -1;
    std::vector<unsigned char> pages(std::size_t((size + page - 1) / page));
    qint64 resident = -1;
    if (::mincore(map, std::size_t(size), pages.data()) == 0)
        resident = std::count_if(pages.begin(), pages.end(), [](unsigned char p) { return (p & 1) != 0; }) *
                   qint64(page);
    ::munmap(map, std::size_t(size));
    return resident;
}

// How many readers count the marks of `bytes` of a log at once. A log that
// is mostly in the page cache is copied out by as many as the cores allow;
// one on the disk is read by one, from start to end: the disk gives no more
// to several readers at different places (here 5 GB/s for one, less for
// four or eight), and one stream keeps the kernel's read-ahead whole.
int markPassReaders(int fd, qint64 bytes)
{
    const unsigned cores = std::thread::hardware_concurrency();
    const qint64 byCores = std::min<qint64>(kMarkPassMostReaders, cores > 0 ? cores : 1);
    const qint64 bySize = std::max<qint64>(1, bytes / kMarkPassLeastPart);
    if (std::min(byCores, bySize) <= 1)
        return 1;
    // Where the kernel cannot tell, the log is taken as cached.
    const qint64 cached = cachedBytes(fd, bytes);
    if (cached >= 0 && cached < bytes / 4 * 3)
        return 1;
    return int(std::min(byCores, bySize));
}

} // namespace

LogFile::LogFile() = default;

LogFile::~LogFile()
{
    close();
}

void LogFile::close()
{
    m_file.reset();
    m_fd = -1;
    m_size.store(0, std::memory_order_relaxed);
    m_records.store(0, std::memory_order_relaxed);
    m_segments.clear();
    m_tears.clear();
    m_change.store(0, std::memory_order_relaxed);
    m_errno.store(0, std::memory_order_relaxed);
    m_path.clear();
    m_kind = {};
}

bool recordLooksValid(const LogKind &kind, const unsigned char *r)
{
    const int L = kind.recordLength;
    if (!kind.hasEngine())
        return r[0] == 0x80 + kind.gasLength - 4 && r[L - 1] == 0xFF;
    if (!kind.hasGas())
        return r[L - 1] == 0xFF;
    return r[kind.engineLength + 1] == 0xFE && r[L - 2] == 0xFF && r[L - 1] == 0xFF;
}

bool LogFile::open(const QString &path, QString *error)
{
    close();
    auto fail = [&](const QString &text) {
        close();
        if (error)
            *error = text;
        return false;
    };
    const QString name = QFileInfo(path).fileName();
    const QString ext = logExtensionOf(path);
    const auto kind = logKindForExtension(ext);
    if (!kind)
        return fail(u"Файл \"%1\" не є логом діагностики: розширення \"%2\" невідоме "
                    "(логи мають розширення від .log0 до .log9 або від .logs00 до .logs17)."_s
                        .arg(name, ext.isEmpty() ? u"(немає)"_s : ext.toLower()));
    auto file = std::make_unique<QFile>();
    // Read-only: a log is never written, whatever medium it lies on. A FIFO
    // or a device in a log's place would block or never end.
    QString refused;
    if (!openRegularFile(*file, path, &refused))
        return fail(refused);
    const qint64 size = file->size();
    const qint64 records = size / kind->recordLength;
    if (records <= 0)
        return fail(u"Файл \"%1\" не містить жодного цілого запису (запис %2 байт, у файлі %3 байт)."_s
                        .arg(name)
                        .arg(kind->recordLength)
                        .arg(size));
    if (records > std::numeric_limits<int>::max())
        return fail(u"Файл \"%1\" завеликий: понад %2 записів."_s.arg(name).arg(std::numeric_limits<int>::max()));

    m_file = std::move(file);
    m_fd = m_file->handle();
    m_kind = *kind;
    m_path = path;
    m_size.store(size, std::memory_order_relaxed);
    m_records.store(int(records), std::memory_order_relaxed);
    const LogCursor cursor(*this, m_kind.recordLength);
    const unsigned char *first = cursor.record(0);
    if (!first || !recordLooksValid(m_kind, first))
        return fail(u"Файл \"%1\" не схожий на лог діагностики типу \"%2\": роздільники записів "
                    "не на своїх місцях (файл іншого типу або пошкоджений)."_s
                        .arg(name, ext.toLower()));
    // A whole file ends with a record in its place; otherwise the records
    // are followed through the file to find where they are misaligned. An
    // unmarked engine record ends FF FF, so records shifted by one byte end
    // "in place" too: the record one byte further on tells them apart.
    const qint64 lastAt = (records - 1) * kind->recordLength;
    auto looksValidAt = [&](qint64 at) {
        const unsigned char *r = cursor.bytes(at, m_kind.recordLength);
        return r && recordLooksValid(m_kind, r);
    };
    if (!looksValidAt(lastAt) || (lastAt + 1 + kind->recordLength <= size && looksValidAt(lastAt + 1)))
        findSegments(size);
    return true;
}

void LogFile::findSegments(qint64 size)
{
    const qint64 L = m_kind.recordLength;
    const LogCursor c(*this, 1 << 20);
    auto valid = [&](qint64 at) {
        const unsigned char *r = c.bytes(at, L);
        return r && recordLooksValid(m_kind, r);
    };
    auto realignsAt = [&](qint64 at) {
        for (int k = 0; k < kRealignRecords; ++k) {
            const qint64 o = at + k * L;
            if (o + L > size)
                return k > 0;
            if (!valid(o))
                return false;
        }
        return true;
    };
    m_segments.clear();
    m_tears.clear();
    qint64 start = 0, at = 0;
    int index = 0;
    for (;;) {
        while (at + L <= size && valid(at))
            at += L;
        const int count = int((at - start) / L);
        m_segments.push_back({start, index, count});
        index += count;
        if (at + L > size)
            break;
        qint64 next = at + 1;
        while (next + L <= size && !realignsAt(next))
            ++next;
        // An unmarked engine record ends FF FF (its marker 255, then the
        // separator): one byte early looks right too. Where the next byte
        // starts records that look right as well, that one is where they are.
        for (int k = 0; k < kRealignRecords && next + 1 + L <= size && realignsAt(next + 1); ++k)
            ++next;
        LogTear tear;
        tear.offset = at;
        tear.lastBefore = index - 1;
        tear.realigned = next + L <= size;
        tear.length = (tear.realigned ? next : size) - at;
        m_tears.push_back(tear);
        if (!tear.realigned)
            break;
        start = at = next;
    }
    m_records.store(index, std::memory_order_relaxed);
}

qint64 LogFile::offsetInSegments(int i) const
{
    auto it = std::upper_bound(m_segments.begin(), m_segments.end(), i,
                               [](int index, const LogSegment &s) { return index < s.first; });
    const LogSegment &s = *std::prev(it);
    return s.offset + qint64(i - s.first) * m_kind.recordLength;
}

int LogFile::recordsWithin(qint64 size) const
{
    const qint64 L = m_kind.recordLength;
    if (m_segments.empty())
        return int(std::min<qint64>(size / L, recordCount()));
    int n = 0;
    for (const LogSegment &s : m_segments) {
        const qint64 whole = std::max<qint64>(0, (size - s.offset) / L);
        n += int(std::min<qint64>(whole, s.count));
        if (whole < s.count)
            break;
    }
    return n;
}

qint64 LogFile::trailingBytes() const
{
    if (!isOpen())
        return 0;
    if (!m_tears.empty() && !m_tears.back().realigned)
        return 0;
    return std::max<qint64>(0, fileSize() - recordOffset(recordCount()));
}

QString LogFile::baseName() const
{
    return logBaseNameOf(m_path);
}

QString LogFile::tearsText() const
{
    if (m_tears.empty())
        return {};
    QString text = u"Записи у файлі \"%1\" зміщені: файл пошкоджено посередині, частини запису бракує."_s.arg(
        QFileInfo(m_path).fileName());
    for (const LogTear &t : m_tears) {
        text += u"\nПісля запису %1: байти %2–%3 (%4 байт) не складають цілого запису; "_s.arg(t.lastBefore)
                    .arg(t.offset)
                    .arg(t.offset + t.length - 1)
                    .arg(t.length);
        text += t.realigned ? u"далі записи з %1 (байт %2)."_s.arg(t.lastBefore + 1).arg(t.offset + t.length)
                            : u"далі цілих записів немає."_s;
    }
    text += u"\nПоказано записи 0–%1, що лежать на своїх місцях."_s.arg(lastRecord());
    return text;
}

void LogFile::noteChange(Change c, int error) const
{
    if (c == Change::Unreadable) {
        m_errno.store(error, std::memory_order_relaxed);
        m_change.store(int(c), std::memory_order_relaxed);
        return;
    }
    int none = int(Change::None);
    m_change.compare_exchange_strong(none, int(c), std::memory_order_relaxed);
}

qint64 LogFile::readAt(qint64 offset, void *into, qint64 n) const
{
    if (m_fd < 0)
        return -1;
    if (offset < 0 || n <= 0)
        return 0;
    qint64 done = 0;
    while (done < n) {
        const ssize_t got = ::pread(m_fd, static_cast<char *>(into) + done, std::size_t(n - done), off_t(offset + done));
        if (got > 0) {
            done += got;
            continue;
        }
        if (got == 0)
            break;
        if (errno == EINTR)
            continue;
        noteChange(Change::Unreadable, errno);
        return done > 0 ? done : -1;
    }
    if (done < n && offset + n <= fileSize())
        noteChange(Change::Shrunk, 0);
    return done;
}

QByteArray LogFile::readRecord(int i) const
{
    if (i < 0 || i >= recordCount())
        return {};
    QByteArray r(m_kind.recordLength, '\0');
    if (readAt(recordOffset(i), r.data(), r.size()) != r.size())
        return {};
    return r;
}

bool LogFile::isMarked(int i) const
{
    return LogCursor(*this).isMarked(i);
}

int LogFile::markedCount(int readers) const
{
    if (!isOpen())
        return 0;
    const qint64 L = m_kind.recordLength;
    const int marker = m_kind.markerByte();
    const int records = recordCount();
    const qint64 perBlock = std::max<qint64>(1, kMarkPassBlock / L);
    const std::vector<LogSegment> runs =
        m_segments.empty() ? std::vector<LogSegment>{{0, 0, records}} : m_segments;
    const qint64 bytes = qint64(records) * L;
    if (readers <= 0)
        readers = markPassReaders(m_fd, bytes);
    readers = int(std::clamp<qint64>(readers, 1, std::max<qint64>(1, records / perBlock)));
    // One reader goes from start to end and the kernel reads ahead for it,
    // as far as the end of the file and no further. Readers of parts of the
    // file ask for their blocks only: read-ahead past a part's end would
    // bring in bytes the next reader has already counted and dropped, which
    // then stay cached after the pass (the disk busy with them meanwhile).
    ::posix_fadvise(m_fd, 0, 0, readers > 1 ? POSIX_FADV_RANDOM : POSIX_FADV_SEQUENTIAL);

    // The marks of records [from, to) in the order of the runs, into `n`;
    // false when a read came back short (the file lost bytes: readAt noted
    // it), the count then holding the records before it.
    const auto countPart = [&](int from, int to, int &n) {
        std::vector<unsigned char> block(std::size_t(perBlock * L));
        // The cache keeps a file in folios of up to a few MiB, aligned to
        // their size, and drops only folios wholly inside the range it is
        // given: what was read is dropped up to the last boundary of
        // kMarkPassDropAlign passed (from the first one after the part's
        // start), the rest after the pass.
        qint64 dropFrom = -1;
        const auto dropUpTo = [&](qint64 begin, qint64 end) {
            if (dropFrom < 0)
                dropFrom = (begin + kMarkPassDropAlign - 1) / kMarkPassDropAlign * kMarkPassDropAlign;
            const qint64 upTo = end / kMarkPassDropAlign * kMarkPassDropAlign;
            if (upTo > dropFrom) {
                ::posix_fadvise(m_fd, off_t(dropFrom), off_t(upTo - dropFrom), POSIX_FADV_DONTNEED);
                dropFrom = upTo;
            }
        };
        n = 0;
        for (const LogSegment &run : runs) {
            // After refit() the runs may hold more records than are left.
            const int count = std::min(run.count, records - run.first);
            const int a = std::max(from, run.first), b = std::min(to, run.first + count);
            for (int done = a; done < b;) {
                const int take = int(std::min<qint64>(perBlock, b - done));
                const qint64 at = run.offset + qint64(done - run.first) * L;
                const qint64 got = readAt(at, block.data(), take * L);
                const int whole = got > 0 ? int(got / L) : 0;
                for (int k = 0; k < whole; ++k)
                    n += block[std::size_t(k * L + marker)] == 240 ? 1 : 0;
                dropUpTo(at, at + std::max<qint64>(0, got));
                if (whole < take)
                    return false;
                done += take;
            }
            // The part ends here, or the runs hold no further record.
            if (count < run.count || run.first + count >= to)
                return true;
        }
        return true;
    };

    // Parts of the log are counted at once, all but the first in threads of
    // their own: copying out of the cache is most of the work, and it shares
    // out over the cores. A part counts only when every part before it was
    // read whole, as a single pass would stop at the first short read.
    struct Part {
        int count = 0;
        bool whole = true;
    };
    std::vector<Part> parts(static_cast<std::size_t>(readers));
    const auto countNth = [&](int i) {
        Part &p = parts[std::size_t(i)];
        p.whole = countPart(int(qint64(records) * i / readers), int(qint64(records) * (i + 1) / readers), p.count);
    };
    std::vector<std::thread> others;
    others.reserve(std::size_t(readers - 1));
    for (int i = 1; i < readers; ++i) {
        // Where no further thread can be had (a limit on threads), the part
        // is counted here: the parts do not depend on each other.
        try {
            others.emplace_back(countNth, i);
        } catch (const std::system_error &) {
            countNth(i);
        }
    }
    countNth(0);
    for (std::thread &t : others)
        t.join();
    int n = 0;
    for (const Part &p : parts) {
        n += p.count;
        if (!p.whole)
            break;
    }
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_DONTNEED);
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_NORMAL);
    return n;
}

qint64 LogFile::sizeOnDisk() const
{
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return -1;
    return qint64(st.st_size);
}

bool LogFile::changedUnderUs() const
{
    if (!isOpen())
        return false;
    if (change() != Change::None)
        return true;
    const qint64 now = sizeOnDisk();
    return now < fileSize();
}

QString LogFile::changeText() const
{
    const QString name = QFileInfo(m_path).fileName();
    const qint64 now = sizeOnDisk();
    if (change() == Change::Unreadable || now < 0)
        return u"Файл \"%1\" більше не читається: %2."_s.arg(
            name, QString::fromLocal8Bit(std::strerror(m_errno.load(std::memory_order_relaxed))));
    return u"Файл \"%1\" зменшився під час читання: у ньому лишилося %2 байт із %3."_s.arg(name).arg(now).arg(
        fileSize());
}

bool LogFile::refit()
{
    if (!isOpen())
        return false;
    const qint64 now = sizeOnDisk();
    const int before = recordCount();
    if (now >= 0 && now < fileSize()) {
        m_size.store(now, std::memory_order_relaxed);
        m_records.store(recordsWithin(now), std::memory_order_relaxed);
    }
    m_change.store(int(Change::None), std::memory_order_relaxed);
    return recordCount() < before;
}

} // namespace ventrak
