/*
 * Lets the user find, preview and delete recordings. The two menus carry their search bounds as
 * action data; their slots turn these into a cutoff date or a byte count and hand them to the file
 * tree, which also does the checking and deleting. One BASS stream serves as the preview, and its
 * handle, not the button's label, decides whether Play starts or stops. Stream events put the
 * button back when playback ends by itself.
 */
#include "recordings/recordingsdlg.h"

#include "recordings/treerecordingfiles.h"
#include "environment.h"
#include "settings/appsettings.h"
#include "stream.h"
#include "bassevents.h"
#include "settings/themestylesheet.h"

#include <QAction>
#include <QDir>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

const char PlayIcon[] = ":/Vantrelo/Resources/play.png";
const char StopIcon[] = ":/Vantrelo/Resources/stop.png";
const char DeleteIcon[] = ":/Vantrelo/Resources/failed.ico";

} // namespace

RecordingsDlg::RecordingsDlg(QWidget *parent)
    : QT_EXT::BaseDialog(parent), m_preview(new BASS::Stream)
{
    setObjectName(QStringLiteral("RecordingsDlg"));
    // Must come before the connections and the calls on the tree, which use the widgets created
    // here; buildMenus needs the two tool buttons as well.
    buildForm();
    setWindowTitle(tr("Recordings"));
    connect(m_btDelete, &QPushButton::clicked, this, &RecordingsDlg::slot_Delete);
    connect(m_btClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btCheckAll, &QPushButton::clicked, this, &RecordingsDlg::slot_CheckAll);
    connect(m_btPlay, &QPushButton::clicked, this, &RecordingsDlg::slot_Play);
    connect(m_files, &TreeRecordingFiles::signal_fileActivated, this, &RecordingsDlg::slot_fileActivated);
    connect(m_preview, &BASS::BassQt::sig_bassEvent, this, &RecordingsDlg::slot_bassEvent);
    m_lblStatus->clear();
    m_files->initHeader();
    applyStyleSheet(m_files);
    m_btPlay->setIcon(QIcon(QString::fromLatin1(PlayIcon)));
    m_btDelete->setIcon(QIcon(QString::fromLatin1(DeleteIcon)));
    buildMenus();
}

RecordingsDlg::~RecordingsDlg()
{
    // Runs while the button still exists: stopPreview changes its label, and the child widgets are
    // deleted only later, by the base class. The stream was given no parent, so it is deleted by
    // hand.
    stopPreview();
    delete m_preview;
}

void RecordingsDlg::buildForm()
{
    resize(631, 449);
    auto *grid = new QGridLayout(this);
    m_btSearchByDate = new QToolButton(this);
    m_btSearchByDate->setObjectName(QStringLiteral("btSearchByDate"));
    m_btSearchByDate->setText(tr("Search by date"));
    // A click opens the menu at once; the search itself starts from the menu's triggered signal.
    m_btSearchByDate->setPopupMode(QToolButton::InstantPopup);
    m_btSearchByDate->setMinimumHeight(24);
    m_btFindSmallFiles = new QToolButton(this);
    m_btFindSmallFiles->setObjectName(QStringLiteral("btFindSmallFiles"));
    m_btFindSmallFiles->setText(tr("Search by size"));
    m_btFindSmallFiles->setPopupMode(QToolButton::InstantPopup);
    m_btFindSmallFiles->setMinimumHeight(24);
    m_btCheckAll = new QPushButton(tr("Check/Uncheck all"), this);
    m_btCheckAll->setObjectName(QStringLiteral("btCheckAll"));
    m_files = new TreeRecordingFiles(this);
    m_files->setObjectName(QStringLiteral("TreeRecordingFiles"));
    m_lblStatus = new QLabel(this);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_btClose = new QPushButton(tr("Close"), this);
    m_btClose->setObjectName(QStringLiteral("btClose"));
    m_btPlay = new QPushButton(tr("Play"), this);
    m_btPlay->setObjectName(QStringLiteral("btPlay"));
    m_btDelete = new QPushButton(tr("Delete Files"), this);
    m_btDelete->setObjectName(QStringLiteral("btDelete"));

    grid->addWidget(m_btSearchByDate, 0, 0);
    grid->addWidget(m_btFindSmallFiles, 0, 1, 1, 2);
    grid->addWidget(m_btCheckAll, 0, 5);
    grid->addWidget(m_files, 1, 0, 1, 6);
    grid->addWidget(m_lblStatus, 2, 0, 1, 6);
    grid->addWidget(m_btClose, 3, 0);
    grid->addWidget(m_btPlay, 3, 4);
    grid->addWidget(m_btDelete, 3, 5);
    // Column 3 takes the spare width, which keeps Play, Delete and Check/Uncheck at the right
    // edge.
    grid->setColumnStretch(3, 1);
}

void RecordingsDlg::buildMenus()
{
    m_dateMenu = new QMenu(this);
    for (int weeks = 1; weeks <= 4; ++weeks) {
        const QString unit = weeks == 1 ? tr("week") : tr("weeks");
        QAction *action = m_dateMenu->addAction(
                QStringLiteral("%1 %2 %3 %4").arg(tr("Older than"), QString::number(weeks), unit, QString()));
        // slot_searchByDate reads the number of weeks from here, so the translated text needs no
        // parsing.
        action->setData(weeks);
    }
    m_btSearchByDate->setMenu(m_dateMenu);
    connect(m_dateMenu, &QMenu::triggered, this, &RecordingsDlg::slot_searchByDate);

    m_sizeMenu = new QMenu(this);
    struct SizeEntry
    {
        bool less;
        const char *size;
        int data;
    };
    // The sign of the data tells the direction: positive for "Less than", negative for "Greater
    // than". The unit is 1024 bytes, so the "1Mb" entry means 1000 * 1024 = 1,024,000 bytes.
    const SizeEntry entries[] = {{true, "1Mb", 1000}, {true, "500k", 500}, {true, "250k", 250}, {false, "50Mb", -50000}};
    for (const SizeEntry &entry : entries) {
        if (!entry.less)
            m_sizeMenu->addSeparator();
        QAction *action = m_sizeMenu->addAction(QStringLiteral("%1 %2").arg(
                entry.less ? tr("Less than") : tr("Greater than"), QString::fromLatin1(entry.size)));
        action->setData(entry.data);
    }
    m_btFindSmallFiles->setMenu(m_sizeMenu);
    connect(m_sizeMenu, &QMenu::triggered, this, &RecordingsDlg::slot_findSmallFiles);
}

void RecordingsDlg::slot_searchByDate(QAction *action)
{
    // While the tree is busy, choosing an entry only asks it to stop; the new choice is dropped
    // and has to be made again.
    if (m_files->isBusy()) {
        m_files->requestAbort();
        return;
    }
    const int weeks = action ? action->data().toInt() : 0;
    if (weeks == 0)
        return;
    // Counted in whole days: 2 weeks chosen on 20 May give 6 May, whatever the time of day.
    const QDate cutoff = QT_EXT::clock().date().addDays(-7 * weeks);
    m_files->findFilesOlderThan(AppSettings::instance().GetMusicRecordingsFolder(), cutoff);
}

void RecordingsDlg::slot_findSmallFiles(QAction *action)
{
    if (m_files->isBusy()) {
        m_files->requestAbort();
        return;
    }
    const int data = action ? action->data().toInt() : 0;
    if (data == 0)
        return;
    // The sign survives the multiplication: -50000 becomes -51,200,000, so the direction reaches
    // findSmallFiles together with the bound.
    const qint64 bound = qint64(data) * 1024;
    m_files->findSmallFiles(AppSettings::instance().GetMusicRecordingsFolder(), bound);
}

void RecordingsDlg::slot_Delete()
{
    m_files->deleteChecked();
}

void RecordingsDlg::slot_CheckAll()
{
    m_files->toggleChecks();
}

void RecordingsDlg::playFile(const QString &path)
{
    if (path.isEmpty())
        return;
    m_preview->OpenFile(QDir::toNativeSeparators(path));
    // A handle of 0 means no stream is open; the button then keeps its present look.
    if (m_preview->GetStreamHandle() != 0)
        showPlayButton(true);
}

void RecordingsDlg::stopPreview()
{
    if (!m_preview || m_preview->GetStreamHandle() == 0)
        return;
    m_preview->StopWithFadeOut();
    // The button changes back at once, without waiting for the stop event.
    showPlayButton(false);
}

void RecordingsDlg::showPlayButton(bool playing)
{
    m_btPlay->setText(playing ? tr("Stop") : tr("Play"));
    m_btPlay->setIcon(QIcon(QString::fromLatin1(playing ? StopIcon : PlayIcon)));
}

void RecordingsDlg::slot_Play()
{
    if (m_preview->GetStreamHandle() != 0) {
        stopPreview();
        return;
    }
    playFile(m_files->currentFilePath());
}

void RecordingsDlg::slot_fileActivated(const QString &path)
{
    playFile(path);
}

// Covers a file that plays to its end as well as a stop. After stopPreview the button already
// shows Play, so setting it again changes nothing.
void RecordingsDlg::slot_bassEvent(BASS::BassQt *stream, uint code, uint parameter)
{
    Q_UNUSED(stream)
    Q_UNUSED(parameter)
    if (code == BASS::WM_BASS_STOPPED || code == BASS::WM_BASS_END)
        showPlayButton(false);
}
