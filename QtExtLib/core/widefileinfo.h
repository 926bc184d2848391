#pragma once

#include "widestring.h"

#include <QFileInfo>

namespace QT_EXT {

// QFileInfo whose file name and suffix come back as WideString.
class WideFileInfo : public QFileInfo
{
public:
    explicit WideFileInfo(const QString &path) : QFileInfo(path) {}
    WideString fileName() const { return WideString(QFileInfo::fileName()); }
    WideString suffix() const { return WideString(QFileInfo::suffix()); }
};

} // namespace QT_EXT
