#pragma once

#include "labelclick.h"

#include <QPointer>

class AppStream;
class QAction;

// The logo of the playing station: a tool tip with the name and a larger
// logo, and on a left click a menu to open the station's website or find
// similar stations.
class LogoLabel : public LabelClick
{
    Q_OBJECT
public:
    explicit LogoLabel(QWidget *parent = nullptr);

    void setStream(AppStream *stream);
    AppStream *stream() const { return m_stream; }
    void clear();

    void showMenu(const QPoint &globalPos) override;

    // The website of the attached stream: the station's, else its
    // favourite's, else the stream's URL header.
    QString website() const;
    QString toolTipText() const;

signals:
    void signal_mouseWheelUp(QWheelEvent *event);
    void signal_mouseWheelDown(QWheelEvent *event);
    void signal_DownloadCoverArt(int provider);

public slots:
    // A provider entry of a cover-art menu: the download from that provider
    // (the logo offers no such menu of its own).
    void slot_menuAction(QAction *action);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QPointer<AppStream> m_stream;
};
