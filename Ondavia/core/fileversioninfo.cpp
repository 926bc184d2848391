/*
 * Finds the version numbers and descriptive texts of a program or library file. The constructor
 * stores the path and calls read(), which looks for a version note in the file's ELF sections and,
 * without one, takes the numbers from the file name. The results are kept in members, and the
 * getters only copy them out, without touching the file again. Paths and texts are UTF-16, so the
 * path is turned into UTF-8 before the file is opened.
 */
#include "fileversioninfo.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace {

const char NoteSection[] = ".note.ondavia.version";
// The owner's length in a note counts the closing zero, so it is compared with sizeof: 8 for these
// seven letters.
const char NoteOwner[] = "Ondavia";

inline unsigned char uchar_cast(uint32_t value)
{
    return static_cast<unsigned char>(value);
}

size_t utf16Length(const char16_t *text)
{
    size_t n = 0;
    while (text && text[n])
        ++n;
    return n;
}

// pread may deliver less than asked, so it is repeated until all bytes are there. End of file and
// errors both give false, and `out` may then be partly filled.
bool readAt(int fd, void *out, size_t bytes, off_t offset)
{
    char *to = static_cast<char *>(out);
    size_t done = 0;
    while (done < bytes) {
        const ssize_t got = pread(fd, to + done, bytes - done, offset + off_t(done));
        if (got <= 0)
            return false;
        done += size_t(got);
    }
    return true;
}

// Latin-1 and ASCII texts of the note into UTF-16.
void widen(const char *text, size_t maxBytes, char16_t *out, size_t units)
{
    size_t i = 0;
    // The cast through unsigned char keeps byte 0xE9 as U+00E9 where char is signed. `units` must
    // be at least 1, since the terminator is written in every case.
    for (; i + 1 < units && i < maxBytes && text[i]; ++i)
        out[i] = char16_t(static_cast<unsigned char>(text[i]));
    out[i] = 0;
}

// Each 32-bit half holds two numbers, the higher one first: ms 0x00010055 and ls 0x00020003 give
// 1, 85, 2, 3.
void splitVersion(uint32_t ms, uint32_t ls, uint16_t out[4])
{
    out[0] = uint16_t(ms >> 16);
    out[1] = uint16_t(ms & 0xffff);
    out[2] = uint16_t(ls >> 16);
    out[3] = uint16_t(ls & 0xffff);
}

} // namespace

FileVersionInfo::FileVersionInfo(const char16_t *path)
{
    // Cleared before read(), so the texts are empty when the file has no note.
    std::memset(&m_note, 0, sizeof m_note);
    std::memset(m_path, 0, sizeof m_path);
    std::memset(m_company, 0, sizeof m_company);
    std::memset(m_product, 0, sizeof m_product);
    std::memset(m_description, 0, sizeof m_description);
    const size_t n = utf16Length(path);
    for (size_t i = 0; i < n && i < size_t(PathUnits); ++i)
        m_path[i] = path[i];
    read();
}

bool FileVersionInfo::read()
{
    release();
    if (!m_path[0])
        return false;
    // One UTF-16 unit takes at most three bytes in UTF-8; a surrogate pair takes four for its two
    // units.
    char narrow[TextUnits * 3];
    if (!utf16ToUtf8(m_path, narrow, sizeof narrow))
        return false;
    const int fd = open(narrow, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool found = readNote(fd);
    close(fd);
    // The file name is tried only for a file that could be opened. On that way m_data stays null
    // and the texts stay empty.
    if (!found)
        return readSonameNumbers();
    splitVersion(m_note.fileVersionMS, m_note.fileVersionLS, m_fileVersion);
    splitVersion(m_note.productVersionMS, m_note.productVersionLS, m_productVersion);
    widen(m_note.companyName, sizeof m_note.companyName, m_company, TextUnits);
    widen(m_note.productName, sizeof m_note.productName, m_product, TextUnits);
    widen(m_note.fileDescription, sizeof m_note.fileDescription, m_description, TextUnits);
    m_data = &m_note;
    return true;
}

bool FileVersionInfo::readNote(int fd)
{
    Elf64_Ehdr header;
    // The section table is walked in steps of sizeof(Elf64_Shdr), so the entry size in the header
    // must agree. The last test also turns away a file with no sections.
    if (!readAt(fd, &header, sizeof header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0
        || header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr)
        || header.e_shstrndx >= header.e_shnum)
        return false;
    // This section holds the names of all sections; sh_name is an offset into it.
    Elf64_Shdr names;
    if (!readAt(fd, &names, sizeof names, off_t(header.e_shoff + header.e_shstrndx * sizeof(Elf64_Shdr))))
        return false;
    for (int i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section;
        if (!readAt(fd, &section, sizeof section, off_t(header.e_shoff + i * sizeof(Elf64_Shdr))))
            return false;
        if (section.sh_type != SHT_NOTE || section.sh_name >= names.sh_size)
            continue;
        char name[sizeof NoteSection] = {};
        const size_t nameBytes = sizeof name - 1;
        if (!readAt(fd, name, nameBytes, off_t(names.sh_offset + section.sh_name))
            || std::memcmp(name, NoteSection, nameBytes) != 0)
            continue;
        // The note: its header, the owner's name and the description, each
        // padded to four bytes.
        const size_t size = section.sh_size < sizeof m_buffer ? size_t(section.sh_size) : sizeof m_buffer;
        // Only what fits m_buffer is read; a note that reaches past that end is dropped by the
        // `next > size` test.
        if (!readAt(fd, m_buffer, size, off_t(section.sh_offset)))
            return false;
        size_t at = 0;
        // With an owner name of 8 bytes the first note has its name at 12 and its description at
        // 20; a 5-byte name is padded to 8 as well. `next` lies past the note's header, so the
        // loop moves on even for an empty note.
        while (at + sizeof(Elf64_Nhdr) <= size) {
            Elf64_Nhdr note;
            std::memcpy(&note, m_buffer + at, sizeof note);
            const size_t nameAt = at + sizeof note;
            const size_t descAt = nameAt + ((note.n_namesz + 3) & ~3u);
            const size_t next = descAt + ((note.n_descsz + 3) & ~3u);
            if (next > size)
                break;
            if (note.n_type == NoteType && note.n_namesz == sizeof NoteOwner
                && std::memcmp(m_buffer + nameAt, NoteOwner, sizeof NoteOwner) == 0
                && note.n_descsz >= sizeof(Note)) {
                // A longer description is accepted and its first sizeof(Note) bytes are used.
                // Copying avoids any need for alignment in m_buffer.
                std::memcpy(&m_note, m_buffer + descAt, sizeof m_note);
                return true;
            }
            at = next;
        }
    }
    return false;
}

bool FileVersionInfo::readSonameNumbers()
{
    // "libfoo.so.1.2.3": the numbers after ".so." in the file name.
    size_t end = utf16Length(m_path);
    size_t start = end;
    // Only the last path part is searched, so ".so." in a folder name does not count.
    while (start > 0 && m_path[start - 1] != u'/')
        --start;
    const char16_t marker[] = u".so.";
    size_t at = start;
    bool found = false;
    for (; at + 4 <= end; ++at) {
        if (m_path[at] == marker[0] && m_path[at + 1] == marker[1] && m_path[at + 2] == marker[2]
            && m_path[at + 3] == marker[3]) {
            found = true;
            break;
        }
    }
    if (!found)
        return false;
    at += 4;
    uint16_t numbers[4] = {0, 0, 0, 0};
    int part = 0;
    uint32_t value = 0;
    bool digits = false;
    for (; at <= end && part < 4; ++at) {
        // A dot is supplied at the end of the name so that the last number is stored too:
        // "libfoo.so.1.2.3" gives 1, 2, 3, 0.
        const char16_t c = at < end ? m_path[at] : u'.';
        if (c >= u'0' && c <= u'9') {
            value = value * 10 + uint32_t(c - u'0');
            // Capping after each digit keeps the value within 16 bits and the multiplication from
            // overflowing: 70000 becomes 65535.
            if (value > 0xffff)
                value = 0xffff;
            digits = true;
        } else if (c == u'.' && digits) {
            numbers[part++] = uint16_t(value);
            value = 0;
            digits = false;
        } else {
            // A number counts only when a dot or the end follows it: "libfoo.so.1.2-beta" gives 1,
            // 0, 0, 0.
            break;
        }
    }
    if (part == 0)
        return false;
    std::memcpy(m_fileVersion, numbers, sizeof numbers);
    std::memcpy(m_productVersion, numbers, sizeof numbers);
    return true;
}

// `out` needs room for four numbers. The return value does not tell whether a version was found.
bool FileVersionInfo::fileVersion(uint16_t out[4]) const
{
    std::memcpy(out, m_fileVersion, sizeof m_fileVersion);
    return true;
}

bool FileVersionInfo::productVersion(uint16_t out[4]) const
{
    std::memcpy(out, m_productVersion, sizeof m_productVersion);
    return true;
}

// The size is in bytes: 10 bytes hold four characters and the terminator. The unused rest is
// zeroed, and a longer text is cut.
bool FileVersionInfo::copyText(const char16_t *text, char16_t *out, size_t bytes)
{
    if (!out)
        return false;
    const size_t units = bytes / sizeof(char16_t);
    std::memset(out, 0, units * sizeof(char16_t));
    if (units == 0)
        return true;
    size_t i = 0;
    for (; i + 1 < units && text[i]; ++i)
        out[i] = text[i];
    out[i] = 0;
    return true;
}

bool FileVersionInfo::companyName(char16_t *out, size_t bytes) const
{
    return copyText(m_company, out, bytes);
}

bool FileVersionInfo::productName(char16_t *out, size_t bytes) const
{
    return copyText(m_product, out, bytes);
}

bool FileVersionInfo::fileDescription(char16_t *out, size_t bytes) const
{
    return copyText(m_description, out, bytes);
}

// Nothing is freed, as m_data points at m_note inside this object.
void FileVersionInfo::release()
{
    m_data = nullptr;
}

// Returns the bytes needed with the terminator, or 0 for a null or empty text, when `out` is left
// untouched. A result above `bytes` means the text was cut.
size_t utf16ToUtf8(const char16_t *text, char *out, size_t bytes)
{
    const size_t n = utf16Length(text);
    if (n == 0)
        return 0;
    size_t at = 0;
    // Counts even when nothing can be written, so a call with a null `out` measures the text.
    auto put = [&](unsigned char c) {
        if (out && at < bytes)
            out[at] = char(c);
        ++at;
    };
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = text[i];
        if (c >= 0xd800 && c < 0xdc00 && i + 1 < n && text[i + 1] >= 0xdc00 && text[i + 1] < 0xe000) {
            // Each half carries ten bits: 0xD83D 0xDE00 becomes 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            c = 0x10000 + ((c - 0xd800) << 10) + (uint32_t(text[i + 1]) - 0xdc00);
            ++i;
        } else if (c >= 0xd800 && c < 0xe000) {
            c = 0xfffd; // a lone surrogate
        }
        if (c < 0x80) {
            put(uchar_cast(c));
        } else if (c < 0x800) {
            // The first byte carries the top bits and each later one six more: U+00E9 becomes C3
            // A9.
            put(uchar_cast(0xc0 | (c >> 6)));
            put(uchar_cast(0x80 | (c & 0x3f)));
        } else if (c < 0x10000) {
            put(uchar_cast(0xe0 | (c >> 12)));
            put(uchar_cast(0x80 | ((c >> 6) & 0x3f)));
            put(uchar_cast(0x80 | (c & 0x3f)));
        } else {
            put(uchar_cast(0xf0 | (c >> 18)));
            put(uchar_cast(0x80 | ((c >> 12) & 0x3f)));
            put(uchar_cast(0x80 | ((c >> 6) & 0x3f)));
            put(uchar_cast(0x80 | (c & 0x3f)));
        }
    }
    put(0);
    if (out && bytes > 0 && at > bytes)
        out[bytes - 1] = 0; // cut: still terminated
    return at;
}

// Measures first, then converts into a buffer of that size. The caller owns the result and frees
// it with delete[]; a null or empty text gives null.
char *toUtf8Narrow(const char16_t *text)
{
    const size_t size = utf16ToUtf8(text, nullptr, 0);
    if (size == 0)
        return nullptr;
    char *bytes = new char[size + 1];
    std::memset(bytes, 0, size + 1);
    utf16ToUtf8(text, bytes, size);
    return bytes;
}
