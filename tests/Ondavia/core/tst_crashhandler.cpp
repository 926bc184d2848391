// The crash hooks in a child process of the suite's own (this program
// started again with "--crash=<kind>"): a null pointer read leaves a log
// only its user may read, naming the fault, the reading and the end marker,
// tells the linked video player "2|" and starts the report program with the
// program's path; a division by zero is named as such; a traced child starts
// no report program, nor does one whose log cannot be written; a thread
// that overflows its stack is logged too. Beside it the version block of a
// program file and the UTF-8 narrowing the log uses.
#include "core/crashhandler.h"
#include "desktop/localsocketpath.h"
#include "fakecompanion.h"
#include "core/fileversioninfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <elf.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

namespace {

// ---- the crashing child --------------------------------------------------------

int readNull()
{
    // A pointer the compiler cannot see through, so the read stays.
    static volatile int *volatile nowhere = nullptr;
    return *nowhere;
}

// Deeper and deeper until the stack ends.
__attribute__((noinline)) int recurse(int depth)
{
    volatile char frame[1024];
    frame[0] = char(depth);
    return recurse(depth + 1) + frame[0];
}

int divideByZero()
{
    volatile int zero = 0;
    return 7 / zero;
}

int crashChild(const QString &kind)
{
    CrashHandler::Setup setup;
    setup.programPath = QCoreApplication::applicationFilePath();
    setup.reportProgram = qEnvironmentVariable("CRASH_REPORT_PROGRAM");
    setup.version = QStringLiteral("1.85");
    setup.title = QStringLiteral("Ondavia 1.85");
    setup.playerEndpoint = QStringLiteral("MiniVideoPlayerOD");
    setup.tagsEndpoint = QStringLiteral("Nimbrel");
    if (!CrashHandler::install(setup))
        return 3;
    CrashHandler::setLinks(true, false);
    if (kind == QLatin1String("twice")) {
        // The child is its own video player: the handler's "2|" reaches a
        // thread that then faults too, while the handler runs.
        const QByteArray path = QFile::encodeName(PlatformDesktop::LocalSocketPath::forName(setup.playerEndpoint));
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        ::unlink(address.sun_path);
        const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
        if (listener < 0 || bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || listen(listener, 4) != 0)
            return 6;
        std::thread([listener]() {
            accept(listener, nullptr, nullptr);
            readNull();
        }).detach();
    }
    if (kind == QLatin1String("divide"))
        return divideByZero();
    if (kind == QLatin1String("sent")) {
        // As "kill -SEGV" from a shell: no fault, a signal from a process.
        ::kill(::getpid(), SIGSEGV);
        return 8;
    }
    if (kind == QLatin1String("overflow-thread")) {
        // A thread started after the handler, as the program's workers are.
        std::thread worker([]() { recurse(0); });
        worker.join();
        return 7;
    }
    return readNull();
}

// The child traced by its own parent, which passes every signal on.
int tracedCrashChild()
{
    const pid_t child = fork();
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(4);
        raise(SIGSTOP);
        return crashChild(QStringLiteral("null"));
    }
    int status = 0;
    while (waitpid(child, &status, 0) == child) {
        if (WIFEXITED(status))
            return WEXITSTATUS(status);
        if (WIFSIGNALED(status)) {
            signal(WTERMSIG(status), SIG_DFL);
            raise(WTERMSIG(status));
            return 128 + WTERMSIG(status);
        }
        if (WIFSTOPPED(status)) {
            const int sig = WSTOPSIG(status) == SIGSTOP ? 0 : WSTOPSIG(status);
            ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void *>(long(sig)));
        }
    }
    return 5;
}

// ---- a program file with a version note ----------------------------------------

// A small ELF file with one section ".note.ondavia.version" holding the note,
// and the section-name table.
QByteArray elfWithVersionNote(uint32_t ms, uint32_t ls)
{
    const QByteArray names = QByteArray("\0.shstrtab\0.note.ondavia.version\0", 34);
    FileVersionInfo::Note description = {};
    description.fileVersionMS = ms;
    description.fileVersionLS = ls;
    description.productVersionMS = ms;
    description.productVersionLS = 0;
    std::strcpy(description.companyName, "Quenvale");
    std::strcpy(description.productName, "Ondavia");
    std::strcpy(description.fileDescription, "Ondavia internet radio");
    QByteArray note;
    Elf64_Nhdr header{8, sizeof description, FileVersionInfo::NoteType};
    note.append(reinterpret_cast<const char *>(&header), sizeof header);
    note.append("Ondavia\0", 8);
    note.append(reinterpret_cast<const char *>(&description), sizeof description);

    const size_t notesAt = sizeof(Elf64_Ehdr);
    const size_t namesAt = notesAt + size_t(note.size());
    const size_t sectionsAt = (namesAt + size_t(names.size()) + 7) & ~size_t(7);
    Elf64_Ehdr elf = {};
    std::memcpy(elf.e_ident, ELFMAG, SELFMAG);
    elf.e_ident[EI_CLASS] = ELFCLASS64;
    elf.e_ident[EI_DATA] = ELFDATA2LSB;
    elf.e_ident[EI_VERSION] = EV_CURRENT;
    elf.e_type = ET_DYN;
    elf.e_machine = EM_X86_64;
    elf.e_version = EV_CURRENT;
    elf.e_ehsize = sizeof elf;
    elf.e_shoff = sectionsAt;
    elf.e_shentsize = sizeof(Elf64_Shdr);
    elf.e_shnum = 3;
    elf.e_shstrndx = 1;
    Elf64_Shdr sections[3] = {};
    sections[1].sh_name = 1;
    sections[1].sh_type = SHT_STRTAB;
    sections[1].sh_offset = namesAt;
    sections[1].sh_size = uint64_t(names.size());
    sections[2].sh_name = 11;
    sections[2].sh_type = SHT_NOTE;
    sections[2].sh_offset = notesAt;
    sections[2].sh_size = uint64_t(note.size());
    QByteArray file(reinterpret_cast<const char *>(&elf), sizeof elf);
    file += note;
    file += names;
    file.resize(int(sectionsAt));
    file.append(reinterpret_cast<const char *>(sections), sizeof sections);
    return file;
}

QString fromWide(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

class TestCrashHandler : public QObject
{
    Q_OBJECT

    TestSupport::ScopedSocketFolder m_sockets;
    QTemporaryDir m_dir;

    QString reportScript()
    {
        // Writes what it was started with, one argument a line.
        const QString path = m_dir.filePath(QStringLiteral("report.sh"));
        QFile file(path);
        if (!file.exists()) {
            file.open(QIODevice::WriteOnly);
            file.write("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$0.$CRASH_TAG.args\"\n");
            file.close();
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        return path;
    }

    // Runs this program as a crashing child; its exit status in `signal`.
    QString argsFile(const QString &tag) { return reportScript() + QLatin1Char('.') + tag + QStringLiteral(".args"); }

    bool runChild(const QString &kind, int *signalNumber)
    {
        QFile::remove(argsFile(kind));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CRASH_REPORT_PROGRAM"), reportScript());
        env.insert(QStringLiteral("CRASH_TAG"), kind);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--crash=") + kind});
        if (!child.waitForFinished(30000))
            return false;
        *signalNumber = child.exitStatus() == QProcess::CrashExit ? child.exitCode() : -child.exitCode();
        return true;
    }

    QByteArray crashLog()
    {
        QFile log(CrashHandler::logPath());
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }

private slots:
    void nullPointerLeavesAPrivateLogAndStartsTheReport()
    {
        TestSupport::FakeCompanion player(QStringLiteral("MiniVideoPlayerOD"));
        QFile::remove(CrashHandler::logPath());
        int sig = 0;
        QVERIFY(runChild(QStringLiteral("null"), &sig));
        QCOMPARE(sig, SIGSEGV);
        const QByteArray log = crashLog();
        QVERIFY2(log.contains("caused an Access Violation (signal 11, SIGSEGV)"), log.left(400).constData());
        QVERIFY(log.contains("Read from location 0000000000000000 caused an access violation."));
        QVERIFY(log.contains("Exception handler called in crashSignalHandler."));
        QVERIFY(log.contains("\r\nStack:\r\n"));
        // The dump of the main thread's stack ends at the stack's top, which
        // the handler knows: no read beyond it.
        QVERIFY(!log.contains("Exception encountered during stack dump."));
        QVERIFY(log.contains("Version Information:\r\n"));
        // Longer than one piece of the log buffer, and whole: its beginning,
        // the modules and the end marker.
        QVERIFY(log.size() > 7168);
        QVERIFY(log.startsWith("tst_crashhandler (1.85   ) caused"));
        QVERIFY(log.endsWith("\r\n===== [end of ERRORLOG.TXT] =====\r\n"));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(CrashHandler::logPath()).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
        // The linked video player was told to close.
        QVERIFY(player.waitForMessages(1));
        QCOMPARE(player.messages(), QStringList{"2|"});
        // The report program got the program, the log and the title.
        const QString args = argsFile(QStringLiteral("null"));
        QTRY_VERIFY(QFileInfo(args).size() > 0);
        QFile file(args);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{QCoreApplication::applicationFilePath(), CrashHandler::logPath(), "Ondavia 1.85"}));
    }

    // A SIGSEGV another process sent (kill -SEGV) is logged as sent, with
    // the sender, and with no made-up faulting address; it still ends the
    // program as that signal.
    void sentSignalIsLoggedAsSent()
    {
        QFile::remove(CrashHandler::logPath());
        int sig = 0;
        QVERIFY(runChild(QStringLiteral("sent"), &sig));
        QCOMPARE(sig, SIGSEGV);
        const QByteArray log = crashLog();
        QVERIFY2(log.contains("caused a Signal Sent From Outside (signal 11, SIGSEGV)"), log.left(400).constData());
        QVERIFY(log.contains("The signal was sent by process "));
        QVERIFY(log.contains("); it names no faulting address."));
        QVERIFY(!log.contains("caused an access violation"));
        QVERIFY(!log.contains("Access Violation"));
        QVERIFY(log.endsWith("\r\n===== [end of ERRORLOG.TXT] =====\r\n"));
    }

    void divisionByZeroIsNamed()
    {
        int sig = 0;
        QVERIFY(runChild(QStringLiteral("divide"), &sig));
        QCOMPARE(sig, SIGFPE);
        QVERIFY(crashLog().contains("caused an Integer Divide by Zero (signal 8, SIGFPE)"));
    }

    void aFaultOfAnotherThreadMeanwhileLeavesOneWholeLog()
    {
        QFile::remove(CrashHandler::logPath());
        int sig = 0;
        QVERIFY(runChild(QStringLiteral("twice"), &sig));
        QCOMPARE(sig, SIGSEGV);
        const QByteArray log = crashLog();
        QCOMPARE(log.count("(signal 11, SIGSEGV)"), 1);
        QCOMPARE(log.count("===== [end of ERRORLOG.TXT] ====="), 1);
        QVERIFY(log.endsWith("\r\n===== [end of ERRORLOG.TXT] =====\r\n"));
        QTRY_VERIFY(QFileInfo(argsFile(QStringLiteral("twice"))).size() > 0);
    }

    // A thread of the program that overflows its stack leaves its log too:
    // the handler runs on a stack of that thread's own.
    void stackOverflowOfAThreadIsLogged()
    {
        QFile::remove(CrashHandler::logPath());
        int sig = 0;
        QVERIFY(runChild(QStringLiteral("overflow-thread"), &sig));
        QCOMPARE(sig, SIGSEGV);
        const QByteArray log = crashLog();
        QVERIFY2(log.contains("caused a Stack Overflow (signal 11, SIGSEGV)"), log.left(300).constData());
        QVERIFY(log.endsWith("\r\n===== [end of ERRORLOG.TXT] =====\r\n"));
        QTRY_VERIFY(QFileInfo(argsFile(QStringLiteral("overflow-thread"))).size() > 0);
    }

    // A log that cannot be written (a folder stands in its place) starts no
    // report program, which would have nothing to show.
    void noLogStartsNoReport()
    {
        const QString log = CrashHandler::logPath();
        QFile::remove(log);
        QVERIFY(QDir().mkpath(log + QStringLiteral("/kept")));
        int sig = 0;
        QVERIFY(runChild(QStringLiteral("nolog"), &sig));
        QCOMPARE(sig, SIGSEGV);
        QVERIFY(QFileInfo(log).isDir());
        QVERIFY(QDir(log).removeRecursively());
        // A crash after it starts its report; once that report has written,
        // one from the first crash would have too.
        QVERIFY(runChild(QStringLiteral("divide"), &sig));
        QTRY_VERIFY(QFileInfo(argsFile(QStringLiteral("divide"))).size() > 0);
        QVERIFY(!QFileInfo::exists(argsFile(QStringLiteral("nolog"))));
    }

    void tracedChildStartsNoReport()
    {
        int sig = 0;
        QVERIFY(runChild(QStringLiteral("traced"), &sig));
        if (sig == -4)
            QSKIP("this system does not let a process be traced");
        QCOMPARE(sig, SIGSEGV);
        QVERIFY(crashLog().contains("caused an Access Violation"));
        // A crash after it starts its report; once that report has written,
        // one from the traced child would have too.
        QVERIFY(runChild(QStringLiteral("divide"), &sig));
        QTRY_VERIFY(QFileInfo(argsFile(QStringLiteral("divide"))).size() > 0);
        QVERIFY(!QFileInfo::exists(argsFile(QStringLiteral("traced"))));
    }

    void versionNoteOfAProgramFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileVersion");
        QTest::addColumn<QString>("company");
        QTest::newRow("note") << elfWithVersionNote((1u << 16) | 85u, 3u) << "prog" << "1.85.0.3" << "Quenvale";
        QTest::newRow("none") << QByteArray("plain text") << "text" << "0.0.0.0" << "";
        QTest::newRow("library numbers") << QByteArray("\x7f" "ELF") << "libfoo.so.5.2.1" << "5.2.1.0" << "";
    }
    void versionNoteOfAProgramFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QString, fileVersion);
        QFETCH(QString, company);
        const QString path = m_dir.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        FileVersionInfo info(reinterpret_cast<const char16_t *>(path.utf16()));
        uint16_t numbers[4];
        QVERIFY(info.fileVersion(numbers));
        QCOMPARE(QStringLiteral("%1.%2.%3.%4").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]).arg(numbers[3]),
                 fileVersion);
        char16_t text[FileVersionInfo::TextUnits];
        QVERIFY(info.companyName(text, sizeof text));
        QCOMPARE(fromWide(text), company);
        QVERIFY(!info.companyName(nullptr, 10));
        // A small buffer gets what fits, terminated.
        char16_t small[4];
        QVERIFY(info.companyName(small, sizeof small));
        QCOMPARE(fromWide(small), company.left(3));
    }

    void versionReaderKeepsAtMost519Units()
    {
        const QString longPath = QStringLiteral("/") + QString(600, QLatin1Char('a'));
        FileVersionInfo info(reinterpret_cast<const char16_t *>(longPath.utf16()));
        QCOMPARE(fromWide(info.filePath()).size(), 519);
        FileVersionInfo none(nullptr);
        QVERIFY(!none.hasData());
    }

    // The names of the crash log's module blocks, narrowed into a buffer of
    // the caller's: nothing for an empty text, the size with the zero, and
    // a text too long for the buffer cut but still terminated.
    void narrowingForTheLog()
    {
        char out[8];
        std::memset(out, 0x7f, sizeof out);
        QCOMPARE(utf16ToUtf8(u"", out, sizeof out), size_t(0));
        QCOMPARE(utf16ToUtf8(nullptr, out, sizeof out), size_t(0));
        QCOMPARE(out[0], char(0x7f));
        QCOMPARE(utf16ToUtf8(u"abc", out, sizeof out), size_t(4));
        QCOMPARE(QByteArray(out, 5), QByteArray("abc\0\x7f", 5));
        QCOMPARE(utf16ToUtf8(u"\u00e9\U0001F3B5", out, sizeof out), size_t(7));
        QCOMPARE(QByteArray(out), QByteArray("\xc3\xa9\xf0\x9f\x8e\xb5"));
        char small[4];
        QCOMPARE(utf16ToUtf8(u"abcdef", small, sizeof small), size_t(7));
        QCOMPARE(QByteArray(small, 4), QByteArray("abc\0", 4));
    }

    // The allocating form, for log writers outside the signal handler: null
    // for an empty text, else the UTF-8 size plus one byte, cleared.
    void allocatingNarrowing()
    {
        QCOMPARE(toUtf8Narrow(u""), nullptr);
        QCOMPARE(toUtf8Narrow(nullptr), nullptr);
        char *abc = toUtf8Narrow(u"abc");
        QVERIFY(abc);
        QCOMPARE(QByteArray(abc, 5), QByteArray("abc\0\0", 5));
        delete[] abc;
        char *accented = toUtf8Narrow(u"\u00e9\U0001F3B5");
        QCOMPARE(QByteArray(accented), QByteArray("\xc3\xa9\xf0\x9f\x8e\xb5"));
        delete[] accented;
    }
};

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (!argument.startsWith("--crash="))
            continue;
        QCoreApplication app(argc, argv);
        const QString kind = QString::fromLatin1(argument.mid(8));
        return kind == QLatin1String("traced") ? tracedCrashChild() : crashChild(kind);
    }
    QCoreApplication app(argc, argv);
    TestCrashHandler test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashhandler.moc"
