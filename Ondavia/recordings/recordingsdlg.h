#pragma once

#include "basedialog.h"

#include <QString>

class QAction;
class QGridLayout;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class TreeRecordingFiles;
namespace BASS { class BassQt; class Stream; }

// The recordings clean-up dialog: finds recordings in the music recordings
// folder by age or by size, lists them checked (newest first), deletes the
// checked ones and previews one file at a time. Run it modally; a second
// click on a search command while a search runs stops that search.
class RecordingsDlg : public QT_EXT::BaseDialog
{
    Q_OBJECT

public:
    explicit RecordingsDlg(QWidget *parent = nullptr);
    ~RecordingsDlg() override;

    TreeRecordingFiles *files() const { return m_files; }
    QToolButton *searchByDateButton() const { return m_btSearchByDate; }
    QToolButton *searchBySizeButton() const { return m_btFindSmallFiles; }
    QPushButton *playButton() const { return m_btPlay; }
    QPushButton *deleteButton() const { return m_btDelete; }
    QLabel *statusLabel() const { return m_lblStatus; }
    BASS::Stream *previewStream() const { return m_preview; }

public slots:
    void slot_searchByDate(QAction *action);
    void slot_findSmallFiles(QAction *action);
    void slot_Delete();
    void slot_CheckAll();
    void slot_Play();
    void slot_fileActivated(const QString &path);
    void slot_bassEvent(BASS::BassQt *stream, uint code, uint parameter);

private:
    void buildForm();
    void buildMenus();
    void playFile(const QString &path);
    void stopPreview();
    void showPlayButton(bool playing);

    QToolButton *m_btSearchByDate = nullptr;
    QToolButton *m_btFindSmallFiles = nullptr;
    QPushButton *m_btCheckAll = nullptr;
    TreeRecordingFiles *m_files = nullptr;
    QLabel *m_lblStatus = nullptr;
    QPushButton *m_btClose = nullptr;
    QPushButton *m_btPlay = nullptr;
    QPushButton *m_btDelete = nullptr;
    QMenu *m_dateMenu = nullptr;
    QMenu *m_sizeMenu = nullptr;
    BASS::Stream *m_preview = nullptr;
};
