#include <QtTest>
class TestTreeStationViewUpdate : public QObject { Q_OBJECT };
QTEST_MAIN(TestTreeStationViewUpdate)
#include "tst_treestationviewupdate.moc"
