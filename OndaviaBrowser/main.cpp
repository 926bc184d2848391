#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Ondavia Browser");
    QApplication::setOrganizationName("Quenvale");

    QMainWindow window;
    window.setWindowTitle("Ondavia Browser");
    window.setCentralWidget(new QLabel(QObject::tr("Ondavia Browser"), &window));
    window.resize(900, 600);
    window.show();
    return app.exec();
}
