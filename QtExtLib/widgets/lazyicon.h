#pragma once

#include <QIcon>
#include <QSize>
#include <QString>

#include <functional>

namespace QT_EXT {

// An icon of a picture file that reads the file the first time the icon is
// drawn or asked about (its sizes, its pixmaps, whether it is null), not
// when it is made: lists that make many icons nobody may look at start
// faster. Otherwise it answers as QIcon(path) does.
QIcon lazyFileIcon(const QString &path);
// The same read as QIcon::addFile(path, size) does: the picture of that
// size in the file, or the file's picture for that size.
QIcon lazyFileIcon(const QString &path, const QSize &size);

// The same for an icon another part makes (a flag from the countries
// table): make runs the first time the icon is drawn or asked about, once
// for the icon and every copy of it.
QIcon lazyIcon(std::function<QIcon()> make);

} // namespace QT_EXT
