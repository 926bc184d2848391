// Suggestion providers and the auto-completer popup, with the provider's
// service on the loopback fake server.
#include "autocompleter.h"
#include "suggestor.h"

#include "fakehttpserver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using QT_EXT::AutoCompleter;
using QT_EXT::Suggestor;
using TestSupport::FakeHttpServer;

namespace {

// One suggestion a line.
class LineSuggestor : public Suggestor
{
public:
    // Keeps a reference, so the server has to outlive the provider.
    explicit LineSuggestor(FakeHttpServer &server)
        : m_server(server)
    {
    }
    QString requestUrl(const QString &text) override
    {
        // Encoding keeps blanks and ampersands of the typed text inside the one query value.
        return m_server.url(QStringLiteral("/suggest?q=") + QString::fromLatin1(QUrl::toPercentEncoding(text))).toString();
    }
    void parseSuggestions(QStringList &list, const QByteArray &data) override
    {
        // The server's answer ends with a line break, so the split gives an empty last piece that
        // must not become a suggestion.
        for (const QByteArray &line : data.split('\n'))
            if (!line.trimmed().isEmpty())
                list << QString::fromUtf8(line.trimmed());
    }

private:
    FakeHttpServer &m_server;
};

} // namespace

class TestAutoCompleter : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        server.reset(new FakeHttpServer);
        QVERIFY(server->listen());
        // Answers "abc" with the five lines "abc 1" to "abc 5". The tests count on both the number
        // of lines and their text.
        server->route("GET", "/suggest", [this](const FakeHttpServer::Request &r) {
            lastRequestAt.start();
            const QString q = r.urlQuery().queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
            QByteArray body;
            for (int i = 1; i <= 5; ++i)
                body += q.toUtf8() + " " + QByteArray::number(i) + "\n";
            return FakeHttpServer::Reply::text(200, body);
        });
        window.reset(new QWidget);
        auto *layout = new QVBoxLayout(window.data());
        editor = new QLineEdit(window.data());
        layout->addWidget(editor);
        window->resize(300, 80);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.data()));
        completer = new AutoCompleter(editor, editor);
        provider.reset(new LineSuggestor(*server));
        // The completer gets a plain pointer; the provider itself stays in the fixture.
        completer->setSuggestor(provider.data());
    }
    void cleanup()
    {
        // The order matters: the window goes first and takes the editor with it, then the
        // provider, and last the server that the provider refers to.
        window.reset();
        provider.reset();
        server.reset();
    }

    void shortTextsAreNotSent()
    {
        QTest::keyClicks(editor, QStringLiteral("ab"));
        // The typing beat runs out on the short text; the third letter that
        // follows asks, and its request is the only one that came.
        QTRY_VERIFY_WITH_TIMEOUT(!completer->suggestTimer()->isActive(), 10000);
        QVERIFY(!completer->popupList()->isVisible());
        QTest::keyClicks(editor, QStringLiteral("c"));
        QVERIFY(server->waitForRequests(1, 10000));
        QCOMPARE(sentTexts(), QStringList{QStringLiteral("abc")});
    }

    // Several keys, one request, not before 600 ms after the last key.
    void requestsAreDebounced()
    {
        QCOMPARE(completer->suggestTimer()->interval(), 600);
        QVERIFY(completer->suggestTimer()->isSingleShot());
        QElapsedTimer sinceLastKey;
        QTest::keyClicks(editor, QStringLiteral("abc"));
        sinceLastKey.start();
        QVERIFY(server->waitForRequests(1, 10000));
        // The clock starts after keyClicks has returned, a little later than the typing timer, so
        // 10 ms of the 600 are given away.
        QVERIFY2(sinceLastKey.elapsed() >= 590, qPrintable(QString::number(sinceLastKey.elapsed())));
        QTRY_VERIFY(completer->popupList()->isVisible());
        // Three keys gave one request, and it carries the whole text, not the first letter.
        QCOMPARE(server->lastRequest().urlQuery().queryItemValue(QStringLiteral("q")), QStringLiteral("abc"));
        // Text set by code does not ask: no typing beat runs for it, and the
        // key typed after it brings the only request that follows.
        editor->setText(QStringLiteral("set by code"));
        QTRY_VERIFY_WITH_TIMEOUT(!completer->suggestTimer()->isActive(), 10000);
        // Setting the text leaves the cursor at its end, so the key makes "set by codex".
        QTest::keyClicks(editor, QStringLiteral("x"));
        QVERIFY(server->waitForRequests(2, 10000));
        QCOMPARE(sentTexts(), (QStringList{QStringLiteral("abc"), QStringLiteral("set by codex")}));
    }

    void popupGeometry()
    {
        QTest::keyClicks(editor, QStringLiteral("abc"));
        QListWidget *popup = completer->popupList();
        QTRY_VERIFY(popup->isVisible());
        QCOMPARE(popup->count(), 5);
        // Nothing is chosen when the popup opens. Return relies on this to tell a plain
        // confirmation from a picked suggestion.
        QVERIFY(!popup->currentItem());
        QCOMPARE(popup->width(), editor->width());
        // The height fits all five rows, so the list need not scroll.
        QCOMPARE(popup->height(), popup->sizeHintForRow(0) * 5 + 4);
        // Under the anchor's bottom-left corner (the platform may add a small frame offset).
        QVERIFY((popup->pos() - editor->mapToGlobal(QPoint(0, editor->height()))).manhattanLength() <= 4);
    }

    void escapeRestoresTheTypedText()
    {
        QTest::keyClicks(editor, QStringLiteral("abc"));
        QListWidget *popup = completer->popupList();
        QTRY_VERIFY(popup->isVisible());
        // Stands in for moving to the third entry. The editor shows "abc 3" with the added " 3"
        // selected, so the typed part can still be told from the suggested part.
        completer->currentItemChanged(popup->item(2));
        QCOMPARE(editor->text(), QStringLiteral("abc 3"));
        QCOMPARE(editor->selectedText(), QStringLiteral(" 3"));
        // The key goes to the popup, yet the editor's text has to change back: the typed text must
        // have been kept while the suggestion was shown.
        QTest::keyClick(popup, Qt::Key_Escape);
        QCOMPARE(editor->text(), QStringLiteral("abc"));
        QVERIFY(!popup->isVisible());
    }

    void returnAcceptsOrPassesOn()
    {
        QSignalSpy accepted(completer, &AutoCompleter::suggestionAccepted);
        QSignalSpy editorReturn(editor, &QLineEdit::returnPressed);
        QTest::keyClicks(editor, QStringLiteral("abc"));
        QListWidget *popup = completer->popupList();
        QTRY_VERIFY(popup->isVisible());
        // No current entry: the popup closes and the editor gets the key.
        QTest::keyClick(popup, Qt::Key_Return);
        QVERIFY(!popup->isVisible());
        QCOMPARE(editorReturn.count(), 1);
        QCOMPARE(accepted.count(), 0);

        // The popup is closed, so this key goes to the editor; it starts a new typing beat and a
        // request for "abcd".
        QTest::keyClicks(editor, QStringLiteral("d"));
        QTRY_VERIFY(popup->isVisible());
        // Row 1 is the second entry, "abcd 2". Making it current is what turns the next Return
        // into an acceptance.
        popup->setCurrentRow(1);
        QTest::keyClick(popup, Qt::Key_Return);
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(accepted.first().at(0).toString(), QStringLiteral("abcd 2"));
        QCOMPARE(editor->text(), QStringLiteral("abcd 2"));
        QVERIFY(!popup->isVisible());
    }

    void typingOnHidesAndAsksAgain()
    {
        QTest::keyClicks(editor, QStringLiteral("abc"));
        QListWidget *popup = completer->popupList();
        QTRY_VERIFY(popup->isVisible());
        // The popup gets the key but must not keep it: it closes and the letter is added to the
        // editor's text.
        QTest::keyClick(popup, Qt::Key_X);
        QVERIFY(!popup->isVisible());
        QCOMPARE(editor->text(), QStringLiteral("abcx"));
        QTRY_COMPARE(server->requestCount(), 2);
        QTRY_VERIFY(popup->isVisible());
        // The rows of the first answer are replaced, so the list starts with "abcx 1".
        QCOMPARE(popup->item(0)->text(), QStringLiteral("abcx 1"));
    }

    void preventAndEnable()
    {
        QTest::keyClicks(editor, QStringLiteral("abc"));
        // Has to come before the 600 ms of the typing beat are over, or the request for "abc"
        // would already be out.
        completer->preventSuggest();
        QTRY_VERIFY_WITH_TIMEOUT(!completer->suggestTimer()->isActive(), 10000);
        // An answer handed in directly is ignored as well, so the block covers late replies and
        // not just new requests.
        completer->suggestionsReady({QStringLiteral("one")});
        QVERIFY(!completer->popupList()->isVisible());
        completer->enableSuggest();
        completer->suggestionsReady({QStringLiteral("one")});
        QVERIFY(completer->popupList()->isVisible());
        // An empty answer leaves the popup as it was.
        completer->suggestionsReady({});
        QVERIFY(completer->popupList()->isVisible());
        // The one row from before is still there: an empty answer neither hides nor clears the
        // list.
        QCOMPARE(completer->popupList()->count(), 1);
        // Typing once more asks again; the prevented text never went out.
        QTest::keyClicks(editor, QStringLiteral("d"));
        // The server counts from the start of the test, so this first request also shows that none
        // went out earlier.
        QVERIFY(server->waitForRequests(1, 10000));
        QCOMPARE(sentTexts(), QStringList{QStringLiteral("abcd")});
    }

    void secondProviderCutsTheFirst()
    {
        // The spy and the lambda are connected before the change of provider, so that it can be
        // seen whether they survive it.
        QSignalSpy otherReceiver(provider.data(), &Suggestor::ready);
        int lambdaCalls = 0;
        connect(provider.data(), &Suggestor::ready, this, [&](QStringList) { ++lambdaCalls; });
        LineSuggestor second(*server);
        // Changing the provider cuts all connections to the old one's ready signal, not just the
        // completer's: the lambda and the spy both stay at 0. Code with its own connection to that
        // signal loses it here.
        completer->setSuggestor(&second);
        emit provider->ready({QStringLiteral("x")});
        QCOMPARE(lambdaCalls, 0);
        QVERIFY(!completer->popupList()->isVisible());
        QCOMPARE(otherReceiver.count(), 0);
        emit second.ready({QStringLiteral("y")});
        QVERIFY(completer->popupList()->isVisible());
    }

    void busyCursorLastsUntilTheReply()
    {
        // The override cursor belongs to the whole application, so one left over from before would
        // spoil the checks below.
        QVERIFY(!QApplication::overrideCursor());
        // Two letters are below the limit: the request is dropped and the provider does not become
        // busy.
        provider->request(QStringLiteral("xy"));
        QVERIFY(!provider->isBusy());
        QSignalSpy ready(provider.data(), &Suggestor::ready);
        provider->request(QStringLiteral("xyz"));
        QVERIFY(provider->isBusy());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        QVERIFY(ready.wait(5000));
        // ready carries the parsed list, five entries for the five lines, and not the raw answer.
        QCOMPARE(ready.first().at(0).toStringList().size(), 5);
        QVERIFY(!provider->isBusy());
        // Qt stacks override cursors, so each one set for a request has to be taken off again when
        // the reply is in.
        QVERIFY(!QApplication::overrideCursor());
    }

private:
    // The texts asked for, in the order they reached the server.
    QStringList sentTexts() const
    {
        // Takes the server's whole list, so comparing with it also rules out extra requests and a
        // wrong order.
        QStringList texts;
        for (const FakeHttpServer::Request &request : server->requests())
            texts << request.urlQuery().queryItemValue(QStringLiteral("q"));
        return texts;
    }

    QScopedPointer<FakeHttpServer> server;
    QScopedPointer<QWidget> window;
    // A child of the window: cleanup deletes it along with the window, and init sets the pointer
    // anew.
    QLineEdit *editor = nullptr;
    AutoCompleter *completer = nullptr;
    QScopedPointer<LineSuggestor> provider;
    QElapsedTimer lastRequestAt;
};

// The widgets and the override cursor need a full QApplication.
QTEST_MAIN(TestAutoCompleter)
#include "tst_autocompleter.moc"
