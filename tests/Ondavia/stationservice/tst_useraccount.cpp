// Who the current user of the makers' web services is: the record read from
// the main settings file and the program-wide account copy the station
// service client sends.
#include "baseradioapi.h"
#include "settingsfixture.h"
#include "useraccount.h"

#include <QSettings>
#include <QtTest>

namespace {

// The local QSettings writes the key and is synced before it goes out of scope, so the value is on
// disk when the settings object under test reads it. The key has no group. Despite the name, the
// file is whichever path the caller passes: one test below hands it the profile's file.
void writeMainKey(const QString &file, const QString &key, const QString &value)
{
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
}

} // namespace

class TestUserAccount : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function. The account is program-wide, so without this reset one test's
    // user would still be set in the next.
    void cleanup() { BASS::BaseRadioAPI::setUserAccount(UserInfo()); }
    void noUserNameMeansNoProfile();
    void fillingTwiceGivesTheSameRecord();
    void fillingLeavesThePasswordAlone();
    void readFromTheMainFileNotTheProfile();
    void theAccountTakesAllThreeFields();
};

void TestUserAccount::noUserNameMeansNoProfile()
{
    SettingsFixture fx;
    AppSettings &s = fx.settings();
    const QString common = s.GetSettingsFileName();
    // An id alone, with no user name beside it: the id must still be read as 17 while the name
    // stays empty.
    writeMainKey(common, QStringLiteral("userid"), QStringLiteral("17"));
    UserInfo user;
    s.GetUserInfo(user);
    QCOMPARE(user.userId, QStringLiteral("17"));
    QVERIFY(user.userName.isEmpty());
    QVERIFY(user.password.isEmpty());
    // Reading the record must not switch to another settings file; a switch would show here as a
    // changed path.
    QCOMPARE(s.GetSettingsFileName(), common);
}

void TestUserAccount::fillingTwiceGivesTheSameRecord()
{
    SettingsFixture fx;
    AppSettings &s = fx.settings();
    UserInfo anna;
    anna.userId = QStringLiteral("42");
    anna.userName = QStringLiteral("Anna");
    s.SetUserInfo(anna);
    UserInfo first;
    UserInfo second;
    s.GetUserInfo(first);
    s.GetUserInfo(second);
    QCOMPARE(first.userId, second.userId);
    QCOMPARE(first.userName, second.userName);
    QCOMPARE(first.password, second.password);
    // Two empty records would also equal each other, so the name is checked against a real value.
    QCOMPARE(first.userName, QStringLiteral("Anna"));
    QVERIFY(first.password.isEmpty());
    // The settings file never holds a password.
    QSettings file(s.GetSettingsFileName(), QSettings::IniFormat);
    QVERIFY(!file.contains(QStringLiteral("password")));
}

void TestUserAccount::fillingLeavesThePasswordAlone()
{
    SettingsFixture fx;
    UserInfo user;
    // Set before the fill, so a fill that cleared or replaced the password would be noticed.
    user.password = QStringLiteral("typed by the caller");
    fx.settings().GetUserInfo(user);
    QCOMPARE(user.password, QStringLiteral("typed by the caller"));
}

void TestUserAccount::readFromTheMainFileNotTheProfile()
{
    SettingsFixture fx;
    AppSettings &s = fx.settings();
    // Taken before SetUserInfo, because that call changes what GetSettingsFileName returns.
    const QString common = s.GetSettingsFileName();
    UserInfo anna;
    anna.userId = QStringLiteral("42");
    anna.userName = QStringLiteral("Anna");
    s.SetUserInfo(anna);
    const QString profile = s.GetSettingsFileName();
    QVERIFY(profile != common);
    // The profile's copy says something else; the main file counts.
    writeMainKey(profile, QStringLiteral("username"), QStringLiteral("Someone else"));
    // Both fields now differ between the files, 99 against 42 for the id, so a read from the
    // profile fails both comparisons.
    writeMainKey(profile, QStringLiteral("userid"), QStringLiteral("99"));
    UserInfo read;
    s.GetUserInfo(read);
    QCOMPARE(read.userName, QStringLiteral("Anna"));
    QCOMPARE(read.userId, QStringLiteral("42"));
    // The main file is read without leaving the profile: the current file is still the profile's.
    QCOMPARE(s.GetSettingsFileName(), profile);
}

void TestUserAccount::theAccountTakesAllThreeFields()
{
    UserInfo before;
    before.userId = QStringLiteral("1");
    before.userName = QStringLiteral("old");
    before.password = QStringLiteral("old secret");
    BASS::BaseRadioAPI::setUserAccount(before);
    UserInfo after;
    after.userId = QStringLiteral("2");
    after.userName = QStringLiteral("new");
    BASS::BaseRadioAPI::setUserAccount(after);
    QCOMPARE(BASS::BaseRadioAPI::userAccount().userId, QStringLiteral("2"));
    QCOMPARE(BASS::BaseRadioAPI::userAccount().userName, QStringLiteral("new"));
    // An empty password replaces the old one too.
    QVERIFY(BASS::BaseRadioAPI::userAccount().password.isEmpty());
    after.password = QStringLiteral("s3cret");
    // Assigns through what userAccount() returns. Were that a temporary copy, the line could still
    // compile but the new password would be lost, and the copy taken next would show it.
    BASS::BaseRadioAPI::userAccount() = after;
    UserInfo copy;
    BASS::BaseRadioAPI::copyUserAccount(copy);
    QCOMPARE(copy.password, QStringLiteral("s3cret"));
}

QTEST_MAIN(TestUserAccount)
#include "tst_useraccount.moc"
