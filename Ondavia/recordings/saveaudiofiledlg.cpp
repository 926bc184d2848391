/*
 * Converts the checked files of a list one after another on the GUI thread. addFiles makes the
 * rows and keeps each full path in the row's user data; slot_Start hands over to runBatch, which
 * calls convertFile for each checked row and writes the outcome beside it. Pending events are
 * processed during the work, so the slots, reject, closeEvent and eventFilter can run in the
 * middle of a batch. They don't touch the stream then: they set m_cancel or m_closeAfterBatch,
 * which the loops read at their next step. The stream is made by the first batch and reused by
 * later ones.
 */
#include "recordings/saveaudiofiledlg.h"

#include "channelinfo.h"
#include "streams/appstream.h"
#include "desktophelpers.h"
#include "messageboxes.h"
#include "settings/appsettings.h"
#include "widgets/scopedflag.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <vector>

namespace {

const char *const ConvertFolderKey = "ConvertFolder";
// Decoded samples are pulled in plain blocks of this many bytes.
constexpr DWORD BlockBytes = 64 * 1024;

// One entry of the type box. The type number becomes the item's data and is what the recorder and
// the extension look-up are given.
struct OutputType
{
    const char *name;
    int type;
    const char *icon;
};

// The order here is the order in the box, and the first entry is the one preselected. The numbers
// don't follow that order (1, 3, 2, 4), so the choice must be read from the item's data and not
// from its index.
const OutputType OutputTypes[] = {
    {"MP3", 1, ":/Vantrelo/Resources/mp3_stream.png"},
    {"AAC", 3, ":/Vantrelo/Resources/aacplus.ico"},
    {"WMA", 2, ":/Vantrelo/Resources/wmp.ico"},
    {"OGG", 4, ":/Vantrelo/Resources/Ogg.ico"},
};

// The dialog's own stream: a converted file is the user's, not a
// recording, so it is neither tagged as one nor removed for being short, and
// the engine's errors go to the rows rather than to message boxes.
class ConversionStream : public AppStream
{
protected:
    void OnRecordingStopped() override { BASS::CBass::OnRecordingStopped(); }

public:
    void ShowError(const QString &text, bool show) override
    {
        Q_UNUSED(text)
        Q_UNUSED(show)
    }
};

// The input path without the suffix of its file name (the dot stays): a dot
// in a folder's name is not a suffix.
QString withoutSuffix(const QString &input)
{
    // Only the last dot of the file name counts: "/music/a.b/live.one.flac" gives
    // "/music/a.b/live.one.", and a name without a dot, "track", gives "track.". Callers can
    // append a bare extension in both cases.
    const QFileInfo info(input);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot >= 0 ? name.left(dot + 1) : name + QLatin1Char('.');
    return QDir(info.path()).filePath(base);
}

} // namespace

SaveAudioFileDlg::SaveAudioFileDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SaveAudioFileDlg"));
    setWindowTitle(tr("Convert file"));
    resize(587, 375);
    auto *grid = new QGridLayout(this);

    lblOutputType = new QLabel(tr("Save as &type:"), this);
    lblOutputType->setObjectName(QStringLiteral("lblOutputType"));
    cbTypes = new QComboBox(this);
    cbTypes->setObjectName(QStringLiteral("cbTypes"));
    lblOutputType->setBuddy(cbTypes);
    for (const OutputType &type : OutputTypes)
        cbTypes->addItem(QIcon(QString::fromLatin1(type.icon)), QString::fromLatin1(type.name), type.type);
    cbTypes->setCurrentIndex(0);
    btCheckAll = new QPushButton(tr("Check or uncheck &all"), this);
    btCheckAll->setObjectName(QStringLiteral("btCheckAll"));

    twFiles = new QTreeWidget(this);
    twFiles->setObjectName(QStringLiteral("twFiles"));
    twFiles->setHeaderLabels({tr("Name"), tr("Status")});
    twFiles->setColumnWidth(0, 250);
    twFiles->header()->setStretchLastSection(true);
    twFiles->header()->setSortIndicatorShown(false);
    twFiles->header()->setSectionsClickable(false);
    // Rows must keep their places: runBatch walks them by index while events are processed, and
    // signal_fileStarted reports that index.
    twFiles->setSortingEnabled(false);
    twFiles->setAlternatingRowColors(true);
    twFiles->setIndentation(0);
    twFiles->setIconSize(QSize(24, 24));

    btOpenFile = new QPushButton(tr("Open File") + QStringLiteral("..."), this);
    btOpenFile->setObjectName(QStringLiteral("btOpenFile"));
    btStart = new QPushButton(tr("&Start"), this);
    btStart->setObjectName(QStringLiteral("btStart"));
    btCancel = new QPushButton(tr("&Close"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));

    grid->addWidget(lblOutputType, 0, 0, 1, 4);
    grid->addWidget(cbTypes, 1, 0, 1, 2);
    grid->addWidget(btCheckAll, 1, 2, 1, 2);
    grid->addWidget(twFiles, 2, 0, 1, 4);
    grid->addWidget(btOpenFile, 3, 0);
    grid->addWidget(btStart, 3, 1);
    grid->addWidget(btCancel, 3, 3);

    connect(btOpenFile, &QPushButton::clicked, this, &SaveAudioFileDlg::slot_OpenFile);
    connect(btStart, &QPushButton::clicked, this, &SaveAudioFileDlg::slot_Start);
    connect(btCancel, &QPushButton::clicked, this, &SaveAudioFileDlg::slot_Cancel);
    connect(btCheckAll, &QPushButton::clicked, this, &SaveAudioFileDlg::slot_CheckAll);
    twFiles->setFocus();
}

SaveAudioFileDlg::~SaveAudioFileDlg()
{
    // The stream has no QObject parent, so it is deleted here; it is still null if no batch was
    // ever started.
    m_cancel = true;
    delete m_stream;
}

// Adds the paths as checked rows without looking for duplicates, so a path given twice is
// converted twice. The tree takes over the rows when they are added. The first path's folder is
// stored and becomes the starting folder of the next slot_OpenFile.
void SaveAudioFileDlg::addFiles(const QStringList &paths)
{
    QList<QTreeWidgetItem *> rows;
    for (const QString &path : paths) {
        auto *row = new QTreeWidgetItem;
        row->setText(NameColumn, QFileInfo(path).fileName());
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(NameColumn, Qt::Checked);
        row->setData(NameColumn, Qt::UserRole, path);
        rows.append(row);
    }
    twFiles->addTopLevelItems(rows);
    if (!paths.isEmpty())
        AppSettings::writeValue(QString::fromLatin1(ConvertFolderKey), QFileInfo(paths.first()).absolutePath());
}

void SaveAudioFileDlg::slot_OpenFile()
{
    const QString folder = AppSettings::readValue(QString::fromLatin1(ConvertFolderKey), QString()).toString();
    const QStringList files = QT_EXT::getOpenFileNames(this, tr("Audio File"), folder,
                                                       tr("Audio Files") + QStringLiteral(
                                                           " (*.mp3 *.mp4 *.wma *.aac *.ogg *.flac)"));
    if (!files.isEmpty())
        addFiles(files);
}

void SaveAudioFileDlg::slot_CheckAll()
{
    // The flag alternates with each press and doesn't look at the boxes. It starts true because
    // new rows come checked, so the first press unchecks all of them and the second checks them
    // again.
    const Qt::CheckState state = m_checkAllToggle ? Qt::Unchecked : Qt::Checked;
    for (int i = 0; i < twFiles->topLevelItemCount(); ++i)
        twFiles->topLevelItem(i)->setCheckState(NameColumn, state);
    m_checkAllToggle = !m_checkAllToggle;
    twFiles->setFocus();
}

void SaveAudioFileDlg::slot_Start()
{
    // The button stays enabled during a batch, and its click arrives through processEvents, inside
    // runBatch. Starting again from here would run a second batch on the same stream, so the click
    // only asks the first one to stop.
    if (m_busy || m_batchRunning) {
        m_cancel = true;
        return;
    }
    runBatch();
}

void SaveAudioFileDlg::slot_Cancel()
{
    if (m_batchRunning)
        return;
    done(QDialog::Rejected);
}

// Escape ends up here. During a batch the dialog can't go away, since runBatch is still on the
// stack below; the request is noted and runBatch closes the dialog when it has finished.
void SaveAudioFileDlg::reject()
{
    if (m_batchRunning) {
        m_cancel = true;
        m_closeAfterBatch = true;
        return;
    }
    QDialog::reject();
}

void SaveAudioFileDlg::closeEvent(QCloseEvent *event)
{
    if (m_batchRunning) {
        m_cancel = true;
        m_closeAfterBatch = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Installed on the application for the length of a batch, so it sees the events of other objects
// too. It only sets the flag and lets the event go on to its receiver. The dialog's own close is
// left out because closeEvent deals with it.
bool SaveAudioFileDlg::eventFilter(QObject *watched, QEvent *event)
{
    // While the batch runs, the program quitting or another window closing
    // stops it.
    if (m_batchRunning && (event->type() == QEvent::Quit
                           || (event->type() == QEvent::Close && watched != this && watched->isWidgetType()
                               && static_cast<QWidget *>(watched)->isWindow())))
        m_cancel = true;
    return QDialog::eventFilter(watched, event);
}

void SaveAudioFileDlg::runBatch()
{
    if (!m_stream)
        m_stream = new ConversionStream();
    m_cancel = false;
    ScopedFlag running(&m_batchRunning, true);
    qApp->installEventFilter(this);
    btCancel->setEnabled(false);
    btStart->setText(tr("Stop"));

    // The count is read again on each pass, so files added with Open File during the batch are
    // converted in the same run.
    for (int i = 0; i < twFiles->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = twFiles->topLevelItem(i);
        if (row->checkState(NameColumn) != Qt::Checked)
            continue;
        row->setText(StatusColumn, tr("Converting") + QStringLiteral("..."));
        emit signal_fileStarted(i);
        if (convertFile(row->data(NameColumn, Qt::UserRole).toString())) {
            row->setText(StatusColumn, tr("Converted"));
            // A converted row is unchecked and a failed or stopped one stays checked, so pressing
            // Start again takes up just what is left.
            row->setCheckState(NameColumn, Qt::Unchecked);
        } else {
            row->setText(StatusColumn, tr("Failed to save ") + QStringLiteral(" - ") + m_errorText);
        }
        m_stream->stop(false);
        // convertFile can return before it has processed events, so a click on Stop is given a
        // chance here, ahead of the test of m_cancel.
        QCoreApplication::processEvents();
        // Stop ends the batch: the rows not reached stay as they were.
        if (m_cancel)
            break;
    }

    m_stream->stop(false);
    qApp->removeEventFilter(this);
    btCancel->setEnabled(true);
    btStart->setText(tr("&Start"));
    if (m_closeAfterBatch) {
        m_closeAfterBatch = false;
        // Queued, so that the dialog closes from the event loop after runBatch has returned, not
        // underneath it.
        QMetaObject::invokeMethod(this, [this]() { done(QDialog::Rejected); }, Qt::QueuedConnection);
    }
}

QString SaveAudioFileDlg::outputPathFor(const QString &input, int type)
{
    return withoutSuffix(input) + BASS::ChannelInfo::streamTypeExtension(type);
}

// Converts one file and returns true when it was not stopped or refused; otherwise m_errorText
// holds the reason that runBatch shows in the row. It needs the stream that runBatch creates.
bool SaveAudioFileDlg::convertFile(const QString &input)
{
    m_errorText.clear();
    if (!m_stream)
        return false;
    // Read anew for each file: the type box stays enabled, so a change made during the batch
    // applies from the next file on.
    const int type = cbTypes->currentData().toInt();
    ScopedFlag busy(&m_busy, true);

    const QString output = outputPathFor(input, type);
    // True when the input already has the chosen type's extension, such as "song.mp3" saved as
    // MP3. The output then exists as well, so the question is asked in this case too.
    const bool sameFile = QFileInfo(output).absoluteFilePath() == QFileInfo(input).absoluteFilePath();
    if (QFileInfo::exists(output)) {
        const QString question = QStringLiteral("%1 ").arg(QDir::toNativeSeparators(output)) + tr("already exists.")
            + QStringLiteral("\n\n") + tr("Overwrite?");
        // Any answer but Yes fails this file alone: m_cancel is not set, so the batch goes on with
        // the next row.
        if (QT_EXT::msgQuestion(question, QString(), this) != QT_EXT::MsgYes) {
            m_errorText = tr("Operation canceled");
            return false;
        }
        // The input itself stays: the engine picks a free name.
        if (!sameFile)
            QFile::remove(output);
    }

    if (!m_stream->OpenDecodeFile(input)) {
        m_errorText = m_stream->GetErrorText();
        return false;
    }
    const quint64 start = m_stream->ChannelSeconds2Bytes(0.0);
    const quint64 end = m_stream->ChannelGetLength(BASS_POS_BYTE);
    // A length of -1 is the engine's error value, which as an unsigned number would make the loop
    // below almost endless. An empty stream is refused as well.
    if (end == quint64(-1) || start >= end) {
        m_errorText = tr("Start time is invalid");
        return false;
    }
    m_stream->ChannelSetPosition(start, BASS_POS_BYTE);

    // The engine adds the extension and runs the type's encoder.
    QString target = output;
    // Takes off the extension and its dot: with the extension "mp3" four characters go, and
    // "/music/song.mp3" becomes "/music/song".
    target.chop(BASS::ChannelInfo::streamTypeExtension(type).size() + 1);
    if (!m_stream->StartRecordingMode1(target, type)) {
        m_errorText = m_stream->GetErrorText();
        return false;
    }

    bool ok = true;
    std::vector<char> buffer(BlockBytes);
    quint64 position = start;
    while (position < end) {
        if (m_cancel) {
            m_errorText = tr("Operation canceled");
            ok = false;
            break;
        }
        // Nothing here reads the buffer; the call is made to move the decoder on. The flag is
        // combined with the byte count in one argument, and 65536 bytes hold 16384 float samples.
        const DWORD got = m_stream->ChannelGetData(buffer.data(), BlockBytes | BASS_DATA_FLOAT);
        if (got == DWORD(-1) || got == 0)
            break;
        position += got;
        // This is where a click on Stop gets in; it is acted on at the top of the next pass,
        // before another block is read.
        QCoreApplication::processEvents();
    }
    // The recording is ended before the removal below, since a file still open for writing can't
    // be deleted on every platform.
    m_stream->StopRecording();
    // A stopped file is not left half written.
    if (!ok && !target.isEmpty())
        QFile::remove(target);
    return ok;
}
