// A suite that shows a message box and answers nothing: the guard must fail it.
#include "messageboxes.h"

#include <QtTest>

class DialogGuardProbe : public QObject
{
    Q_OBJECT

private slots:
    void leavesABoxUnanswered() { QT_EXT::msgInformation("Nobody answers this"); }
};

QTEST_MAIN(DialogGuardProbe)
#include "dialogguard_probe.moc"
