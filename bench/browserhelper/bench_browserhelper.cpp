// Start of the browser helper to its first page, as a ratio to a bare
// QWebEngineView program on the same loopback page. Both are whole child
// processes that go the same road: each listens on its local endpoint
// before its web view exists, the benchmark waits until that endpoint
// answers and sends it the same two messages (101, the endpoint for
// stations; 102, the page), and each opens the page it was sent. Timed by
// the wall clock from the exec until the page's picture is requested; after
// one warm-up run of each the rounds alternate (default 7, the one
// argument), and the per-round ratios, their minimum and median and the
// ratio of the summed times are printed.
#include "../benchrounds.h"
#include "ipcsocket.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

// The endpoint both sides listen on (the helper's own name).
constexpr const char *EndpointName = "OndaviaBrowser";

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
               const char *label)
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
    // Both sides: the endpoint answers, then the two messages go.
    if (!waitFor([] { return QT_EXT::IPCSocket::isAnswering(QLatin1String(EndpointName)); }, 30000))
        return -1;
    QT_EXT::IPCSocket sender(nullptr, QString());
    sender.sendCommand(101, "OndaviaStation", QLatin1String(EndpointName));
    sender.sendCommand(102, pageUrl, QLatin1String(EndpointName));
    if (qEnvironmentVariableIsSet("BENCH_STAGES"))
        std::fprintf(stderr, "%s: endpoint and messages after %.3f s\n", label, clock.nsecsElapsed() / 1e9);
    const bool loaded = waitFor([&server] { return server.pictureAsked; }, 30000);
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (qEnvironmentVariableIsSet("BENCH_STAGES"))
        std::fprintf(stderr, "%s: first page after %.3f s\n", label, seconds);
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
    if (args.size() == 2 && args.at(1) == "--bare") {
        // The endpoint first, as the helper makes it; the page comes as 102.
        QT_EXT::IPCSocket endpoint(nullptr, QLatin1String(EndpointName));
        QWebEngineView view;
        QObject::connect(&endpoint, &QT_EXT::IPCSocket::signal_commandReceived, &view,
                         [&view](uint command, const QString &data) {
                             if (command == 102)
                                 view.setUrl(QUrl(data.trimmed()));
                         });
        view.resize(900, 600);
        view.show();
        return app.exec();
    }
    const int rounds = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 7;

    PageServer server;
    if (!server.listen(QHostAddress::LocalHost)) {
        std::fprintf(stderr, "no loopback port\n");
        return 1;
    }
    const QString url = QStringLiteral("http://127.0.0.1:%1/page.html").arg(server.serverPort());
    std::printf("browser helper from its exec to its first page, %d rounds, %d cores, load %.2f\n", rounds,
                int(sysconf(_SC_NPROCESSORS_ONLN)), [] {
                    double load[1] = {0};
                    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
                }());
    std::fflush(stdout);
    // One run of each first, so that both find the engine's files in the
    // disk cache alike.
    std::printf("  warm-up: helper %.3f s, bare %.3f s\n", timeRun(server, ONDAVIABROWSER_EXE, {}, url, "helper"),
                timeRun(server, app.applicationFilePath(), {"--bare"}, url, "bare"));
    std::vector<double> helperTimes, bareTimes;
    const BenchRounds::Ratios ratios = BenchRounds::alternate(
        rounds,
        [&] {
            const double t = timeRun(server, ONDAVIABROWSER_EXE, {}, url, "helper");
            if (t > 0)
                helperTimes.push_back(t);
            return t;
        },
        [&] {
            const double t = timeRun(server, app.applicationFilePath(), {"--bare"}, url, "bare");
            if (t > 0)
                bareTimes.push_back(t);
            return t;
        });
    if (ratios.perRound.empty()) {
        std::fprintf(stderr, "no round finished\n");
        return 1;
    }
    std::printf("  median wall time: helper %.3f s, bare %.3f s\n", BenchFigures::median(helperTimes),
                BenchFigures::median(bareTimes));
    return BenchRounds::report("browser helper start to first page / bare QWebEngineView", ratios, 1.2) ? 0 : 1;
}
