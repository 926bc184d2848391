// A small program of its own that drags what its command line gives, as
// another program on the desktop does: a window that starts the drag when
// the pointer is pressed on it (the suites press and move the pointer with
// xdotool).
//
//   ondavia_dragsource [--at X,Y] [--move] <mime-type> <data> [<mime-type> <data>]...
//
// Once shown it prints "ready X Y W H" (its place on the screen); when the
// drag is over, "done copy", "done move" or "done none"; it ends 10 s later
// (the receiver of a drop fetches the data after the drag is over).
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget
{
public:
    DragSource(QList<QPair<QString, QByteArray>> items, Qt::DropAction action)
        : m_items(std::move(items)), m_action(action)
    {
        setWindowTitle(QStringLiteral("dragsource"));
        setAutoFillBackground(true);
        QPalette look = palette();
        look.setColor(QPalette::Window, Qt::darkCyan);
        setPalette(look);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || m_dragging)
            return;
        m_dragging = true;
        auto *data = new QMimeData;
        for (const auto &item : m_items)
            data->setData(item.first, item.second);
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, m_action);
        const char *name = done == Qt::MoveAction ? "move" : done == Qt::CopyAction ? "copy" : "none";
        std::printf("done %s\n", name);
        std::fflush(stdout);
        // The drop's receiver asks for the data after the drag has ended
        // here: stay to serve it.
        QTimer::singleShot(10000, qApp, &QCoreApplication::quit);
    }

    void showEvent(QShowEvent *) override
    {
        QTimer::singleShot(200, this, [this] {
            const QRect at(mapToGlobal(QPoint(0, 0)), size());
            std::printf("ready %d %d %d %d\n", at.x(), at.y(), at.width(), at.height());
            std::fflush(stdout);
        });
    }

private:
    QList<QPair<QString, QByteArray>> m_items;
    Qt::DropAction m_action;
    bool m_dragging = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QPoint at(1000, 850);
    Qt::DropAction action = Qt::CopyAction;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--move")) {
            action = Qt::MoveAction;
        } else if (option == QLatin1String("--at") && !args.isEmpty()) {
            const QStringList xy = args.takeFirst().split(QLatin1Char(','));
            if (xy.size() == 2)
                at = QPoint(xy.at(0).toInt(), xy.at(1).toInt());
        }
    }
    if (args.isEmpty() || args.size() % 2) {
        std::fprintf(stderr, "usage: ondavia_dragsource [--at X,Y] [--move] <mime-type> <data>...\n");
        return 2;
    }
    QList<QPair<QString, QByteArray>> items;
    for (int i = 0; i + 1 < args.size(); i += 2)
        items.append({args.at(i), args.at(i + 1).toUtf8()});
    DragSource window(items, action);
    window.setGeometry(at.x(), at.y(), 160, 100);
    window.show();
    return app.exec();
}
