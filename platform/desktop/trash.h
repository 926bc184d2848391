#pragma once

#include <QString>

namespace PlatformDesktop {

// Deleting files and folders the freedesktop way.
class Trash
{
public:
    // Moves a file or folder into the user's trash (the freedesktop trash
    // under $XDG_DATA_HOME, or the trash of the volume it lies on).
    static bool moveToTrash(const QString &path);

    // Deletes a file, a link or a whole folder tree for good. A link is
    // removed itself; what it points to is left alone.
    static bool deletePermanently(const QString &path);
};

} // namespace PlatformDesktop
