#pragma once
// What a message box shows of its text. The program's boxes take a text that
// looks like markup as rich text (Qt::AutoText), as QLabel does: "<b>x</b>"
// shows as "x" and "&lt;b&gt;" as "<b>". A check of a box compares what the
// user reads, so it fails both on markup shown as such and on text escaped
// twice. Header only, OndaviaCore or any suite with QtGui.
//
//     QCOMPARE(TestSupport::shownBoxText(boxes.last().text), QString("Tom & <Jerry>"));

#include <QString>
#include <QTextDocument>

namespace TestSupport {

inline QString shownBoxText(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

} // namespace TestSupport
