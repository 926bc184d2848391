/*
 * Turns a fatal signal into a text log and then starts a separate report program that is handed
 * the log's path. install collects paths, names, system data and socket addresses into the one
 * static record g while the process is healthy, and the handler works from that record. On a
 * signal, crashSignalHandler claims the process for one thread, notifies two local sockets, writes
 * the log through the fixed buffer in g, starts the report and lets the signal's default action
 * end the process. The handler runs on an alternate stack; install sets one for its calling
 * thread, and the replaced pthread_create gives one to threads started afterwards. Threads already
 * running at install get none here, so install belongs before they start.
 */
#include "crashhandler.h"

#include "desktop/localsocketpath.h"
#include "core/fileversioninfo.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <elf.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <pwd.h>
#include <pthread.h>
#include <signal.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysinfo.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

extern char **environ;

namespace CrashHandler {

namespace {

// A piece begun at or below this level still has at least 1024 of the buffer's 8192 bytes free, so
// short pieces reach the file whole.
constexpr size_t FlushAt = 7168;
// This is 768 rows of 16 bytes. It is also the size of g.stackCopy, so writeStack must not ask
// safeRead for more.
constexpr size_t StackDumpBytes = 12288;
// The size of every alternate stack made here. The handler's whole call chain has to fit,
// including the path and version text arrays that printModule keeps in its frame.
constexpr size_t AltStackBytes = 256 * 1024;

// A socket address worked out in advance. A length of 0 means there is no usable address, and tell
// then does nothing.
struct Endpoint
{
    sockaddr_un address;
    socklen_t length = 0;
    // Ordinary code changes this through setLinks while a handler may interrupt it, hence the
    // signal-safe type.
    volatile sig_atomic_t linked = 0;
};

// Everything the handler reads, made by install.
struct Prepared
{
    bool installed = false;
    char logPath[PATH_MAX] = {};
    char programPath[PATH_MAX] = {};
    char programName[NAME_MAX + 1] = {};
    char version[32] = {};
    char userName[128] = {};
    char osName[256] = {};
    char osVersion[128] = {};
    long processors = 0;
    char reportPath[PATH_MAX] = {};
    char title[128] = {};
    // Four arguments and the null pointer that execve needs at the end. The entries point into
    // this same record, so it must not be moved or copied.
    char *reportArgv[5] = {};
    Endpoint player;
    Endpoint tags;
    // Both bounds stay 0 when the main stack could not be found; writeStack then treats no address
    // as part of it.
    uintptr_t mainStackLow = 0;
    uintptr_t mainStackHigh = 0;
    long pageSize = 4096;
    char buffer[8192] = {};
    size_t fill = 0;
    int fd = -1;
    // Kept here and not in a local array, so the copy takes nothing from the alternate stack.
    unsigned char stackCopy[StackDumpBytes] = {};
};

// Static storage, so the handler needs no allocation to reach it. Its buffer, fill and fd have no
// lock; they rely on g_runningThread letting a single thread write the log.
Prepared g;
// The thread running the handler (0: none); the handler runs once per process.
std::atomic<long> g_runningThread{0};
const int HookedSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// ---- log output without the heap --------------------------------------------------

void flushLog()
{
    // A write may take only part of the buffer, so the loop continues from what was accepted and
    // repeats after an interruption.
    size_t done = 0;
    while (g.fd >= 0 && done < g.fill) {
        const ssize_t wrote = write(g.fd, g.buffer + done, g.fill - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        // An error such as a full disk drops the rest of the buffer. The fill is reset all the
        // same, so putChar has room again and the handler cannot hang here.
        if (wrote <= 0)
            break;
        done += size_t(wrote);
    }
    g.fill = 0;
}

// Each piece starts with the check: a full buffer goes to the file first.
void beginPiece()
{
    if (g.fill > FlushAt)
        flushLog();
}

void putChar(char c)
{
    // The second guard, for pieces longer than the room beginPiece leaves, such as a long path.
    if (g.fill >= sizeof g.buffer)
        flushLog();
    g.buffer[g.fill++] = c;
}

void put(const char *text)
{
    beginPiece();
    // A null pointer prints nothing, the same as an empty text.
    for (; text && *text; ++text)
        putChar(*text);
}

void putDec(long long value, int width = 0, bool leftAlign = false)
{
    char digits[24];
    int n = 0;
    // Adding 1 before negating keeps the smallest long long from overflowing: -5 becomes 4 and
    // then 5, and the minimum works the same way.
    unsigned long long v = value < 0 ? (unsigned long long)(-(value + 1)) + 1 : (unsigned long long)value;
    // The body runs at least once so that 0 prints as "0". Digits are collected from the lowest up
    // and written out backwards below.
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v && n < int(sizeof digits));
    const int length = n + (value < 0 ? 1 : 0);
    if (!leftAlign)
        for (int i = length; i < width; ++i)
            putChar(' ');
    if (value < 0)
        putChar('-');
    while (n > 0)
        putChar(digits[--n]);
    if (leftAlign)
        for (int i = length; i < width; ++i)
            putChar(' ');
}

void putZero2(int value)
{
    putChar(char('0' + (value / 10) % 10));
    putChar(char('0' + value % 10));
}

// The width is a minimum filled with zeros: 0x1f with width 4 gives "001f", while a longer value
// is printed in full. Sixteen digits hold any 64-bit value.
void putHex(unsigned long long value, int width)
{
    static const char hex[] = "0123456789abcdef";
    char digits[16];
    int n = 0;
    do {
        digits[n++] = hex[value & 0xf];
        value >>= 4;
    } while (value && n < 16);
    for (int i = n; i < width; ++i)
        putChar('0');
    while (n > 0)
        putChar(digits[--n]);
}

void putHex0x(unsigned long long value, int width)
{
    put("0x");
    putHex(value, width);
}

// "%d/%d/%d %02d:%02d:%02d" (month, day, year) of a time in UTC.
void putTime(time_t when)
{
    // The date is computed by hand because the C library's time conversions are not safe inside a
    // signal handler.
    long long days = when / 86400;
    long long secs = when % 86400;
    // Division truncates toward zero, so a time before 1970 needs correcting: -1 becomes day -1
    // with 86399 seconds, the last second of 1969.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    // Days since 1970-01-01 to a civil date.
    days += 719468;
    // The calendar repeats every 400 years, or 146097 days. Years are counted from March here,
    // which puts the leap day at the very end of a year. The adjustment for negative days makes
    // the division round down.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    // The year within the 400-year block, with the leap days taken out first. Day 11016 since 1970
    // becomes 730484, which is block 4 and day 146096 in it; this line gives 399, so the
    // March-based year is 1999.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long year = yoe + era * 400;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0. Continuing the example, day 365 of the year gives month 11 and
    // day 29, and 11 maps to February.
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the next calendar year, so the example ends as 2/29/2000.
    if (month <= 2)
        ++year;
    putDec(month);
    putChar('/');
    putDec(day);
    putChar('/');
    putDec(year);
    putChar(' ');
    putZero2(int(secs / 3600));
    putChar(':');
    putZero2(int(secs / 60 % 60));
    putChar(':');
    putZero2(int(secs % 60));
}

// Reads memory that may not be there; the bytes read.
size_t safeRead(void *to, uintptr_t from, size_t bytes)
{
    // The kernel does the copying, so a bad address makes the call fail or return less instead of
    // raising a second fault in the handler. Callers must use the returned count.
    iovec local{to, bytes};
    iovec remote{reinterpret_cast<void *>(from), bytes};
    const ssize_t got = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    return got > 0 ? size_t(got) : 0;
}

// ---- what happened ---------------------------------------------------------------

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

// A signal another process (or this one) sent with kill, raise or sigqueue
// names no fault: si_code says so, and its address field is none.
bool sentSignal(const siginfo_t *info)
{
    return info->si_code <= 0;
}

const char *description(int sig, const siginfo_t *info, uintptr_t sp)
{
    // Tested before the signal number, because a sent SIGSEGV carries no fault address that could
    // be compared with the stack pointer.
    if (sentSignal(info))
        return "a Signal Sent From Outside";
    switch (sig) {
    case SIGSEGV: {
        // A fault next to the stack pointer is the stack's guard page.
        const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
        // The window runs from just under 64 KiB below the stack pointer to just under 4 KiB above
        // it. With sp at 0x7ffe0000, address 0x7ffdfff8 counts as an overflow and 0x7ffc0000 does
        // not. Adding to the address instead of subtracting from sp avoids wrapping at small
        // values, and a null address is excluded outright.
        if (address && address + 65536 > sp && address < sp + 4096)
            return "a Stack Overflow";
        return "an Access Violation";
    }
    case SIGFPE:
        switch (info->si_code) {
        case FPE_INTDIV: return "an Integer Divide by Zero";
        case FPE_INTOVF: return "an Integer Overflow";
        case FPE_FLTDIV: return "a Float Divide by Zero";
        case FPE_FLTOVF: return "a Float Overflow";
        case FPE_FLTUND: return "a Float Underflow";
        case FPE_FLTRES: return "a Float Inexact Result";
        case FPE_FLTINV: return "a Float Invalid Operation";
        case FPE_FLTSUB: return "a Array Bounds Exceeded";
        default: return "an Unknown exception type";
        }
    case SIGILL:
        if (info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG)
            return "a Privileged Instruction";
        return "an Illegal Instruction";
    case SIGBUS:
        if (info->si_code == BUS_ADRALN)
            return "a Datatype Misalignment";
        return "an In Page Error";
    default:
        return "an Unknown exception type";
    }
}

// Reads the tracer's process number from the kernel's status text. Every failure answers false, so
// the report program is started when in doubt.
bool debuggerAttached()
{
    const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[4096];
    // One byte is held back for the terminator that strstr needs.
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    if (got <= 0)
        return false;
    text[got] = 0;
    const char *at = strstr(text, "TracerPid:");
    if (!at)
        return false;
    // Steps over the ten characters of "TracerPid:". The number has no leading zeros, so a first
    // digit other than 0 means a tracer is present.
    at += 10;
    while (*at == ' ' || *at == '\t')
        ++at;
    return *at && *at != '0';
}

// ---- the modules -----------------------------------------------------------------

struct ModuleWalk
{
    uintptr_t findAddress = 0;
    // Points at the loader's own string or at g.programPath; nothing is copied, so it holds only
    // while the module stays loaded.
    const char *found = nullptr;
    int number = 0;
    bool print = false;
};

const char *modulePath(const dl_phdr_info *info)
{
    // The loader reports the main program with an empty name, so the path stored by install stands
    // in for it.
    return (info->dlpi_name && info->dlpi_name[0]) ? info->dlpi_name : g.programPath;
}

void moduleRange(const dl_phdr_info *info, uintptr_t *low, uintptr_t *high)
{
    *low = UINTPTR_MAX;
    *high = 0;
    // The range spans from the lowest to the highest loadable segment, gaps included: segments at
    // offset 0 of size 0x1000 and at 0x3000 of size 0x500 give 0x3500 bytes. With no such segment
    // low stays above high, which walkModule takes as a module to skip.
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD)
            continue;
        const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
        if (start < *low)
            *low = start;
        if (start + ph.p_memsz > *high)
            *high = start + ph.p_memsz;
    }
}

// UTF-8 to UTF-16 for the version reader (bytes that are not UTF-8 pass as
// Latin-1).
void widenPath(const char *path, char16_t *out, size_t units)
{
    size_t o = 0;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(path);
    // Room is kept for a surrogate pair and the terminator; a longer path is cut.
    while (*p && o + 2 < units) {
        uint32_t c = *p;
        int more = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
        bool ok = true;
        // Once a byte fails the test the later ones are no longer read. A sequence cut off by the
        // end of the text therefore stops at the terminator.
        for (int i = 1; i <= more; ++i)
            ok = ok && (p[i] & 0xc0) == 0x80;
        if (more && ok) {
            // Strips the length bits from the lead byte. For 0xc3 0xa9 the mask is 0x1f, which
            // leaves 3, and adding the six bits 0x29 gives 0xe9.
            c &= 0x3f >> more;
            for (int i = 1; i <= more; ++i)
                c = (c << 6) | (p[i] & 0x3f);
            p += more + 1;
        } else {
            ++p;
        }
        // Values past 16 bits become a surrogate pair: 0x1f3b5 less 0x10000 is 0xf3b5, which
        // splits into 0xd83c and 0xdfb5.
        if (c >= 0x10000) {
            c -= 0x10000;
            out[o++] = char16_t(0xd800 + (c >> 10));
            out[o++] = char16_t(0xdc00 + (c & 0x3ff));
        } else {
            out[o++] = char16_t(c);
        }
    }
    out[o] = 0;
}

void putWide(const char16_t *text)
{
    // A UTF-16 unit takes at most three bytes in UTF-8; a surrogate pair takes four for its two
    // units.
    char narrow[FileVersionInfo::TextUnits * 3];
    if (utf16ToUtf8(text, narrow, sizeof narrow))
        put(narrow);
}

void printModule(const char *path, uintptr_t base, uintptr_t size, int number)
{
    put("Module ");
    putDec(number);
    put("\r\n");
    put(path);
    put("\r\n");
    put("Image Base: ");
    putHex0x(base, 16);
    put("  Image Size: ");
    putHex0x(size, 8);
    put("\r\n");
    struct stat st;
    // The file may have been replaced or deleted since it was loaded. The entry is still written
    // then, with zeros and no file time.
    const bool haveFile = stat(path, &st) == 0;
    put("Checksum:   ");
    putHex0x(0, 8);
    put("  Time Stamp: ");
    putHex0x(haveFile ? uint32_t(st.st_mtime) : 0, 8);
    put("\r\n");
    put("File Size:  ");
    putDec(haveFile ? (long long)st.st_size : 0, 10, true);
    put("  File Time:  ");
    if (haveFile)
        putTime(st.st_mtime);
    put("\r\n");
    char16_t wide[FileVersionInfo::TextUnits];
    widenPath(path, wide, FileVersionInfo::TextUnits);
    FileVersionInfo version(wide);
    char16_t text[FileVersionInfo::TextUnits];
    put("Version Information:\r\n");
    put("   Company:    ");
    if (version.companyName(text, sizeof text))
        putWide(text);
    put("\r\n   Product:    ");
    if (version.productName(text, sizeof text))
        putWide(text);
    put("\r\n   FileDesc:   ");
    if (version.fileDescription(text, sizeof text))
        putWide(text);
    uint16_t numbers[4];
    version.fileVersion(numbers);
    put("\r\n   FileVer:    ");
    for (int i = 0; i < 4; ++i) {
        if (i)
            putChar('.');
        putDec(numbers[i]);
    }
    version.productVersion(numbers);
    put("\r\n   ProdVer:    ");
    for (int i = 0; i < 4; ++i) {
        if (i)
            putChar('.');
        putDec(numbers[i]);
    }
    put("\r\n\r\n");
    version.release();
}

// The callback of dl_iterate_phdr: returning 1 ends the walk at the module that was found,
// returning 0 goes on to the next.
int walkModule(dl_phdr_info *info, size_t, void *data)
{
    auto *walk = static_cast<ModuleWalk *>(data);
    uintptr_t low = 0;
    uintptr_t high = 0;
    moduleRange(info, &low, &high);
    if (low >= high)
        return 0;
    const char *path = modulePath(info);
    if (!walk->print) {
        if (walk->findAddress >= low && walk->findAddress < high) {
            walk->found = path;
            return 1;
        }
        return 0;
    }
    // A module without a file of its own (the kernel's vdso) is left out.
    struct stat st;
    if (stat(path, &st) != 0)
        return 0;
    // The number rises only for modules that are printed, so the list counts from 1 without gaps.
    printModule(path, low, high - low, ++walk->number);
    return 0;
}

const char *baseName(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// ---- the log ---------------------------------------------------------------------

void writeRegisters(const ucontext_t *context)
{
#if defined(__x86_64__)
    const greg_t *r = context->uc_mcontext.gregs;
    auto reg = [](const char *name, greg_t value) {
        put(name);
        putHex0x(static_cast<unsigned long long>(value), 16);
    };
    put("\r\nContext:\r\n");
    reg("RDI:    ", r[REG_RDI]);
    reg("  RSI: ", r[REG_RSI]);
    reg("  RAX:   ", r[REG_RAX]);
    put("\r\n");
    reg("RBX:    ", r[REG_RBX]);
    reg("  RCX: ", r[REG_RCX]);
    reg("  RDX:   ", r[REG_RDX]);
    put("\r\n");
    reg("R8:     ", r[REG_R8]);
    reg("  R9:  ", r[REG_R9]);
    reg("  R10:   ", r[REG_R10]);
    put("\r\n");
    reg("R11:    ", r[REG_R11]);
    reg("  R12: ", r[REG_R12]);
    reg("  R13:   ", r[REG_R13]);
    put("\r\n");
    reg("R14:    ", r[REG_R14]);
    reg("  R15: ", r[REG_R15]);
    put("\r\n");
    reg("RIP:    ", r[REG_RIP]);
    reg("  RBP: ", r[REG_RBP]);
    // The kernel packs the segment registers into one 64-bit value, with CS in the lowest 16 bits
    // and SS in the highest. The mask on SS also removes the sign bits that the right shift brings
    // in.
    reg("  SegCs: ", r[REG_CSGSFS] & 0xffff);
    put("\r\n");
    reg("EFlags: ", r[REG_EFL]);
    reg("  RSP: ", r[REG_RSP]);
    reg("  SegSs: ", (r[REG_CSGSFS] >> 48) & 0xffff);
    put("\r\n");
#else
    Q_UNUSED(context)
    put("\r\nContext:\r\n");
#endif
}

void writeStack(uintptr_t sp)
{
    put("\r\n\r\nStack:\r\n");
    uintptr_t end = sp + StackDumpBytes;
    // Near the top of the main stack the dump ends where the stack ends, so no read is attempted
    // beyond it.
    if (sp >= g.mainStackLow && sp < g.mainStackHigh && g.mainStackHigh < end)
        end = g.mainStackHigh;
    const size_t wanted = size_t(end - sp);
    // Rounded down to whole 4-byte words, since the rows print words: 4098 bytes read become 4096.
    const size_t got = safeRead(g.stackCopy, sp, wanted) & ~size_t(3);
    for (size_t row = 0; row < got; row += 16) {
        put("0x");
        putHex(sp + row, 16);
        put(": ");
        // The last row may be short. With 8 bytes left it has two words, and two blanks of nine
        // characters keep the text column in line.
        const size_t words = (got - row) >= 16 ? 4 : (got - row) / 4;
        for (size_t w = 0; w < words; ++w) {
            uint32_t word;
            std::memcpy(&word, g.stackCopy + row + w * 4, 4);
            putHex(word, 8);
            putChar(' ');
        }
        for (size_t w = words; w < 4; ++w)
            put("         ");
        for (size_t b = 0; b < words * 4; ++b) {
            const unsigned char c = g.stackCopy[row + b];
            putChar(c < 32 || c >= 127 ? '.' : char(c));
        }
        put("\r\n");
    }
    // The note appears when at least a page is missing and sp is not on the known main stack. A
    // smaller shortfall passes without a note.
    if (got < wanted && got + 4096 <= wanted && !(sp >= g.mainStackLow && sp < g.mainStackHigh))
        put("Exception encountered during stack dump.\r\n");
    put("\r\n");
}

// False when the log could not be made.
bool writeLog(int sig, const siginfo_t *info, const ucontext_t *context)
{
    // The previous log has to go first, because O_EXCL refuses an existing name. Creating the file
    // anew also ensures that the 0600 mode applies and that no link is followed.
    unlink(g.logPath);
    g.fd = open(g.logPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (g.fd < 0)
        return false;
    g.fill = 0;
#if defined(__x86_64__)
    const uintptr_t ip = uintptr_t(context->uc_mcontext.gregs[REG_RIP]);
    const uintptr_t sp = uintptr_t(context->uc_mcontext.gregs[REG_RSP]);
    const unsigned cs = unsigned(context->uc_mcontext.gregs[REG_CSGSFS] & 0xffff);
#else
    const uintptr_t ip = 0, sp = reinterpret_cast<uintptr_t>(&sig);
    const unsigned cs = 0;
#endif
    ModuleWalk find;
    find.findAddress = ip;
    // This walk comes before any output because the log's opening lines name the module that holds
    // the instruction pointer.
    dl_iterate_phdr(walkModule, &find);
    const char *faultModule = find.found ? baseName(find.found) : "Unknown";

    put(g.programName);
    put(" (");
    put(g.version);
    put("   ) caused ");
    put(description(sig, info, sp));
    put(" (signal ");
    putDec(sig);
    put(", ");
    put(signalName(sig));
    put(") \r\nin module ");
    put(faultModule);
    put(" at ");
    putHex(cs, 4);
    putChar(':');
    putHex(ip, 16);
    put(".\r\n\r\n");

    put("Exception handler called in crashSignalHandler.\r\n");
    put("Error occurred at ");
    putTime(time(nullptr));
    put(".\r\n");
    put(g.programPath);
    put(", run by ");
    put(g.userName);
    put(".\r\n");
    put("Operating system:  ");
    put(g.osName);
    put(" (");
    put(g.osVersion);
    put(").\r\n");
    putDec(g.processors);
    put(" processor(s), type 8664.\r\n");

    struct sysinfo mem;
    if (sysinfo(&mem) == 0) {
        // The kernel gives memory sizes in units of mem_unit bytes; 0 is taken as 1 so that the
        // totals do not vanish.
        const unsigned long long unit = mem.mem_unit ? mem.mem_unit : 1;
        const unsigned long long total = mem.totalram * unit;
        const unsigned long long free = (mem.freeram + mem.bufferram) * unit;
        // Buffers count as free memory. With 16000 MBytes in total and 4000 free this prints 75,
        // and a total of 0 prints 0 instead of dividing by it.
        putDec(total ? (long long)((total - free) * 100 / total) : 0);
        put("% memory in use.\r\n");
        putDec((long long)(total >> 20));
        put(" MBytes physical memory.\r\n");
        putDec((long long)(free >> 20));
        put(" MBytes physical memory free.\r\n");
        putDec((long long)((mem.totalswap * unit) >> 20));
        put(" MBytes paging file.\r\n");
        putDec((long long)((mem.freeswap * unit) >> 20));
        put(" MBytes paging file free.\r\n");
    }
    // The user part of the address space (47 bits) and what this process
    // has not mapped of it.
    const unsigned long long space = 1ULL << 47;
    unsigned long long mapped = 0;
    const int statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (statm >= 0) {
        char text[64] = {};
        if (read(statm, text, sizeof text - 1) > 0) {
            // The first number in statm is the mapped size in pages. It is parsed by hand up to
            // the first character that is not a digit, and stays 0 if the file cannot be read.
            for (const char *c = text; *c >= '0' && *c <= '9'; ++c)
                mapped = mapped * 10 + unsigned(*c - '0');
        }
        close(statm);
    }
    mapped *= (unsigned long long)g.pageSize;
    putDec((long long)(space >> 20));
    put(" MBytes user address space.\r\n");
    // 100000 pages of 4096 bytes leave 134217337 of the 134217728 MBytes. A mapped size at or
    // above the whole space is ignored, so the subtraction cannot wrap.
    putDec((long long)((space - (mapped < space ? mapped : 0)) >> 20));
    put(" MBytes user address space free.\r\n");

    if (sentSignal(info)) {
        put("The signal was sent by process ");
        putDec((long long)info->si_pid);
        put(" (user ");
        putDec((long long)info->si_uid);
        put("); it names no faulting address.\r\n");
    } else if (sig == SIGSEGV) {
        bool write = false;
#if defined(__x86_64__)
        // Bit 1 of the processor's page-fault error code is set for a write and clear for a read.
        write = (context->uc_mcontext.gregs[REG_ERR] & 2) != 0;
#endif
        put(write ? "Write to" : "Read from");
        put(" location ");
        putHex(reinterpret_cast<uintptr_t>(info->si_addr), 16);
        put(" caused an access violation.\r\n");
    }

    writeRegisters(context);

    put("\r\nBytes at CS:RIP:\r\n");
    for (int i = 0; i < 16; ++i) {
        unsigned char byte = 0;
        // Read one byte at a time, so code that ends at an unmapped page still shows the bytes
        // before it. After a jump to a null address the row shows question marks.
        if (safeRead(&byte, ip + uintptr_t(i), 1) == 1) {
            putHex(byte, 2);
            putChar(' ');
        } else {
            put("?? ");
        }
    }

    writeStack(sp);

    ModuleWalk list;
    list.print = true;
    dl_iterate_phdr(walkModule, &list);

    put("\r\n===== [end of ERRORLOG.TXT] =====\r\n");
    // The buffer must reach the file before it is closed, and the log must be complete before the
    // report program opens it.
    flushLog();
    close(g.fd);
    g.fd = -1;
    return true;
}

void tell(const Endpoint &endpoint, const char *message)
{
    if (!endpoint.linked || !endpoint.length)
        return;
    // A non-blocking socket, so a listener that is stuck or has a full queue cannot hold up the
    // log. The message gets one attempt and its loss is accepted.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    if (connect(fd, reinterpret_cast<const sockaddr *>(&endpoint.address), endpoint.length) == 0) {
        const ssize_t wrote = write(fd, message, strlen(message));
        (void)wrote;
    }
    close(fd);
}

void startReport()
{
    if (!g.reportPath[0])
        return;
    // A raw clone runs no fork handlers of the libraries.
    const long pid = syscall(SYS_clone, SIGCHLD, nullptr, nullptr, nullptr, nullptr);
    // The child has its own copy of the memory and runs nothing but execve. If that fails, _exit
    // leaves without the exit handlers and stream flushing that belong to the crashed program.
    if (pid == 0) {
        execve(g.reportPath, g.reportArgv, environ);
        _exit(127);
    }
}

void crashSignalHandler(int sig, siginfo_t *info, void *context)
{
    const long self = syscall(SYS_gettid);
    long none = 0;
    // On failure the exchange stores the owner's thread number in none, which tells a fault within
    // the handler from one on another thread. The claim is never given back.
    if (!g_runningThread.compare_exchange_strong(none, self)) {
        if (none == self) {
            // A fault inside the handler: the end, with the log as far as it got.
            signal(sig, SIG_DFL);
            raise(sig);
            // Reached only if raise returns. The status follows the shell's convention, so signal
            // 11 gives 139.
            _exit(128 + sig);
        }
        // A fault on another thread meanwhile: that thread waits; the
        // process ends when the running handler is done.
        for (;;)
            pause();
    }
    // Sent before the log is written, so the listeners hear of the crash even if writing the log
    // fails.
    tell(g.player, "2|");
    tell(g.tags, "1|");
    // The report program shows the log: without one it is not started.
    if (writeLog(sig, info, static_cast<const ucontext_t *>(context)) && !debuggerAttached())
        startReport();
    // The fault's own course: a sent signal is raised again, a real fault
    // happens again once the handler returns.
    signal(sig, SIG_DFL);
    // Returning from a sent signal would simply let the program run on, so it has to be raised
    // again. That includes the SIGABRT of abort, which arrives as a sent signal.
    if (sentSignal(info))
        raise(sig);
}

// ---- a stack of its own for the handler on every thread -----------------------------

// The alternate signal stack belongs to one thread, and a thread that
// overflows its stack without one ends with no log. Every thread started
// once the handler is installed gets one: pthread_create is taken over
// below (Qt's threads, the audio layer's and the libraries' all start
// through it) and starts the thread's own function on a stack of its own.
// The sanitizers take pthread_create over themselves and give each thread
// its stack for their own handler; their builds leave it to them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ONDAVIA_THREAD_STACKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ONDAVIA_THREAD_STACKS 0
#endif
#endif
#ifndef ONDAVIA_THREAD_STACKS
#define ONDAVIA_THREAD_STACKS 1
#endif

// Switches the replaced pthread_create over to alternate stacks. It is defined outside the
// condition because install sets it in sanitizer builds too.
std::atomic<bool> g_threadStacks{false};

#if ONDAVIA_THREAD_STACKS

using ThreadCreate = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);

ThreadCreate realThreadCreate()
{
    // Finds the next definition of pthread_create after the one in this program; a plain call
    // would come back to the replacement and recurse. It is looked up once and may be null.
    static const ThreadCreate real = reinterpret_cast<ThreadCreate>(dlsym(RTLD_NEXT, "pthread_create"));
    return real;
}

// Carries the caller's function and argument into the new thread. pthread_create allocates it, and
// the new thread frees it once it runs.
struct ThreadStart
{
    void *(*function)(void *);
    void *argument;
};

// The calling thread's own alternate stack, for as long as it runs; none is
// made for a thread that has one already.
class ThreadAltStack
{
public:
    ThreadAltStack()
    {
        stack_t current;
        if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
            return;
        // If no memory can be had the thread still runs, just without an alternate stack of its
        // own.
        void *memory = mmap(nullptr, AltStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return;
        stack_t alt;
        alt.ss_sp = memory;
        alt.ss_size = AltStackBytes;
        alt.ss_flags = 0;
        if (sigaltstack(&alt, nullptr) != 0) {
            munmap(memory, AltStackBytes);
            return;
        }
        // Set only once the stack is in use, so the destructor leaves alone a stack that somebody
        // else installed.
        m_memory = memory;
    }
    // Also when the thread ends by pthread_exit or is cancelled.
    ~ThreadAltStack()
    {
        if (!m_memory)
            return;
        // The stack is switched off before its memory is unmapped; in the other order a signal in
        // between would run on memory that is gone.
        stack_t off;
        std::memset(&off, 0, sizeof off);
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(m_memory, AltStackBytes);
    }
    // A copy would unmap the same memory a second time.
    ThreadAltStack(const ThreadAltStack &) = delete;
    ThreadAltStack &operator=(const ThreadAltStack &) = delete;

private:
    void *m_memory = nullptr;
};

void *startWithAltStack(void *data)
{
    // Copied and freed before the function runs, since a thread that ends with pthread_exit does
    // not come back to this line.
    const ThreadStart start = *static_cast<ThreadStart *>(data);
    std::free(data);
    // Must stay a local of this frame: it then covers the whole run of the thread's function and
    // is taken down when that returns or is unwound.
    ThreadAltStack stack;
    return start.function(start.argument);
}

#endif // ONDAVIA_THREAD_STACKS

void copyText(char *to, size_t size, const QByteArray &text)
{
    // Longer text is cut to size - 1 bytes, so a 32-byte field keeps 31, and the cut may fall
    // inside a UTF-8 character. A size of 0 would wrap, so the array needs at least one byte.
    const size_t n = size_t(text.size()) < size - 1 ? size_t(text.size()) : size - 1;
    std::memcpy(to, text.constData(), n);
    to[n] = 0;
}

void prepareEndpoint(Endpoint &endpoint, const QString &name)
{
    // Cleared first, so that each early return leaves an endpoint that tell ignores.
    endpoint.length = 0;
    const QByteArray path = QFile::encodeName(PlatformDesktop::LocalSocketPath::forName(name));
    // The path and its terminator must both fit. A path that is too long is refused and not cut,
    // since a shortened one would name a different socket.
    if (name.isEmpty() || path.isEmpty() || size_t(path.size()) >= sizeof endpoint.address.sun_path)
        return;
    std::memset(&endpoint.address, 0, sizeof endpoint.address);
    endpoint.address.sun_family = AF_UNIX;
    std::memcpy(endpoint.address.sun_path, path.constData(), size_t(path.size()));
    // Covers the family field, the path and its terminator: a 20-byte path after the 2-byte family
    // gives 23.
    endpoint.length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(path.size()) + 1);
}

void findMainStack()
{
    // The top of the main stack: the kernel puts the program's file name
    // last, a pointer's width below the stack's end. The stack grows down to
    // its limit. (Reading the "[stack]" line of /proc/self/maps costs a few
    // milliseconds of the start with some hundred libraries mapped.)
    if (const auto *file = reinterpret_cast<const char *>(getauxval(AT_EXECFN))) {
        const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
        // Adds the name, its terminator and the pointer's width, then rounds up to a page. A
        // 15-character name at an address ending in fe8 comes to exactly the next page boundary,
        // which the rounding leaves as it is.
        const uintptr_t high = (uintptr_t(file) + std::strlen(file) + 1 + sizeof(void *) + page - 1) & ~(page - 1);
        // 8 MiB is assumed when the limit is infinite or too large to fit below the stack's top.
        uintptr_t size = uintptr_t(8) << 20;
        rlimit limit;
        if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < high)
            size = uintptr_t(limit.rlim_cur);
        const uintptr_t here = uintptr_t(__builtin_frame_address(0));
        // The result is accepted only if the current frame lies inside it. On a thread other than
        // the main one this test fails and the maps file is read instead.
        if (here < high && high - here < size) {
            g.mainStackLow = high - size;
            g.mainStackHigh = high;
            return;
        }
    }
    // The "[stack]" line of the process's maps.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = maps.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (!line.endsWith("[stack]"))
            continue;
        // The line starts with the range as two hexadecimal numbers, such as 7ffc1000-7ffc3000,
        // followed by a space.
        const QByteArray range = line.left(line.indexOf(' '));
        const int dash = range.indexOf('-');
        g.mainStackLow = uintptr_t(range.left(dash).toULongLong(nullptr, 16));
        g.mainStackHigh = uintptr_t(range.mid(dash + 1).toULongLong(nullptr, 16));
        return;
    }
}

} // namespace

bool install(const Setup &setup)
{
    // A second call changes nothing: the first setup stays in force and its values are not
    // replaced.
    if (g.installed)
        return true;
    const QString folder = PlatformDesktop::LocalSocketPath::userSocketDir();
    // Without a folder for the log nothing is hooked, and the signals keep the handling they had.
    if (folder.isEmpty())
        return false;
    copyText(g.logPath, sizeof g.logPath, QFile::encodeName(QDir(folder).filePath(QStringLiteral("ERRORLOG.TXT"))));
    const QByteArray program = QFile::encodeName(setup.programPath);
    copyText(g.programPath, sizeof g.programPath, program.isEmpty() ? QByteArray("Unknown") : program);
    copyText(g.programName, sizeof g.programName, QFile::encodeName(QFileInfo(setup.programPath).completeBaseName()));
    copyText(g.version, sizeof g.version, setup.version.toUtf8());
    copyText(g.title, sizeof g.title, setup.title.toUtf8());
    // User lookup may read files and allocate, so it is done here and only the resulting text is
    // left for the handler.
    if (const passwd *user = getpwuid(getuid()))
        copyText(g.userName, sizeof g.userName, QByteArray(user->pw_name));
    else
        copyText(g.userName, sizeof g.userName, QByteArray("Unknown"));
    utsname system;
    if (uname(&system) == 0) {
        copyText(g.osName, sizeof g.osName, QByteArray(system.sysname) + ' ' + QByteArray(system.machine));
        copyText(g.osVersion, sizeof g.osVersion, QByteArray(system.release));
    }
    g.processors = sysconf(_SC_NPROCESSORS_ONLN);
    g.pageSize = sysconf(_SC_PAGESIZE);
    copyText(g.reportPath, sizeof g.reportPath, QFile::encodeName(setup.reportProgram));
    // The report program: its path, the crashed program, the log, the title.
    g.reportArgv[0] = g.reportPath;
    g.reportArgv[1] = g.programPath;
    g.reportArgv[2] = g.logPath;
    g.reportArgv[3] = g.title;
    g.reportArgv[4] = nullptr;
    prepareEndpoint(g.player, setup.playerEndpoint);
    prepareEndpoint(g.tags, setup.tagsEndpoint);
    findMainStack();

    // The handler's own stack, so a stack overflow can still be reported:
    // one for the process, however often the handler is installed.
    static void *altStack = nullptr;
    // sigaltstack applies to the calling thread alone, so this covers the thread that runs
    // install. The memory is never freed, because the kernel keeps using it. If the allocation
    // fails the handler is still installed.
    if (!altStack) {
        altStack = std::malloc(AltStackBytes);
        stack_t alt;
        alt.ss_sp = altStack;
        alt.ss_size = AltStackBytes;
        alt.ss_flags = 0;
        if (altStack)
            sigaltstack(&alt, nullptr);
    }

    // And one for every thread started from now on.
    g_threadStacks.store(true, std::memory_order_release);

    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = crashSignalHandler;
    // SA_ONSTACK moves the handler to the alternate stack, which a stack overflow makes necessary.
    // SA_NODEFER, with the empty mask below, lets a fault inside the handler enter it again, where
    // the thread check recognises it and ends the process.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int sig : HookedSignals)
        sigaction(sig, &action, nullptr);
    g.installed = true;
    return true;
}

void setLinks(bool player, bool tags)
{
    // May be called before or after install, since the flag is stored apart from the address. A
    // message goes out only when both are present.
    g.player.linked = player ? 1 : 0;
    g.tags.linked = tags ? 1 : 0;
}

QString logPath()
{
    // Once installed, the path the handler will really use is returned; before that it is worked
    // out the same way, and is empty when there is no folder.
    if (g.installed)
        return QFile::decodeName(g.logPath);
    const QString folder = PlatformDesktop::LocalSocketPath::userSocketDir();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("ERRORLOG.TXT"));
}

} // namespace CrashHandler

#if ONDAVIA_THREAD_STACKS
// Every new thread of the process starts here (see "a stack of its own for
// the handler on every thread" above); until the handler is installed the
// thread starts as asked.
extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attributes, void *(*function)(void *),
                              void *argument)
{
    using namespace CrashHandler;
    const ThreadCreate real = realThreadCreate();
    // With no real function to call, the caller gets the ordinary error for a thread that could
    // not be created.
    if (!real)
        return EAGAIN;
    if (!g_threadStacks.load(std::memory_order_acquire))
        return real(thread, attributes, function, argument);
    auto *start = static_cast<ThreadStart *>(std::malloc(sizeof(ThreadStart)));
    // Out of memory costs the thread its alternate stack, not its start.
    if (!start)
        return real(thread, attributes, function, argument);
    start->function = function;
    start->argument = argument;
    const int result = real(thread, attributes, startWithAltStack, start);
    // On failure no thread exists to free the record, so it is freed here. On success it belongs
    // to the new thread, which may already have freed it, and must not be touched again.
    if (result != 0)
        std::free(start);
    return result;
}
#endif
