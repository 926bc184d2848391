// A second copy for the single-instance tests: starts as a single application
// with the given identity and hands the message to the running copy.
//   singleapp_peer <id> <message> <timeout ms>
// Exit code: 0 the message was taken, 1 no copy took it, 2 bad arguments.
#include "qtsingleapplication.h"

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    const QString id = QString::fromLocal8Bit(argv[1]);
    QT_EXT::QtSingleApplication app(id, argc, argv);
    const QStringList args = app.arguments();
    return app.sendMessage(args.at(2), args.at(3).toInt()) ? 0 : 1;
}
