#pragma once
// The program's taskbar buttons (mute, play or stop, record, next track) and
// the overlay of its taskbar entry. The records and the click routing work
// everywhere; where the desktop has no taskbar for them nothing is shown.
#include "taskbarwin.h"

#include <QList>
#include <QSharedPointer>
#include <QString>

class TaskBarWinApp : public QT_EXT::TaskBarWin
{
    Q_OBJECT
public:
    enum ButtonId { MuteButton = 100, PlayButton = 101, RecordButton = 102, WishListButton = 103,
                    PurchaseButton = 104, NextButton = 105 };

    explicit TaskBarWinApp(QObject *parent);

    // The four buttons in toolbar order, as they first show.
    static QList<QSharedPointer<QT_EXT::ThumbButton>> initialButtons();

    void addButtons();
    void setPlaying(bool playing);
    void setRecording(bool recording);
    void setMuted(bool muted);
    void setNextEnabled(bool enabled);
    void setTrackActionsEnabled(bool enabled);
    void setWishListEnabled(bool enabled);
    void setPlayingOverlay(bool on);
    void setRecordingOverlay(bool on);
    void setMutedOverlay(bool on);

    // What the buttons and the overlay are now (the button of an id, null
    // for the ids no button is added for).
    const QT_EXT::ThumbButton *button(int id) const;
    QString overlayPath() const { return m_overlayPath; }
    QString overlayDescription() const { return m_overlayDescription; }

    void onButtonClicked(int id);

signals:
    void signal_Record();
    void signal_Play();
    void signal_VolumeMute();
    void signal_AddToWishList();
    void signal_PurchaseTrack();
    void signal_NextTrack();

protected:
    void onThumbnailButtonClicked(int id) override;

private:
    void updateButton(int id, const QString &iconPath, const QString &tooltip);
    void enableButton(int id, bool enabled);
    void setOverlay(const QString &path, const QString &description);

    QList<QSharedPointer<QT_EXT::ThumbButton>> m_buttons;
    QString m_overlayPath;
    QString m_overlayDescription;
};
