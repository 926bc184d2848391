#include <QtTest>
class TestLumetraApiCore : public QObject { Q_OBJECT private slots: void placeholder() {} };
QTEST_MAIN(TestLumetraApiCore)
#include "tst_lumetraapicore.moc"
