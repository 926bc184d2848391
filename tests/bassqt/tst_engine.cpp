// The engine object: library set-up, error texts, connection report, stream
// information texts, over the no-sound device.
#include "basserrors.h"
#include "cbass.h"
#include "messageboxes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>

namespace {

// The engine with the two operations a real stream class must provide.
class TestEngine : public BASS::CBass
{
public:
    // What the engine reported, in call order; shown and shownFlags grow together, so the same
    // index in both belongs to one ShowError() call.
    QStringList logs;
    QStringList shown;
    QList<bool> shownFlags;

    void ShowError(const QString &text, bool show) override
    {
        shown.append(text);
        shownFlags.append(show);
    }
    bool ProcessMetaData(const BASS::CMetaData &) override { return false; }
    void AddLog(const QString &text) override { logs.append(text); }
};

// A short 16-bit stereo sine as a WAV file.
QString writeWav(const QString &dir, int seconds = 1)
{
    // Returns the path of the file, or an empty string if it couldn't be opened or fully written.
    // One second is 44100 frames of 4 bytes, 176400 bytes of samples, a size that the bitrate
    // check in streamInfoTexts() depends on.
    const int rate = 44100, channels = 2;
    QByteArray pcm;
    for (int i = 0; i < rate * seconds; ++i) {
        const qint16 v = qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
        for (int c = 0; c < channels; ++c) {
            char b[2];
            // WAV data is little-endian whatever the byte order of the machine running the test.
            qToLittleEndian(v, b);
            pcm.append(b, 2);
        }
    }
    QByteArray wav;
    auto u32 = [&wav](quint32 v) { char b[4]; qToLittleEndian(v, b); wav.append(b, 4); };
    auto u16 = [&wav](quint16 v) { char b[2]; qToLittleEndian(v, b); wav.append(b, 2); };
    wav.append("RIFF");
    // The RIFF size counts everything after itself: 4 bytes for WAVE, 8 + 16 for the format chunk
    // and 8 for the data chunk's header make 36, plus the samples. For one second that is 176436.
    u32(36 + quint32(pcm.size()));
    wav.append("WAVEfmt ");
    // The format chunk holds its length 16, format 1 (PCM), 2 channels, 44100 Hz, 176400 bytes per
    // second, 4 bytes per frame and 16 bits per sample. Field widths and order are fixed by the
    // format.
    u32(16); u16(1); u16(channels); u32(rate); u32(rate * channels * 2); u16(channels * 2); u16(16);
    wav.append("data");
    u32(quint32(pcm.size()));
    wav.append(pcm);
    const QString path = dir + QStringLiteral("/tone.wav");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(wav) != wav.size())
        return QString();
    // The file closes as the function returns, so its contents are flushed before the engine opens
    // the path.
    return path;
}

} // namespace

// The slots run in the order declared here, after initTestCase(). Each makes its own TestEngine,
// but the library set-up, the volume, the mute and the thread's last error belong to the process
// or thread and outlast a slot. A test that changes the volume therefore sets it back to 100.
class TestEngineObject : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void errorTable_data();
    void errorTable();
    void errorTextsWithTheirDetail_data();
    void errorTextsWithTheirDetail();
    void updateErrorKeepsPreviousOnHandleError();
    void reportError_data();
    void reportError();
    void connectReport();

    void versionText();
    void volumeRounding();
    void globalMute();
    void devices();
    void noStreamIsInert();

    void streamInfoTexts();
    void bitrate_data();
    void bitrate();
    void codecForCountry_data();
    void codecForCountry();
    void codecNames();
    void messengerText();
    void resetClearsState();
    void tagsUseStationCodePage();

private:
    // The directory is removed together with this object, so the WAV file in it stays available to
    // every slot.
    QTemporaryDir m_dir;
    QString m_wav;
};

void TestEngineObject::initTestCase()
{
    // The variable has to be in place before InitBass() opens the output device.
    qputenv("ONDAVIA_AUDIO_DEVICE", "nosound");
    QString error;
    QVERIFY2(BASS::CBass::InitBass(-1, &error, 30, true, 0, QStringLiteral("Ondavia-test"), QString()),
             qPrintable(error));
    // InitBass() takes the timeout in seconds while the library keeps milliseconds, so 30 becomes
    // 30000.
    QCOMPARE(BASS::CBass::GetConfig(BASS_CONFIG_NET_TIMEOUT), DWORD(30000));
    QCOMPARE(BASS::CBass::GetConfig(BASS_CONFIG_NET_PLAYLIST), DWORD(2));
    QCOMPARE(BASS::CBass::GetConfig(BASS_CONFIG_NET_PREBUF), DWORD(0));
    QCOMPARE(BASS::CBass::GetConfig(BASS_CONFIG_FLOATDSP), DWORD(1));
    // A second set-up fails as "already initialised" and says so.
    QString again;
    QVERIFY(!BASS::CBass::InitBass(-1, &again));
    QCOMPARE(again, QStringLiteral("Already initialized/paused/etc"));
    QVERIFY(m_dir.isValid());
    m_wav = writeWav(m_dir.path());
    QVERIFY(!m_wav.isEmpty());
}

void TestEngineObject::errorTable_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("37") << 37 << "Requested data is not available";
    QTest::newRow("40") << 40 << "Connection timed out";
    // Codes without an entry, whether in a gap, negative or far too large, all get the same
    // fallback text.
    QTest::newRow("26 unknown") << 26 << "Unknown Library Error";
    QTest::newRow("-1") << -1 << "Unknown Library Error";
    QTest::newRow("12 after 1001") << 12 << "No CD fouind in the drive";
    QTest::newRow("1001") << 1001 << "The Windows Media modules (v9 or above) are not installed.";
    QTest::newRow("huge") << 123456 << "Unknown Library Error";
}

void TestEngineObject::errorTable()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(BASS::CBass::GetBassErrorText(code), text);
    // Even a code without a text of its own must have a name.
    QVERIFY(!BASS::bassErrorName(code).isEmpty());
}

// A connection that could not be made says why when the library knows: a
// refusing host and a host name without an address name the address; no
// network at all, and every other code, keep the table's text.
void TestEngineObject::errorTextsWithTheirDetail_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("text");
    QTest::newRow("refused") << 32 << int(BASS_NETFAIL_REFUSED) << "127.0.0.1:5" << "Connection refused by 127.0.0.1:5";
    QTest::newRow("host not found") << 32 << int(BASS_NETFAIL_HOSTNOTFOUND) << "radio.invalid"
                                    << "Host not found: radio.invalid";
    // An address is known here too, but the reason doesn't call for it, so it stays out of the
    // text.
    QTest::newRow("no network") << 32 << int(BASS_NETFAIL_UNREACHABLE) << "10.1.1.1:80"
                                << "No internet connection could be opened";
    QTest::newRow("no detail") << 32 << int(BASS_NETFAIL_NONE) << "" << "No internet connection could be opened";
    QTest::newRow("timed out") << 40 << int(BASS_NETFAIL_TIMEOUT) << "10.1.1.1:80" << "Connection timed out";
    // The reason counts only together with code 32; under code 2 the same refusal is passed over.
    QTest::newRow("refused, other code") << 2 << int(BASS_NETFAIL_REFUSED) << "127.0.0.1:5" << "Can't open the file";
}

void TestEngineObject::errorTextsWithTheirDetail()
{
    QFETCH(int, code);
    QFETCH(int, reason);
    QFETCH(QString, address);
    QFETCH(QString, text);
    BASS::BassErrorDetail detail;
    detail.reason = reason;
    detail.address = address;
    // Set for every row and expected in none, which shows that the system's own wording never gets
    // into the text.
    detail.systemText = QStringLiteral("whatever the system said");
    QCOMPARE(BASS::bassErrorText(code, detail), text);
}

void TestEngineObject::updateErrorKeepsPreviousOnHandleError()
{
    TestEngine engine;
    // A failed open leaves 2 (file open) as the thread's error.
    QVERIFY(!BASS_StreamCreateFile(FALSE, "/nonexistent/x.mp3", 0, 0, 0));
    // Read straight after the failing call, because the next library call on this thread replaces
    // the code. The later checks compare against this value instead of a fixed number.
    const int code = BASS_ErrorGetCode();
    QVERIFY(code != 0);
    // GetErrorText() does the work: it picks up the thread's pending error, stores it and logs it.
    // It has to run before GetLastErrorCode(), which returns the stored code.
    QCOMPARE(engine.GetErrorText(), BASS::bassErrorText(code));
    QCOMPARE(engine.GetLastErrorCode(), code);
    QCOMPARE(engine.logs.size(), 1);
    QCOMPARE(engine.logs.last(), QStringLiteral("Error: ") + BASS::bassErrorText(code));
    // An invalid-handle failure and a success keep the previous text.
    QVERIFY(!BASS_ChannelPlay(0x7fffffff, FALSE));
    QCOMPARE(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    QCOMPARE(engine.GetErrorText(), BASS::bassErrorText(code));
    // A successful call resets the library's error to 0; without the rule tested here, the text of
    // the real failure would be lost.
    BASS_SetConfig(BASS_CONFIG_NET_PREBUF, 0);
    QCOMPARE(engine.GetErrorText(), BASS::bassErrorText(code));
    // Still one line: asking again without a new error to store doesn't log the old one twice.
    QCOMPARE(engine.logs.size(), 1);
}

void TestEngineObject::reportError_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no detail") << int(BASS::EngineErrorMissingEncoder) << QString() << false
                               << "Recording failed - Missing encoder";
    // A detail follows the error text on a line of its own.
    QTest::newRow("detail") << int(BASS::EngineErrorEncoderStopped) << "lame" << false
                            << "Recording failed - Encoder has stopped working\nlame";
    // A silent station changes only the flag handed to ShowError(); the text is passed on as
    // usual.
    QTest::newRow("silent station") << int(BASS::EngineErrorInternal) << QString() << true << "Internal Error";
    QTest::newRow("unknown code") << 99 << QString() << false << "Unknown Error";
}

void TestEngineObject::reportError()
{
    QFETCH(int, code);
    QFETCH(QString, detail);
    QFETCH(bool, silent);
    QFETCH(QString, expected);
    TestEngine engine;
    if (silent)
        engine.GetStation().setSilent(1);
    engine.ReportError(code, detail);
    // Comparing whole lists also proves that ShowError() was called exactly once.
    QCOMPARE(engine.shown, QStringList{expected});
    QCOMPARE(engine.shownFlags.value(0), !silent);
}

void TestEngineObject::connectReport()
{
    TestEngine engine;
    // Station names and headers come from outside and end up in an HTML message, so both contain
    // markup that must arrive escaped.
    engine.GetStation().setName(QStringLiteral("Rock <b>FM</b>"));
    engine.GetStreamHeaders().appendRawLine(QStringLiteral("icy-name:<script>x</script>"));
    // Leaves a fresh error on this thread for the report to give as its reason.
    QVERIFY(!BASS_StreamCreateFile(FALSE, "/nonexistent/y.mp3", 0, 0, 0));
    const QString reason = BASS::bassErrorText(BASS_ErrorGetCode());

    // Answers the message boxes from the test and records each request, so no dialog waits for a
    // user.
    QT_EXT::ScopedMessageBoxAnswers boxes(QT_EXT::MsgNo);
    // With false the box only informs, and the result is 0 whatever answer is prepared; MsgNo is
    // set here to show that.
    QCOMPARE(engine.GetConnectErrorReport(false), 0);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().kind, QT_EXT::MessageBoxRequest::Information);
    const QString html = boxes.last().text;
    QVERIFY(html.startsWith(QStringLiteral("<html><b>Error</b>: Failed to connect at this time<br><b>Reason</b>: ")));
    QVERIFY(html.contains(reason.toHtmlEscaped()));
    QVERIFY(html.contains(QStringLiteral("<b>Station</b>: Rock &lt;b&gt;FM&lt;/b&gt;")));
    QVERIFY(html.contains(QStringLiteral("&lt;script&gt;")));
    QVERIFY(!html.contains(QStringLiteral("<script>")));
    QVERIFY(!html.contains(QStringLiteral("report it")));
    QVERIFY(html.endsWith(QStringLiteral("<br></html>")));

    boxes.answer(QT_EXT::MsgYes);
    // With true the box asks a question, and the button pressed is returned for the caller to act
    // on.
    QCOMPARE(engine.GetConnectErrorReport(true), int(QT_EXT::MsgYes));
    QCOMPARE(boxes.last().kind, QT_EXT::MessageBoxRequest::QuestionYesNo);
    QVERIFY(boxes.last().text.endsWith(QStringLiteral("<br><br>Would you like to report it?</html>")));
}

void TestEngineObject::versionText()
{
    // Each byte is written in hexadecimal without a leading zero and followed by a dot; a zero
    // byte leaves only its dot. So 02, 04, 0a and 00 give "2.", "4.", "a." and ".".
    QCOMPARE(BASS::CBass::VersionText(0x02040a00), QStringLiteral("2.4.a.."));
    QVERIFY(!BASS::CBass::GetVersionText().isEmpty());
}

void TestEngineObject::volumeRounding()
{
    BASS::CBass::SetVolume(43);
    QCOMPARE(BASS::CBass::GetVolume(), 43);
    // The library counts volume from 0 to 10000, a hundred steps to the percent. 4201 is 42.01
    // percent and is read as 43, so a fraction rounds up.
    BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 4201);
    QCOMPARE(BASS::CBass::GetVolume(), 43);
    // Reading the volume also brings the library's setting to the rounded step: 4201 has become
    // 4300.
    QCOMPARE(BASS::CBass::GetConfig(BASS_CONFIG_GVOL_STREAM), DWORD(4300));
    BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 0);
    QCOMPARE(BASS::CBass::GetVolume(), 0);
    QCOMPARE(BASS::CBass::GetConfig(BASS_CONFIG_GVOL_STREAM), DWORD(0));
    // The volume is global, so full volume is put back for the tests that follow.
    BASS::CBass::SetVolume(100);
}

void TestEngineObject::globalMute()
{
    BASS::CBass::SetVolume(70);
    // Unmuting without a mute leaves the volume alone.
    BASS::CBass::SetGlobalMute(false);
    QCOMPARE(BASS::CBass::GetVolume(), 70);
    // The mute state is 1 when sound is on and 2 when muted, so it can't be used as a plain true
    // or false.
    QCOMPARE(BASS::CBass::GetMuteState(), 1);
    // Muting remembers the current 70 and sets the volume to 0; unmuting restores the remembered
    // value.
    BASS::CBass::ToggleGlobalMute();
    QVERIFY(BASS::CBass::IsGlobalMuted());
    QCOMPARE(BASS::CBass::GetMuteState(), 2);
    QCOMPARE(BASS::CBass::GetVolume(), 0);
    // A second mute keeps the first saved volume.
    BASS::CBass::SetGlobalMute(true);
    // Had the second mute saved the volume again, it would have saved 0 and this toggle would
    // restore silence instead of 70.
    BASS::CBass::ToggleGlobalMute();
    QCOMPARE(BASS::CBass::GetVolume(), 70);
    QVERIFY(!BASS::CBass::IsGlobalMuted());
    BASS::CBass::SetVolume(100);
}

void TestEngineObject::devices()
{
    BASS::OutputDeviceList devices;
    BASS::CBass::ListOutputDevices(devices);
    QVERIFY(!devices.isEmpty());
    QCOMPARE(devices.first().index, 0);
    QVERIFY(!devices.first().name.isEmpty());
    // Position and device index have to match, so a row number can serve directly as the device
    // index.
    for (int i = 0; i < devices.size(); ++i)
        QCOMPARE(devices.at(i).index, i);
}

void TestEngineObject::noStreamIsInert()
{
    // An engine without a stream has to answer each query with a neutral value, so callers need
    // not check for a stream first.
    TestEngine engine;
    QVERIFY(!engine.IsPlaying());
    QVERIFY(!engine.IsPaused());
    QVERIFY(!engine.IsStalled());
    QVERIFY(!engine.IsActive());
    QVERIFY(!engine.IsFading());
    QCOMPARE(engine.GetActiveState(), DWORD(0));
    QCOMPARE(engine.ChannelGetLength(BASS_POS_BYTE), quint64(0));
    QCOMPARE(engine.ChannelBytes2Seconds(1000), 0.0);
    QVERIFY(!engine.ChannelGetTags(0));
    QCOMPARE(engine.ChannelSetFX(BASS_FX_DX8_COMPRESSOR, 0), HFX(0));
    // The failure value is -1 stored in an unsigned type, the largest quint64; a test for less
    // than zero would never catch it.
    QCOMPARE(engine.GetFilePosition(BASS_FILEPOS_END), quint64(-1));
    // Failure is -1 here because 0 percent is a valid reading for an empty buffer.
    QCOMPARE(engine.GetBufferPercent(), -1);
    QCOMPARE(engine.CalcBitrate(1000), 0); // no length: no division by zero
    QCOMPARE(engine.GetLocalBitrate(), 0);
    QVERIFY(engine.GetChannelInfo().isEmpty());
    QVERIFY(!engine.FreeStream());
    QCOMPARE(engine.GetConnectAttempts(), 1);
}

void TestEngineObject::streamInfoTexts()
{
    TestEngine engine;
    QVERIFY2(engine.OpenFile(m_wav, BASS_UNICODE, false), qPrintable(engine.GetErrorText()));
    const HSTREAM stream = engine.GetStreamHandle();
    QVERIFY(stream);
    QCOMPARE(engine.GetStreamKind(), int(BASS::StreamKindNative));
    QVERIFY(engine.IsLocalFile());

    const BASS::ChannelInfo &info = engine.GetChannelInfo();
    QCOMPARE(info.freq, DWORD(44100));
    QCOMPARE(info.chans, DWORD(2));
    QCOMPARE(engine.GetCodecName(), QStringLiteral("PCM WAVE"));
    QCOMPARE(engine.GetChannelsText(), QStringLiteral("Stereo"));
    // The station's figure is taken as bits per second when it is this large: 1411 / 1000 gives
    // the "1 kbps" expected next.
    engine.GetStation().currentStream().setBitrate(1411);
    QCOMPARE(engine.GetStreamInfoText(), QStringLiteral("1 kbps, Stereo, 44100 Hz, PCM WAVE"));
    // A bitrate in the stream's headers takes precedence over the station's, so the second text
    // shows 128. That text also leaves out the sample rate.
    engine.GetStreamHeaders().setBitrate(QStringLiteral("128"));
    QCOMPARE(engine.GetStreamInfoText2(), QStringLiteral("128 kbps, Stereo, PCM WAVE"));
    QCOMPARE(engine.GetFormatName(), QStringLiteral("PCM WAVE"));

    // 16-bit stereo at 44.1 kHz is 1411 kbps; one second of it.
    QCOMPARE(engine.CalcBitrate(176400), 1411);
    QCOMPARE(engine.CalcBitrate(0), 0);
    // One millisecond is 44.1 frames of 4 bytes, about 176 bytes; the expected value comes from
    // the library so that its rounding applies.
    QCOMPARE(engine.BytesPerMillisecond(), int(BASS_ChannelSeconds2Bytes(stream, 0.001)));

    // One engine effect at a time.
    const HFX first = engine.ChannelSetFX(BASS_FX_DX8_COMPRESSOR, 0);
    const HFX second = engine.ChannelSetFX(BASS_FX_DX8_COMPRESSOR, 0);
    // The effect may not be available on every system; a zero handle then skips these checks
    // instead of failing the test.
    if (first) {
        QVERIFY(second);
        // Removing the first effect has to fail, because setting the second one already took it
        // off the stream.
        QVERIFY(!BASS_ChannelRemoveFX(stream, first));
        QCOMPARE(engine.GetFXHandle(), second);
    }
    QVERIFY(engine.FreeStream());
    QCOMPARE(engine.GetStreamHandle(), DWORD(0));
    // The first call has zeroed the handle, so a repeated FreeStream() finds nothing to free and
    // returns false.
    QVERIFY(!engine.FreeStream());
}

void TestEngineObject::bitrate_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("station");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("text");
    // A usable header value wins over the station's; the rows below cover the cases where it isn't
    // usable and the station's is taken.
    QTest::newRow("header") << "128" << 64 << 128 << "128 kbps";
    QTest::newRow("header in bit/s ignored") << "128000" << 96 << 96 << "96 kbps";
    // Unlike the header, a station value in bits per second is converted: 128000 / 1000 = 128.
    QTest::newRow("station in bit/s") << "" << 128000 << 128 << "128 kbps";
    QTest::newRow("negative header") << "-5" << 64 << 64 << "64 kbps";
    // With no usable value anywhere the number stays at -3, but the text doesn't go below 0.
    QTest::newRow("negative everywhere") << "-5" << -3 << -3 << "0 kbps";
    QTest::newRow("garbage header") << "abc" << 32 << 32 << "32 kbps";
}

void TestEngineObject::bitrate()
{
    QFETCH(QString, header);
    QFETCH(int, station);
    QFETCH(int, expected);
    QFETCH(QString, text);
    TestEngine engine;
    engine.GetStreamHeaders().setBitrate(header);
    engine.GetStation().currentStream().setBitrate(station);
    QCOMPARE(engine.GetBitrate(), expected);
    QString out;
    // The text is both written to the argument and returned, so the two are checked separately.
    QCOMPARE(engine.GetBitrateText(out), text);
    QCOMPARE(out, text);
}

void TestEngineObject::codecForCountry_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<bool>("isNull");
    QTest::newRow("serbia") << "Serbia and Montenegro" << QByteArray("Windows-1251") << false;
    QTest::newRow("korea") << "South Korea" << QByteArray("EUC-KR") << false;
    QTest::newRow("arabia") << "Saudi Arabia" << QByteArray("Windows-1256") << false;
    // Country names are matched with regard to case, so "russia" finds no codec although "Russia"
    // does in tagsUseStationCodePage().
    QTest::newRow("lower case") << "russia" << QByteArray() << true;
    // Three results are possible: a codec name, an empty but non-null value as for Thailand, and
    // null for a country without an entry.
    QTest::newRow("thailand") << "Thailand" << QByteArray("") << false;
    QTest::newRow("hong kong") << "Hong Kong" << QByteArray("big5") << false;
    QTest::newRow("none") << "France" << QByteArray() << true;
}

void TestEngineObject::codecForCountry()
{
    QFETCH(QString, country);
    QFETCH(QByteArray, codec);
    QFETCH(bool, isNull);
    TestEngine engine;
    engine.GetStation().setCountry(country);
    const QByteArray got = engine.GetCodecForCountry();
    QCOMPARE(got, codec);
    // QCOMPARE treats a null and an empty QByteArray as equal, so only this line separates
    // Thailand from France.
    QCOMPARE(got.isNull(), isNull);
}

void TestEngineObject::codecNames()
{
    QCOMPARE(BASS::ChannelInfo::codecNameText(0x10005), QStringLiteral("MP3"));
    QCOMPARE(BASS::ChannelInfo::codecNameText(0x10901), QStringLiteral("FLAC Ogg"));
    QCOMPARE(BASS::ChannelInfo::codecNameText(0x50003), QStringLiteral("PCM WAVE(float)"));
    // An unknown type gives an empty name, not a placeholder text.
    QCOMPARE(BASS::ChannelInfo::codecNameText(0x12345), QString());
    QCOMPARE(BASS::ChannelInfo::streamTypeExtension(7), QStringLiteral("mp3"));
    QCOMPARE(BASS::ChannelInfo::streamTypeExtension(6), QStringLiteral("flac"));
    BASS::ChannelInfo info;
    info.ctype = 0x10B01;
    QCOMPARE(info.codecExtension(), QStringLiteral("aac"));
    info.chans = 1;
    QCOMPARE(info.channelsText(), QStringLiteral("Mono"));
    info.flags = 0x100 | 0x200000;
    // The phrases for the set flags are strung together, and the blank after the last one is kept.
    QCOMPARE(info.flagsText(), QStringLiteral("32-bit floating-point decoding channel "));
}

void TestEngineObject::messengerText()
{
    TestEngine engine;
    // The blanks around the name must be gone from the message, which is expected to begin with
    // "Jazz One: ".
    engine.GetStation().setName(QStringLiteral("  Jazz One  "));
    BASS::Song song;
    song.setArtist(QStringLiteral("Miles"));
    song.setTitle(QStringLiteral("So What"));
    engine.SetCurrentSong(song);

    // A format alone sends nothing while the template is empty.
    engine.SetMessengerFormat(QStringLiteral("{0}"));
    engine.UpdateMessengerNowPlaying(false);
    QVERIFY(engine.LastMessengerMessage().isEmpty());

    engine.SetMessengerText(QStringLiteral("%station%: %track%"));
    engine.UpdateMessengerNowPlaying(false);
    // The \\0 separators are a backslash and the digit 0 as two characters, not NUL bytes. The
    // format goes in the fourth field and the filled-in template after it.
    QCOMPARE(engine.LastMessengerMessage(),
             QStringLiteral("\\0Music\\01\\0{0}\\0%1\\0\\0").replace(QStringLiteral("%1"),
                                                                 QStringLiteral("Jazz One: ") + song.artistTitle()));
    // With true the same message is built with its text part empty, which clears what was shown
    // before.
    engine.UpdateMessengerNowPlaying(true);
    QCOMPARE(engine.LastMessengerMessage(), QStringLiteral("\\0Music\\01\\0{0}\\0\\0\\0"));
}

void TestEngineObject::resetClearsState()
{
    TestEngine engine;
    engine.SetMarker();
    engine.SetSplitMode(2);
    // A cancel request left standing would also apply to the next connection, so Reset() has to
    // withdraw it.
    engine.CancelConnect();
    engine.SetConnectAttempts(2);
    engine.GetStreamHeaders().setTitle(QStringLiteral("t"));
    engine.GetMetaData().setTitle(QStringLiteral("a - b"));
    engine.GetStation().setName(QStringLiteral("n"));
    engine.TickSecond();
    QCOMPARE(engine.GetPlaySeconds(), quint64(1));
    // The display name comes from the station here, so it must be empty once Reset() has cleared
    // the station.
    QCOMPARE(engine.GetDisplayName(0), QStringLiteral("n"));
    engine.Reset();
    QVERIFY(!engine.IsMarked());
    QVERIFY(!engine.HasSplitMode());
    QVERIFY(!engine.IsConnectCanceled());
    QCOMPARE(engine.GetPlaySeconds(), quint64(0));
    QVERIFY(engine.GetStreamHeaders().title().isEmpty());
    QVERIFY(engine.GetMetaData().isTitleEmpty());
    QVERIFY(engine.GetDisplayName(0).isEmpty());
    QCOMPARE(engine.GetConnectAttempts(), 2); // configuration survives
}

void TestEngineObject::tagsUseStationCodePage()
{
    TestEngine engine;
    QVERIFY(!engine.ParseHttpHeaders(nullptr));
    QVERIFY(!engine.ParseShoutcastMeta(nullptr));
    // The country has to be set before the headers are parsed, because it decides how their bytes
    // are decoded.
    engine.GetStation().setCountry(QStringLiteral("Russia"));
    // Header lines are separated by a zero byte and the block ends with an empty line. The written
    // \0 after 64 and the literal's own terminator make up that double zero.
    const char block[] = "icy-name:\xd0\xe0\xe4\xe8\xee\0icy-br:64\0";
    QVERIFY(engine.ParseHttpHeaders(block));
    // The five single bytes after icy-name: turn into five Cyrillic letters, two bytes each in the
    // UTF-8 written here.
    QCOMPARE(engine.GetStreamHeaders().stationName(), QString::fromUtf8("\xd0\xa0\xd0\xb0\xd0\xb4\xd0\xb8\xd0\xbe"));
    QCOMPARE(engine.GetHeaderName(), engine.GetStreamHeaders().title());
    QCOMPARE(engine.GetBitrate(), 64);
    // The title ends at the closing quote, not at the first semicolon; otherwise it would be cut
    // to "A - B".
    QVERIFY(engine.ParseShoutcastMeta("StreamTitle='A - B;C';"));
    QCOMPARE(engine.GetMetaData().title(), QStringLiteral("A - B;C"));
    QVERIFY(BASS::CBass::IsUtf8("ok"));
}

QTEST_MAIN(TestEngineObject)
#include "tst_engine.moc"
