#pragma once
// The header attributes of a Windows Media (ASF) file, read through
// TagLib's ASF reader: every attribute of one stream in a table, each value
// both as its raw bytes and as a display text, looked up by name.

#include <QByteArray>
#include <QString>
#include <QVector>

class CWindowsMediaLibrary
{
public:
    // Data types as Windows Media numbers them.
    enum AttributeType {
        DWordType = 0,
        StringType = 1,
        BinaryType = 2,
        BoolType = 3,
        QWordType = 4,
        WordType = 5,
        GuidType = 6,
    };

    // Keys of attributeText.
    enum AttributeKey {
        AlbumTitleKey = 1,
        AuthorKey = 2,
        TitleKey = 3,
        DescriptionKey = 4,
        LyricsKey = 5,
        BitrateKey = 6,
        DurationKey = 7,
        GenreKey = 8,
        YearKey = 9,
        TrackKey = 10,
    };

    struct Attribute
    {
        quint32 number = 0;   // position in the file's list + 1; 0: free
        quint16 stream = 0;
        quint16 language = 0;
        quint32 type = 0;
        QString name;
        QString valueText;
        QByteArray rawValue;
    };

    CWindowsMediaLibrary() = default;
    virtual ~CWindowsMediaLibrary() = default;
    CWindowsMediaLibrary(const CWindowsMediaLibrary &) = delete;
    CWindowsMediaLibrary &operator=(const CWindowsMediaLibrary &) = delete;

    // Reads every attribute of the stream (0: the file's own). True when
    // the file opened and every attribute was read.
    bool loadAttributes(const QString &path, int streamNumber);
    // Fills table entry index (from 0); the entry takes over the raw value.
    void storeAttribute(int index, int stream, const QString &name, int type, int language,
                        const QByteArray &rawValue);
    // The first entry of that exact name (case-sensitive), or null.
    const Attribute *findAttribute(const QString &name) const;
    // The value text of the attribute behind a key (1 to 10); empty when the
    // attribute is absent or the key unknown.
    QString attributeText(int key) const;
    // An attribute "WM/Picture", or "HasAttachedImages" reading "True".
    bool hasPicture() const;
    // The image bytes of the first "WM/Picture"; empty without one.
    QByteArray pictureData() const;

    // "128000, 0x0001f400" -> 128: the number before the first blank / 1000.
    static int bitrateKbps(const QString &text);
    // The number before the first comma in 100-nanosecond units, as seconds.
    static qint64 durationSeconds(const QString &text);
    // The display text of a raw value of the type.
    static QString valueText(int type, const QByteArray &rawValue);

    static QString attributeName(int key);

    const QVector<Attribute> &attributes() const { return m_table; }
    int resultCode() const { return m_result; }
    const QString &failureText() const { return m_failure; }
    const QString &path() const { return m_path; }

private:
    QVector<Attribute> m_table;
    QByteArray m_picture;
    qint32 m_result = 0;
    QString m_failure;
    QString m_path;
};

// The same lookups as Qt strings.
class QtWindowsMediaLibrary : public CWindowsMediaLibrary
{
public:
    QString attribute(int key) const { return attributeText(key); }
};
