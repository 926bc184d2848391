// The "Recordings" page of the browser and the Recordings menu's folder
// and conversion commands.
#include "mainwindow/vantrelo.h"

#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"
#include "desktophelpers.h"
#include "dialogs/changerecordingfolderdlg.h"
#include "recordings/saveaudiofiledlg.h"
#include "recordings/treerecordingsframe.h"
#include "settings/appsettings.h"
#include "ui_vantrelo.h"

#include <QAction>

// Looks up the recordings page, reloads its list when needed and opens the folder and conversion
// dialogs. An accepted folder dialog, like recordingFinished, only sets m_recordingsStale. The
// reload itself waits until showRecordingsCategory next gets the page.
TreeRecordingsFrame *Vantrelo::recordingsPanel() const
{
    return qobject_cast<TreeRecordingsFrame *>(categoryPanel(BrowserCategory::Recordings));
}

void Vantrelo::setupRecordingsPanel()
{
    m_recordingsPanel = recordingsPanel();
}

void Vantrelo::showRecordingsCategory(QWidget *panel, bool force)
{
    // The page may have been made again since the window was built.
    auto *frame = qobject_cast<TreeRecordingsFrame *>(panel);
    m_recordingsPanel = frame;
    // Returning before the flag is cleared keeps a pending reload for the next call that does
    // bring a page.
    if (!frame)
        return;
    if (!frame->isLoaded() || force || m_recordingsStale) {
        m_recordingsStale = false;
        frame->reload();
    }
}

void Vantrelo::slot_convertFile()
{
    SaveAudioFileDlg dialog(this);
    dialog.exec();
}

void Vantrelo::slot_changeRecordingFolder()
{
    ChangeRecordingFolderDlg dialog(false, this);
    if (dialog.exec() == QDialog::Accepted)
        m_recordingsStale = true;
}

void Vantrelo::slot_openRecordingFolder()
{
    QT_EXT::openLocalFile(AppSettings::instance().GetMusicRecordingsFolder());
}

// beginRecording asks here when an interactive recording's folder is unusable: false records
// nothing, true makes it work out the path again.
bool Vantrelo::askForRecordingFolder()
{
    ChangeRecordingFolderDlg dialog(true, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_recordingsStale = true;
    return true;
}
