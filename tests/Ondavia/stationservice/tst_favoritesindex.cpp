/*
 * One empty test slot makes this a runnable test program.
 */
#include <QtTest>
class TestFavoritesIndex : public QObject { Q_OBJECT private slots: void placeholder() {} };
QTEST_MAIN(TestFavoritesIndex)
#include "tst_favoritesindex.moc"
