// Compiled into every suite that links the extension library: a message box
// or sign-in prompt that the running test did not answer through its runner
// (ScopedMessageBoxAnswers, QHttpExt::setAuthPromptHook) fails that test and
// is refused at once, so that no suite can hang on a modal window nor pass
// while one stands in its way.
#include "messageboxes.h"
#include "qhttpext.h"

#include <QCoreApplication>
#include <QtTest>

namespace {

int refusalOf(int buttons)
{
    if (buttons & QT_EXT::MsgCancel)
        return QT_EXT::MsgCancel;
    if (buttons & QT_EXT::MsgNo)
        return QT_EXT::MsgNo;
    return QT_EXT::MsgOk;
}

void installDialogGuards()
{
    QT_EXT::setMessageBoxAnswerHook([](const QT_EXT::MessageBoxRequest &request) {
        const QByteArray text = "a message box was left unanswered: " + request.text.toUtf8();
        QTest::qFail(text.constData(), __FILE__, __LINE__);
        return refusalOf(request.buttons);
    });
    QT_EXT::QHttpExt::setAuthPromptHook([](const QT_EXT::QHttpExt::AuthPrompt &prompt, QString &, QString &) {
        const QByteArray text = "a sign-in prompt was left unanswered: " + prompt.site.toUtf8();
        QTest::qFail(text.constData(), __FILE__, __LINE__);
        return false;
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installDialogGuards)
