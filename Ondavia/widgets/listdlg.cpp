/*
 * Shows track links as checkable rows and replaces each with the artist and title found by a web
 * look-up. setTrackLinks fills the rows and starts a timer; slot_Start then turns the checked rows
 * into look-up addresses and queues them in m_pending. lookUpNext sends one request, and
 * slot_httpFinished stores its result and calls lookUpNext again until the queue is empty. A row's
 * Qt::UserRole data changes on the way, from link to look-up address to result.
 */
#include "widgets/listdlg.h"
#include "stringhelpers.h"

#include "desktophelpers.h"
#include "formatting.h"
#include "messageboxes.h"
#include "qtextparse.h"
#include "settings/appsettings.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <limits>

namespace {

constexpr int StartDelayMs = 100;

QString failedText()
{
    return ListDlg::tr("Failed to download station information.");
}

// The text of the next bare element `tag` (no attributes, any letter case)
// from the scanner's position on, entity-decoded; the scanner then stands
// past its closing tag. A missing element gives an empty text and leaves
// the scanner where it was.
QString nextElementText(QT_EXT::QtTextParse &parser, const QString &tag)
{
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString close = QStringLiteral("</") + tag + QLatin1Char('>');
    const QString &text = parser.text();
    const int start = text.indexOf(open, int(parser.pos()), Qt::CaseInsensitive);
    if (start < 0)
        return QString();
    // In "<name>Abc</name>" the tag starts at 0, so the text runs from 6 to the closing tag at 9,
    // and the scanner moves on to 16.
    const int from = start + open.length();
    const int end = text.indexOf(close, from, Qt::CaseInsensitive);
    if (end < 0)
        return QString();
    parser.setPos(uint(end + close.length()));
    return QT_EXT::decodedXmlEntities(text.mid(from, end - from));
}

// Whole seconds of a decimal length; anything unreadable is zero.
int lengthSeconds(const QString &text)
{
    bool ok = false;
    const double seconds = text.trimmed().toDouble(&ok);
    // The negated test also catches NaN, which fails every comparison, and the upper limit keeps
    // the cast within int. "215.9" gives 215.
    if (!ok || !(seconds >= 0) || seconds > double(std::numeric_limits<int>::max()))
        return 0;
    return int(seconds);
}

} // namespace

ListDlg::ListDlg(QWidget *parent)
    : QT_EXT::BaseDialog(parent)
    , m_http(new QT_EXT::QHttpExt)
{
    setObjectName(QStringLiteral("ListDlg"));
    resize(666, 361);
    auto *grid = new QGridLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lwItems"));
    grid->addWidget(m_list, 0, 0, 1, 3);
    m_copy = new QPushButton(tr("Copy"), this);
    m_copy->setObjectName(QStringLiteral("btCopy"));
    grid->addWidget(m_copy, 1, 0);
    m_save = new QPushButton(tr("Save as playlist"), this);
    m_save->setObjectName(QStringLiteral("btSave"));
    m_save->setMinimumWidth(120);
    grid->addWidget(m_save, 1, 1);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(m_buttons, 1, 2);

    setWindowTitle(tr("Items"));
    setButtonBox(m_buttons, m_list);
    AppSettings::instance().RestoreWindowGeometry(this);

    m_startTimer = new QTimer(this);
    m_startTimer->setSingleShot(true);
    m_startTimer->setInterval(StartDelayMs);
    connect(m_startTimer, &QTimer::timeout, this, &ListDlg::slot_Start);
    connect(m_http, &QT_EXT::QHttpExt::sig_Finished, this, &ListDlg::slot_httpFinished);
    connect(m_copy, &QPushButton::clicked, this, &ListDlg::slot_Copy);
    connect(m_save, &QPushButton::clicked, this, &ListDlg::slot_Save);
}

ListDlg::~ListDlg()
{
    // A reply that is still on its way must not reach a row.
    disconnect(m_http, nullptr, this, nullptr);
    m_http->abortAll();
    delete m_http;
}

void ListDlg::onSaveSize()
{
    AppSettings::instance().SaveWindowGeometry(this);
}

void ListDlg::setTrackLinks(const QString &text)
{
    // The search starts at 1, so a line feed at the very start does not select splitting by lines.
    // "a b" gives two parts, while "a\nb c" gives "a" and "b c".
    const QStringList parts = text.indexOf(QLatin1Char('\n'), 1) > 0
        ? text.split(QLatin1Char('\n'))
        : text.split(QLatin1Char(' '));
    for (int i = 0; i < parts.size(); ++i) {
        if (parts.at(i).isEmpty())
            continue;
        // The number is the part's position with empty parts counted: "a\n\nb" gives tracks 1 and
        // 3.
        auto *item = new QListWidgetItem(tr("Spotify track %1").arg(i + 1), m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        item->setData(Qt::UserRole, parts.at(i));
    }
    m_startTimer->start();
}

QString ListDlg::checkedTexts() const
{
    QString result;
    for (int i = 0; i < m_list->count(); ++i) {
        const QListWidgetItem *item = m_list->item(i);
        if (item->checkState() == Qt::Checked)
            result += item->text() + QLatin1Char('\n');
    }
    return result;
}

// What a row yields depends on how far its look-up got: the link at first, then the look-up
// address, and after a good reply "artist - title", the length and, if known, the album, separated
// by tabs.
QString ListDlg::checkedValues() const
{
    QString result;
    for (int i = 0; i < m_list->count(); ++i) {
        const QListWidgetItem *item = m_list->item(i);
        if (item->checkState() == Qt::Checked)
            result += item->data(Qt::UserRole).toString() + QLatin1Char('\n');
    }
    return result;
}

QString ListDlg::elementText(QT_EXT::QtTextParse &parser, const QString &tag)
{
    return nextElementText(parser, tag);
}

QString ListDlg::lookupAddress(const QString &value, const QString &host)
{
    QString identifier;
    if (value.startsWith(QLatin1String("http://")) || value.startsWith(QLatin1String("https://"))) {
        const QStringList parts = value.split(QLatin1Char('/'));
        if (parts.size() > 4)
            identifier = QStringLiteral("spotify:track:") + parts.at(4);
    } else if (value.indexOf(QLatin1Char(':'), 1) > 0) {
        // A colon after the first character marks a value that is already an identifier, such as
        // "spotify:track:abc"; it is used as it stands.
        identifier = value;
    } else {
        return QString();
    }
    return QStringLiteral("http://") + host + QStringLiteral("/lookup/1/?uri=")
        + QT_EXT::toPercentEncoding(identifier);
}

void ListDlg::slot_Start()
{
    // The look-up runs once, however it was started.
    m_startTimer->stop();
    if (m_started)
        return;
    // Set once and not reset, so the rows must be in the list before the first run.
    m_started = true;
    m_pending.clear();
    const QString host = AppSettings::instance().GetTrackLookupHost().trimmed();
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        // With no host configured, each checked row is marked as failed and no request is sent.
        const QString address = host.isEmpty()
            ? QString() : lookupAddress(item->data(Qt::UserRole).toString(), host);
        if (address.isEmpty()) {
            markFailed(item);
            continue;
        }
        item->setData(Qt::UserRole, address);
        m_pending.append(item);
    }
    lookUpNext();
}

void ListDlg::lookUpNext()
{
    // A request that does not start (id 0 or less) fails its row and the loop tries the next one.
    // Once a request has started the loop stops, and slot_httpFinished continues the queue, so
    // only one is under way at a time.
    while (!m_pending.isEmpty()) {
        QListWidgetItem *item = m_pending.takeFirst();
        item->setText(tr("Working") + QStringLiteral("..."));
        const int id = m_http->get(item->data(Qt::UserRole).toString());
        if (id > 0) {
            // m_requests and m_pending hold plain pointers to rows owned by m_list, so no row may
            // be deleted while the look-up runs.
            m_requests.insert(id, item);
            return;
        }
        markFailed(item);
    }
}

// Unchecking the row also keeps it out of checkedTexts and checkedValues, and so out of copying
// and saving.
void ListDlg::markFailed(QListWidgetItem *item)
{
    item->setText(failedText());
    item->setCheckState(Qt::Unchecked);
}

void ListDlg::slot_httpFinished(const QT_EXT::QHttpExt::httpInfo *info)
{
    if (!info)
        return;
    // An id that belongs to no row gives a null pointer here and the reply is ignored.
    QListWidgetItem *item = m_requests.value(info->id);
    if (!item)
        return;
    // When the reply carries no decoded text, its raw bytes are read as UTF-8.
    if (info->error)
        markFailed(item);
    else
        takeReply(item, info->text.isEmpty() ? QString::fromUtf8(info->data) : info->text);
    lookUpNext();
}

void ListDlg::takeReply(QListWidgetItem *item, const QString &text)
{
    // The reply is read by position: the first "name" is the title, the second the artist, the
    // third the album, and the length is searched after those. Each call continues where the last
    // one stopped, so changing the order of these calls would mix up the fields.
    QT_EXT::QtTextParse parser(text);
    // One line per row: the service's texts lose their line breaks.
    const QString title = nextElementText(parser, QStringLiteral("name")).simplified();
    const QString artist = nextElementText(parser, QStringLiteral("name")).simplified();
    const QString album = nextElementText(parser, QStringLiteral("name")).simplified();
    const QString length =
        QT_EXT::secondsToTimeText(lengthSeconds(nextElementText(parser, QStringLiteral("length"))));
    // Artist and title are both required; a missing album or length does not reject the reply.
    if (artist.isEmpty() || title.isEmpty()) {
        item->setText(tr("Nothing found"));
        item->setCheckState(Qt::Unchecked);
        return;
    }
    const QString line = artist + QStringLiteral(" - ") + title;
    item->setText(line);
    QString value = line + QLatin1Char('\t') + length;
    if (!album.isEmpty())
        value += QLatin1Char('\t') + album;
    item->setData(Qt::UserRole, value);
}

void ListDlg::slot_Copy()
{
    // Copies the values, with length and album, whereas slot_Save writes just the display texts.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(checkedValues());
}

void ListDlg::slot_Save()
{
    const QString path = QT_EXT::getSaveFileName(
        this, tr("Save"), AppSettings::instance().GetPlaylistsFolder(), tr("(Text Files) *.txt"), nullptr,
        QStringLiteral("txt"), QFileDialog::DontResolveSymlinks | QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty())
        return;
    QString kept;
    if (QFile::exists(path)) {
        // The file dialog's own overwrite prompt is turned off because this question replaces it:
        // Yes puts the old text before the new, Cancel leaves the file alone, and any other answer
        // replaces the contents.
        const int answer = QT_EXT::msgQuestion(tr("Do you wish to add to the playlist?"), QString(), this);
        if (answer == QT_EXT::MsgCancel)
            return;
        if (answer == QT_EXT::MsgYes) {
            // The old text has to be read before the file is opened for writing, since Truncate
            // empties it.
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                kept = QString::fromUtf8(file.readAll());
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write((kept + checkedTexts()).toUtf8());
}
