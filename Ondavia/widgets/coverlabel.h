#pragma once

#include "labelclick.h"

#include <QList>
#include <QPointer>

class AppStream;
class QAction;

// The cover art of the playing song: a tool tip with the song, a larger
// picture and the artist's summary, and the cover-art provider actions
// (1 Amazon, 8 Google Small, 9 Google Any Size, 10 Last.fm) for the window's
// cover menu.
class CoverLabel : public LabelClick
{
    Q_OBJECT
public:
    explicit CoverLabel(QWidget *parent = nullptr);

    void setStream(AppStream *stream);
    AppStream *stream() const { return m_stream; }
    void clear();

    void showMenu(const QPoint &globalPos) override;
    virtual void createMenu();
    QAction *addMenuAction(const QString &iconPath, const QString &text, int id);
    const QList<QAction *> &menuActions() const { return m_actions; }

    // The tool tip for the attached stream (empty: none is shown).
    QString toolTipText() const;

signals:
    void signal_mouseWheelUp(QWheelEvent *event);
    void signal_mouseWheelDown(QWheelEvent *event);
    void signal_DownloadCoverArt(int provider);

public slots:
    void slot_menuAction(QAction *action);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QList<QAction *> m_actions;
    QPointer<AppStream> m_stream;
};
