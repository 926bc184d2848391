#pragma once

#include <cstddef>
#include <cstdint>

// The version block of one program file for the crash log: company,
// product, description, file and product version. Our own programs carry it
// as the ELF note ".note.ondavia.version"; other libraries give the numbers
// of their file name ("libfoo.so.1.2.3" -> 1.2.3.0) and no names.
//
// Everything works without the heap and without locks (open, pread and close
// into the object's own buffers), so the crash handler can use it.
class FileVersionInfo
{
public:
    static constexpr int TextUnits = 520;
    static constexpr int PathUnits = 519;
    static constexpr int DataBytes = 4096;

    // The layout of the note's description (owner "Ondavia", type 1).
    struct Note
    {
        uint32_t fileVersionMS;
        uint32_t fileVersionLS;
        uint32_t productVersionMS;
        uint32_t productVersionLS;
        char companyName[64];
        char productName[64];
        char fileDescription[64];
    };
    static constexpr uint32_t NoteType = 1;

    // A null or empty path reads nothing.
    explicit FileVersionInfo(const char16_t *path);

    // True when a version block was read.
    bool read();
    bool hasData() const { return m_data != nullptr; }
    // Each copies four numbers (major, minor, build, revision).
    bool fileVersion(uint16_t out[4]) const;
    bool productVersion(uint16_t out[4]) const;
    // Fill a buffer of `bytes` bytes with the zero-terminated text; false for
    // a null buffer.
    bool companyName(char16_t *out, size_t bytes) const;
    bool productName(char16_t *out, size_t bytes) const;
    bool fileDescription(char16_t *out, size_t bytes) const;
    const char16_t *filePath() const { return m_path; }
    // Frees the version data.
    void release();

private:
    bool readNote(int fd);
    bool readSonameNumbers();
    static bool copyText(const char16_t *text, char16_t *out, size_t bytes);

    // The version data read from the file; null when nothing was read.
    const Note *m_data = nullptr;
    Note m_note;
    uint16_t m_fileVersion[4] = {0, 0, 0, 0};
    uint16_t m_productVersion[4] = {0, 0, 0, 0};
    char16_t m_path[TextUnits];
    char16_t m_company[TextUnits];
    char16_t m_product[TextUnits];
    char16_t m_description[TextUnits];
    char m_buffer[DataBytes];
};

// UTF-16 to UTF-8. The sized form writes at most `bytes` bytes, zero
// included, and returns the UTF-8 length with the zero (0 for nothing);
// it needs no heap. toUtf8Narrow returns a new[] array of that size plus
// one, cleared, or null for an empty text; the caller deletes it. The
// crash handler uses only the sized form.
size_t utf16ToUtf8(const char16_t *text, char *out, size_t bytes);
char *toUtf8Narrow(const char16_t *text);
