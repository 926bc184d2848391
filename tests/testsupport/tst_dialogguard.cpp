// A box that a test leaves unanswered fails that test and does not block it.
#include <QProcess>
#include <QtTest>

class TestDialogGuard : public QObject
{
    Q_OBJECT

private slots:
    void unansweredBoxFailsTheTest()
    {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QStringLiteral(DIALOG_GUARD_PROBE), QStringList());
        QVERIFY(probe.waitForFinished(30000));
        const QString output = QString::fromUtf8(probe.readAll());
        QVERIFY2(probe.exitCode() != 0, qPrintable(output));
        QVERIFY2(output.contains("a message box was left unanswered: Nobody answers this"), qPrintable(output));
    }
};

QTEST_MAIN(TestDialogGuard)
#include "tst_dialogguard.moc"
