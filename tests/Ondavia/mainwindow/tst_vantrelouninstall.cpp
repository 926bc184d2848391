// "/uninstall" after the program was used: the real window played a
// station, kept a favourite, searched and stored a password, then the
// clean-up asks a question that names what goes (No is its default), deletes
// on Yes and says what it deleted. Nothing of the program is left under the
// home folder; the recordings and other programs' files stay. On No nothing
// goes.
#include "requirements.h"
#include "core/programobjects.h"
#include "fakeicyserver.h"
#include "messageboxes.h"
#include "presets/recentstationlist.h"
#include "settings/appsettings.h"
#include "settings/uninstall.h"
#include "windowplaytesthelpers.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using TestSupport::FakeIcyServer;
using namespace WindowPlayTest;

namespace {

void touch(const QString &path, const QByteArray &bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every file under `folder`, relative to it, sorted.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

class TestVantreloUninstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void usedProfileLeavesNothingOfTheProgram();
    void noDeletesNothing();

private:
    // The window used as a user uses it; the settings written as it closes.
    void useTheProgram();

    std::unique_ptr<SettingsFixture> m_settings;
    FakeIcyServer m_icy;
    QByteArray m_audio;
    QStringList m_foreign; // other programs' files and a recording, relative to home
};

void TestVantreloUninstall::initTestCase()
{
    m_audio = prepareWindowPlaying();
    if (m_audio.isEmpty())
        ONDAVIA_MISSING("the ffmpeg program is needed for the fixtures");
    QVERIFY(m_icy.listen());
    m_icy.stream("/used", threeTitleStation(m_audio, 16000));
}

void TestVantreloUninstall::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    installDatabaseTemplates(*m_settings);
    AppSettings &settings = m_settings->settings();
    settings.SetMusicRecordingsFolder(m_settings->home() + QStringLiteral("/Music/Ondavia"));
    g_recentStations.list().clear();
    m_foreign = QStringList{".cache/other/thumb.png", ".config/other/other.conf", ".local/share/other/notes.txt",
                            ".local/share/Ondavia/Data/thesis.odt", "Music/Ondavia/Used FM/Alpha - First Song.mp3"};
    for (const QString &file : m_foreign)
        touch(m_settings->home() + QLatin1Char('/') + file);
    m_foreign.sort();
}

void TestVantreloUninstall::cleanup()
{
    g_recentStations.list().clear();
    m_settings.reset();
}

void TestVantreloUninstall::useTheProgram()
{
    ProgramWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Preset used = stationFor(QStringLiteral("U1"), QStringLiteral("Used FM"), m_icy.url(QStringLiteral("/used")));
    QVERIFY(startAndWaitPlaying(window, used));
    QVERIFY(window.addFavorite(used));
    m_settings->settings().SetLastFMLogin(QStringLiteral("listener"), QStringLiteral("0123456789abcdef"));
    window.close();
}

void TestVantreloUninstall::usedProfileLeavesNothingOfTheProgram()
{
    useTheProgram();
    const QString home = m_settings->home();
    AppSettings &settings = m_settings->settings();
    const Uninstall::Places places = Uninstall::placesOf(settings);
    // The program's own files are there: its data, its cache and the key.
    QVERIFY(filesUnder(home).size() > m_foreign.size());
    QVERIFY(QFileInfo::exists(settings.GetDataFilePath(QStringLiteral("recent.xml"))));
    QVERIFY(QFileInfo::exists(places.keyFile));
    QVERIFY(QFileInfo::exists(settings.GetSettingsFileName()));
    QDir().mkpath(places.cacheFolder + QStringLiteral("/Logos"));
    touch(places.cacheFolder + QStringLiteral("/Logos/U1.png"));

    QT_EXT::ScopedMessageBoxAnswers boxes;
    boxes.answer(QT_EXT::MsgYes);
    boxes.answer(QT_EXT::MsgOk);
    const QStringList deleted = Uninstall::run(places);

    QCOMPARE(boxes.count(), 2);
    const QT_EXT::MessageBoxRequest question = boxes.requests().at(0);
    QCOMPARE(question.kind, QT_EXT::MessageBoxRequest::QuestionYesNo);
    QCOMPARE(question.text, QStringLiteral("Do you wish to delete your data and settings?"));
    QCOMPARE(question.defaultButton, int(QT_EXT::MsgNo));
    for (const QString &named : {places.dataFolder, places.settingsFolder, places.cacheFolder, places.keyFile,
                                 places.recordings})
        QVERIFY2(question.informativeText.contains(QDir::toNativeSeparators(QDir::cleanPath(named))),
                 qPrintable(question.informativeText));
    const QT_EXT::MessageBoxRequest notice = boxes.requests().at(1);
    QCOMPARE(notice.kind, QT_EXT::MessageBoxRequest::Information);
    for (const QString &entry : deleted)
        QVERIFY2(notice.informativeText.contains(entry), qPrintable(notice.informativeText));
    QVERIFY(!deleted.isEmpty());

    // Only the other programs' files, the user's own file in the data folder
    // and the recording are left.
    QCOMPARE(filesUnder(home), m_foreign);
    QVERIFY(!QFileInfo::exists(places.cacheFolder));
    QVERIFY(!QFileInfo::exists(places.settingsFolder));
}

void TestVantreloUninstall::noDeletesNothing()
{
    useTheProgram();
    const QStringList before = filesUnder(m_settings->home());
    QT_EXT::ScopedMessageBoxAnswers boxes;
    boxes.answer(QT_EXT::MsgNo);
    QVERIFY(Uninstall::run(Uninstall::placesOf(m_settings->settings())).isEmpty());
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(filesUnder(m_settings->home()), before);
}

QTEST_MAIN(TestVantreloUninstall)
#include "tst_vantrelouninstall.moc"
