/*
 * Gives the buttons of one list different keyboard mnemonics, served in list order: a button keeps
 * its own letter if that is still free, otherwise it gets its first free character.
 */
#include "buttonutils.h"

#include <QAbstractButton>
#include <QSet>

namespace QT_EXT {

ButtonUtils::ButtonUtils(QObject *parent)
    : QObject(parent)
{
}

void ButtonUtils::assignMnemonics(const QList<QAbstractButton *> &buttons)
{
    QSet<QChar> used;
    QList<QAbstractButton *> handled;

    for (QAbstractButton *button : buttons) {
        // A button listed twice is handled once; a second pass would find its own letter taken and
        // move it.
        if (!button || handled.contains(button))
            continue;

        QString text = button->text();
        bool needsMnemonic = true;
        const int amp = text.indexOf(QLatin1Char('&'));
        // A mnemonic counts only when at least two characters follow the
        // ampersand and it is not an escaped "&&".
        if (amp >= 0 && text.size() - amp - 1 >= 2 && text.at(amp + 1) != QLatin1Char('&')) {
            // Compared in lower case, so "S" and "s" are the same key.
            const QChar c = text.at(amp + 1).toLower();
            if (used.contains(c)) {
                text.remove(QLatin1Char('&'));
            } else {
                used.insert(c);
                needsMnemonic = false;
            }
        }

        if (needsMnemonic) {
            // After "&Save", the text "&Stop" loses its mark, finds "s" taken and becomes "S&top".
            // When every character is taken, the button stays without a mnemonic.
            for (int i = 0; i < text.size(); ++i) {
                const QChar c = text.at(i).toLower();
                if (c.isSpace() || used.contains(c))
                    continue;
                used.insert(c);
                text.insert(i, QLatin1Char('&'));
                break;
            }
        }

        button->setText(text);
        handled.append(button);
    }
}

} // namespace QT_EXT
