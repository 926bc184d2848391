// The crash-report program: started by a program that crashed, with that
// program's path, its crash log and the question's title. It asks whether
// to restart the program and starts it again on Yes.
//
//     OndaviaCrashReport <program> [<crash log> [<title>]]

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2)
        return 2;
    const QString program = arguments.at(1);
    const QString title = arguments.size() > 3 && !arguments.at(3).isEmpty() ? arguments.at(3)
                                                                            : QStringLiteral("Ondavia 1.85");
    QMessageBox box(QMessageBox::Critical, title,
                    QStringLiteral("This application has crashed. Do you wish to restart it?"),
                    QMessageBox::Yes | QMessageBox::No);
    box.setObjectName(QStringLiteral("crashQuestion"));
    // No default button: Return alone restarts nothing.
    box.setDefaultButton(static_cast<QPushButton *>(nullptr));
    box.setEscapeButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes)
        return 0;
    if (!QFileInfo(program).isExecutable())
        return 1;
    return QProcess::startDetached(program, QStringList()) ? 0 : 1;
}
