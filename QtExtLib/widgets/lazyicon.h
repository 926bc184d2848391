#pragma once

#include <QIcon>
#include <QString>

namespace QT_EXT {

// An icon of a picture file that reads the file the first time the icon is
// drawn or asked about (its sizes, its pixmaps, whether it is null), not
// when it is made: lists that make many icons nobody may look at start
// faster. Otherwise it answers as QIcon(path) does.
QIcon lazyFileIcon(const QString &path);

} // namespace QT_EXT
