#include "lazyicon.h"

#include <QIconEngine>

#include <memory>

namespace QT_EXT {

namespace {

class LazyFileIconEngine : public QIconEngine
{
public:
    LazyFileIconEngine(const QString &path, const QSize &size)
        : m_path(path)
        , m_size(size)
    {
    }
    explicit LazyFileIconEngine(std::function<QIcon()> make)
        : m_make(std::make_shared<std::function<QIcon()>>(std::move(make)))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override
    {
        return icon().availableSizes(mode, state);
    }
    QString key() const override { return QStringLiteral("QT_EXT::LazyFileIconEngine"); }
    QIconEngine *clone() const override { return new LazyFileIconEngine(*this); }
    void virtual_hook(int id, void *data) override
    {
        switch (id) {
        case QIconEngine::IsNullHook:
            *static_cast<bool *>(data) = isNull();
            break;
        case QIconEngine::AvailableSizesHook: {
            auto *arg = static_cast<QIconEngine::AvailableSizesArgument *>(data);
            arg->sizes = icon().availableSizes(arg->mode, arg->state);
            break;
        }
        default:
            QIconEngine::virtual_hook(id, data);
        }
    }

private:
    // Lists and combo boxes ask every icon whether it is null when it is
    // added. An icon read from a file name is null only for an empty name
    // (a missing file or one that is no picture still makes an icon without
    // sizes), so that is answered without reading the picture.
    // An icon another part makes can only be known by making it.
    bool isNull() const { return m_read || m_make ? icon().isNull() : m_path.isEmpty(); }

    const QIcon &icon() const
    {
        if (!m_read) {
            m_read = true;
            if (m_make)
                m_icon = (*m_make)();
            else
                m_icon.addFile(m_path, m_size);
        }
        return m_icon;
    }

    QString m_path;
    QSize m_size;
    std::shared_ptr<std::function<QIcon()>> m_make;
    mutable QIcon m_icon;
    mutable bool m_read = false;
};

} // namespace

QIcon lazyFileIcon(const QString &path)
{
    return QIcon(new LazyFileIconEngine(path, QSize()));
}

QIcon lazyFileIcon(const QString &path, const QSize &size)
{
    return QIcon(new LazyFileIconEngine(path, size));
}

QIcon lazyIcon(std::function<QIcon()> make)
{
    return QIcon(new LazyFileIconEngine(std::move(make)));
}

} // namespace QT_EXT
