// Start of the browser helper to its first page, as a ratio to a bare
// QWebEngineView program on the same loopback page. Both are whole child
// processes, timed by the wall clock from their start until the page's
// picture is requested.
#include "../benchrounds.h"
#include "ipcsocket.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <cstdio>
#include <unistd.h>

namespace {

const QByteArray Page = "<!DOCTYPE html><html><head><title>Bench</title></head><body>"
                        "<p>Directory</p><img src='/loaded.png'></body></html>";

// Serves the page and notes when its picture is asked for.
class PageServer : public QTcpServer
{
public:
    bool pictureAsked = false;

protected:
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            const QByteArray head = socket->readAll();
            const bool picture = head.startsWith("GET /loaded.png");
            if (picture)
                pictureAsked = true;
            const QByteArray body = head.startsWith("GET /page.html") ? Page : QByteArray();
            socket->write("HTTP/1.1 " + QByteArray(body.isEmpty() && !picture ? "404 Not Found" : "200 OK")
                          + "\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
};

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double timeRun(PageServer &server, const QString &program, const QStringList &arguments, const QString &pageUrl,
               bool helper)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", home.path());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
    server.pictureAsked = false;
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(program, arguments);
    if (!child.waitForStarted(10000))
        return -1;
    if (helper) {
        if (!waitFor([] { return QT_EXT::IPCSocket::isAnswering("OndaviaBrowser"); }, 30000))
            return -1;
        QT_EXT::IPCSocket sender(nullptr, QString());
        sender.sendCommand(101, "OndaviaStation", "OndaviaBrowser");
        sender.sendCommand(102, pageUrl, "OndaviaBrowser");
        if (qEnvironmentVariableIsSet("BENCH_STAGES"))
            std::fprintf(stderr, "endpoint and messages after %.3f s\n", clock.nsecsElapsed() / 1e9);
    }
    const bool loaded = waitFor([&server] { return server.pictureAsked; }, 30000);
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (qEnvironmentVariableIsSet("BENCH_STAGES"))
        std::fprintf(stderr, "%s: first page after %.3f s\n", helper ? "helper" : "bare", seconds);
    child.terminate();
    if (!child.waitForFinished(10000))
        child.kill();
    child.waitForFinished(5000);
    return loaded ? seconds : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QUICK_BACKEND", "software");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == "--bare") {
        QWebEngineView view;
        view.resize(900, 600);
        view.show();
        view.setUrl(QUrl(args.at(2)));
        return app.exec();
    }

    PageServer server;
    if (!server.listen(QHostAddress::LocalHost)) {
        std::fprintf(stderr, "no loopback port\n");
        return 1;
    }
    const QString url = QStringLiteral("http://127.0.0.1:%1/page.html").arg(server.serverPort());
    const BenchRounds::Ratios ratios = BenchRounds::alternate(
        5, [&] { return timeRun(server, ONDAVIABROWSER_EXE, {}, url, true); },
        [&] { return timeRun(server, app.applicationFilePath(), {"--bare", url}, url, false); });
    if (ratios.perRound.empty()) {
        std::fprintf(stderr, "no round finished\n");
        return 1;
    }
    std::printf("browser helper start to first page / bare QWebEngineView: median %.2f, min %.2f (goal <= 1.2)\n",
                ratios.median(), ratios.min());
    return 0;
}
