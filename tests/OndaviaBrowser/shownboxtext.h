#pragma once
// A message box's text as the box shows it: the boxes take rich text when
// the text looks like it (Qt::mightBeRichText), plain text otherwise.

#include <QString>
#include <QTextDocument>

namespace BrowserTest {

inline QString shownBoxText(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

} // namespace BrowserTest
