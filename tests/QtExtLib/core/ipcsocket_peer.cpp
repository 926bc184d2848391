// A second process for the local-socket tests: sends each message given on
// the command line to an endpoint, one after the other, and exits with 0
// when all of them went through.
//   ipcsocket_peer <endpoint> <message>...
#include "ipcsocket.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    QT_EXT::IPCSocket sender(nullptr, QStringLiteral("ipc-peer-%1").arg(QCoreApplication::applicationPid()));
    for (int i = 2; i < args.size(); ++i) {
        if (!sender.sendMessage(args.at(i), args.at(1)))
            return 1;
    }
    return 0;
}
