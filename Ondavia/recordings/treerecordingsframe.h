#pragma once

#include "browser/treebaseframe.h"

#include <QFont>
#include <QList>

class QAction;
class QFrame;
class QMenu;
class QPushButton;
class QStackedWidget;
class TreeMusicRecordings;

// The "Recordings" page of the station browser: the audio and the video
// recordings folders as two file trees, one shown at a time ("Audio",
// "Video"), and the recording commands (convert, add to playlist, delete,
// clean up) in the lists' menus and the "Options" menu.
class TreeRecordingsFrame : public TreeBaseFrame
{
    Q_OBJECT
public:
    explicit TreeRecordingsFrame(QWidget *parent = nullptr);

    void initPanel() override;

    TreeMusicRecordings *audioList() const { return m_audio; }
    TreeMusicRecordings *videoList() const { return m_video; }
    TreeMusicRecordings *currentList() const;
    QMenu *optionsMenu() const { return m_optionsMenu; }
    QPushButton *audioButton() const { return m_btAudio; }
    QPushButton *videoButton() const { return m_btVideo; }
    QPushButton *optionsButton() const { return m_btOptions; }
    QAction *convertAction() const { return m_actConvert; }
    QAction *deleteAction() const { return m_actDelete; }

public slots:
    // Both lists show their folders again.
    void reload();
    // The next file after one played to its end: none from here.
    bool nextFile(QString &path, QString &name);
    // The window's Play while this page is current: the selected file.
    void playSelectedRecording();

    void slot_buttonAudioClicked();
    void slot_buttonVideoClicked();
    void slot_swCurrentChanged(int index);
    void slot_buttonOptions();
    void slot_Convert();
    void slot_Delete();
    void slot_addToPlaylist();
    void slot_deleteOlderThan();
    void slot_deleteOlderThanNow();

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    QFont m_font;
    QFont m_boldFont;
    QFrame *m_topBar = nullptr;
    QPushButton *m_btAudio = nullptr;
    QPushButton *m_btVideo = nullptr;
    QPushButton *m_btOptions = nullptr;
    QStackedWidget *m_stack = nullptr;
    TreeMusicRecordings *m_audio = nullptr;
    TreeMusicRecordings *m_video = nullptr;
    QMenu *m_optionsMenu = nullptr;
    QAction *m_actConvert = nullptr;
    QAction *m_actAddToPlaylist = nullptr;
    QAction *m_actDelete = nullptr;
    QAction *m_actCleanUp = nullptr;
    QAction *m_actDeleteNow = nullptr;
};
