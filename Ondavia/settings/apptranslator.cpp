/*
 * Looks up a text in the shared CLangManager by its source alone, so one wording has one
 * translation in whatever context it appears.
 */
#include "settings/apptranslator.h"

#include "settings/clangmanager.h"

AppTranslator::AppTranslator(QObject *parent)
    : QTranslator(parent)
{
}

QString AppTranslator::translate(const char *context, const char *sourceText,
                                 const char *disambiguation, int n) const
{
    Q_UNUSED(context);
    Q_UNUSED(disambiguation);
    Q_UNUSED(n);
    return CLangManager::instance().translate(sourceText);
}
