#pragma once

#include <QTranslator>

// Routes every tr() text of the program through the loaded language file.
// It answers every non-empty source (with the source itself when the file
// has no entry), so it ends the translators' search.
class AppTranslator : public QTranslator
{
    Q_OBJECT

public:
    explicit AppTranslator(QObject *parent = nullptr);

    QString translate(const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const override;
};
