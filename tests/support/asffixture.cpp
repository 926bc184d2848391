/*
 * Adds script commands to an ASF file held in memory, as a stream numbered 2 beside the existing
 * audio. withScriptCommands() walks the header for the file properties, merges one commandPacket()
 * per command among the audio packets, then rebuilds the file around them. Sizes and counts are
 * patched last, once the lengths are known. A missing header, file properties or data object, or a
 * command too long for a packet, gives an empty array.
 */
#include "asffixture.h"

#include <QString>
#include <QtEndian>

namespace AsfFixture {

namespace {

const char kHeaderObject[] = "\x30\x26\xb2\x75\x8e\x66\xcf\x11\xa6\xd9\x00\xaa\x00\x62\xce\x6c";
const char kDataObject[] = "\x36\x26\xb2\x75\x8e\x66\xcf\x11\xa6\xd9\x00\xaa\x00\x62\xce\x6c";
const char kFileProperties[] = "\xa1\xdc\xab\x8c\x47\xa9\xcf\x11\x8e\xe4\x00\xc0\x0c\x20\x53\x65";
const char kStreamProperties[] = "\x91\x07\xdc\xb7\xb7\xa9\xcf\x11\x8e\xe6\x00\xc0\x0c\x20\x53\x65";
const char kCommandMedia[] = "\xc0\xcf\xda\x59\xe6\x59\xd0\x11\xa3\xac\x00\xa0\xc9\x03\x48\xf6";
const char kNoErrorCorrection[] = "\x00\x57\xfb\x20\x55\x5b\xcf\x11\xa8\xfd\x00\x80\x5f\x5c\x44\x2b";
const int kCommandStream = 2;

QByteArray guid(const char *g)
{
    // The length is explicit because the identifiers contain zero bytes, where a C string would
    // end.
    return QByteArray(g, 16);
}

template <typename T>
void put(QByteArray &out, T value)
{
    char b[sizeof(T)];
    qToLittleEndian(value, b);
    out.append(b, int(sizeof(T)));
}

template <typename T>
T get(const QByteArray &in, int at)
{
    // No bounds check here: at + sizeof(T) has to lie inside the array.
    return qFromLittleEndian<T>(in.constData() + at);
}

template <typename T>
void set(QByteArray &in, int at, T value)
{
    qToLittleEndian(value, in.data() + at);
}

QByteArray utf16z(const QByteArray &utf8)
{
    const QString s = QString::fromUtf8(utf8);
    QByteArray out;
    // Goes by UTF-16 unit, so a character outside the BMP gives two. The terminator counts in the
    // payload: "URL" takes 8 bytes.
    for (QChar c : s)
        put<quint16>(out, c.unicode());
    put<quint16>(out, 0);
    return out;
}

QByteArray commandStreamProperties()
{
    QByteArray o = guid(kStreamProperties);
    put<quint64>(o, 0); // size, set below
    o += guid(kCommandMedia);
    o += guid(kNoErrorCorrection);
    put<quint64>(o, 0);                    // time offset
    put<quint32>(o, 0);                    // type-specific data length
    put<quint32>(o, 0);                    // error correction data length
    put<quint16>(o, quint16(kCommandStream)); // flags: the stream number
    put<quint32>(o, 0);                    // reserved
    // The size field follows the 16-byte identifier and counts the whole object, here 78 bytes.
    set<quint64>(o, 16, quint64(o.size()));
    return o;
}

// One data packet of the file's fixed size with a single payload.
QByteArray commandPacket(const ScriptCommand &c, quint32 packetSize, quint32 preroll, quint8 objectNumber)
{
    const QByteArray payload = utf16z(c.type) + utf16z(c.command);
    QByteArray p;
    p.append('\x82').append('\0').append('\0'); // error correction data, 2 bytes
    p.append('\x10');                            // one payload; padding length as a word
    p.append('\x5d');                            // byte/dword/byte/byte field sizes
    // 28 bytes come before the payload, the last 8 being the replicated data. With packets of 100
    // bytes and a payload of 14, the padding is 58. A field added below has to be counted here
    // too, or the packet misses its fixed size.
    const int head = 5 + 2 + 4 + 2 + 1 + 1 + 4 + 1 + 8;
    const int padding = int(packetSize) - head - payload.size();
    if (padding < 0)
        return QByteArray();
    put<quint16>(p, quint16(padding));
    put<quint32>(p, c.timeMs);                      // send time
    put<quint16>(p, 0);                             // duration
    p.append(char(0x80 | kCommandStream));          // key frame, stream number
    p.append(char(objectNumber));                   // media object number
    put<quint32>(p, 0);                             // offset into the media object
    p.append('\x08');                               // replicated data length
    put<quint32>(p, quint32(payload.size()));       // media object size
    // At 1000 ms with a preroll of 3000 this is 4000, while the send time stays 1000.
    put<quint32>(p, c.timeMs + preroll);            // presentation time
    p += payload;
    p += QByteArray(padding, '\0');
    return p;
}

} // namespace

QByteArray withScriptCommands(const QByteArray &asf, const QList<ScriptCommand> &commands)
{
    // 30 bytes cover the fixed header fields read below, at 16 and 24.
    if (asf.size() < 30 || !asf.startsWith(guid(kHeaderObject)))
        return QByteArray();
    QByteArray out = asf;
    const int headerSize = int(get<quint64>(out, 16));
    const quint32 objects = get<quint32>(out, 24);
    int fileProps = -1;
    for (int at = 30, i = 0; i < int(objects) && at + 24 <= headerSize; ++i) {
        if (out.mid(at, 16) == guid(kFileProperties))
            fileProps = at;
        // Each object's own size leads to the next one.
        at += int(get<quint64>(out, at + 16));
    }
    const int data = headerSize;
    if (fileProps < 0 || out.mid(data, 16) != guid(kDataObject))
        return QByteArray();
    const quint32 packetSize = get<quint32>(out, fileProps + 96);
    const quint32 preroll = quint32(get<quint64>(out, fileProps + 80));

    // The packets go in send-time order among the audio ones.
    const int firstPacket = data + 50;
    const int audioPackets = int(get<quint64>(out, data + 40));
    QByteArray packets;
    int next = 0;
    quint8 objectNumber = 0;
    for (int i = 0; i <= audioPackets; ++i) {
        // Offset 6 fits audio packets with a one-byte padding length. The round after the last
        // packet uses the highest time, so commands later than all audio still get in.
        const quint32 sendTime = i < audioPackets ? get<quint32>(out, firstPacket + i * int(packetSize) + 6) : 0xffffffffu;
        // Expects commands sorted by time, since a late one holds back those behind it. On equal
        // times the command goes before the audio.
        while (next < commands.size() && commands[next].timeMs <= sendTime) {
            QByteArray p = commandPacket(commands[next++], packetSize, preroll, objectNumber++);
            if (p.isEmpty())
                return QByteArray();
            packets += p;
        }
        if (i < audioPackets)
            packets += out.mid(firstPacket + i * int(packetSize), int(packetSize));
    }
    const int added = commands.size();
    const QByteArray stream = commandStreamProperties();

    // The new object goes at the header's end, so fileProps still holds in the result.
    QByteArray result = out.left(data);
    result += stream;
    QByteArray dataHead = out.mid(data, 50);
    set<quint64>(dataHead, 16, quint64(50 + packets.size()));
    set<quint64>(dataHead, 40, quint64(audioPackets + added));
    result += dataHead + packets;
    result += out.mid(firstPacket + audioPackets * int(packetSize)); // an index, if any
    set<quint64>(result, 16, quint64(headerSize + stream.size()));
    set<quint32>(result, 24, objects + 1);
    // Everything is appended by now, so this is the final file size.
    set<quint64>(result, fileProps + 40, quint64(result.size()));
    set<quint64>(result, fileProps + 56, quint64(audioPackets + added));
    return result;
}

} // namespace AsfFixture
