#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Mini Video Player");
    QApplication::setOrganizationName("Quenvale");

    QMainWindow window;
    window.setWindowTitle("Mini Video Player");
    window.setCentralWidget(new QLabel(QObject::tr("Mini Video Player"), &window));
    window.resize(900, 600);
    window.show();
    return app.exec();
}
