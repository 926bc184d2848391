/*
 * Lets the user choose a Last.fm playlist and edit a track text. The constructor builds the form
 * and starts a timer; slot_Init() then fetches the playlists and fills the box. The dialog adds
 * nothing to a playlist itself: the caller sets the text with setTrack() and reads track() and
 * playlistId() back.
 */
#include "dialogs/addtoplaylist.h"

#include "core/mainwindowapi.h"
#include "settings/appsettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {
QLabel *boldLabel(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // Starts from the label's own font, so family and size stay and just the weight changes.
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}
} // namespace

AddToPlaylist::AddToPlaylist(QWidget *parent)
    : QT_EXT::BaseDialog(parent)
{
    setObjectName(QStringLiteral("AddToPlaylist"));
    resize(337, 159);
    setWindowTitle(tr("Add to playlist"));

    auto *grid = new QGridLayout(this);
    m_lblPlaylists = boldLabel(tr("Playlists"), QStringLiteral("lblPlaylists"), this);
    grid->addWidget(m_lblPlaylists, 0, 0);
    m_cbPlaylists = new QComboBox(this);
    m_cbPlaylists->setObjectName(QStringLiteral("cbPlaylists"));
    grid->addWidget(m_cbPlaylists, 1, 0);
    m_lblTrack = boldLabel(tr("Track"), QStringLiteral("lblTrack"), this);
    grid->addWidget(m_lblTrack, 2, 0);
    m_teTrack = new QLineEdit(this);
    m_teTrack->setObjectName(QStringLiteral("teTrack"));
    grid->addWidget(m_teTrack, 3, 0);
    m_lblHelp = new QLabel(this);
    m_lblHelp->setObjectName(QStringLiteral("lblHelp"));
    grid->addWidget(m_lblHelp, 4, 0);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 5, 0);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(m_buttonBox, 6, 0);

    setButtonBox(m_buttonBox, m_teTrack);
    m_lblHelp->clear();
    // Half a second lets the dialog appear before the fetch. The timer is tied to the dialog, so
    // the slot does not run if the dialog is destroyed first.
    QTimer::singleShot(500, this, &AddToPlaylist::slot_Init);
}

AddToPlaylist::~AddToPlaylist() = default;

void AddToPlaylist::setTrack(const QString &text)
{
    m_teTrack->setText(text);
}

QString AddToPlaylist::track() const
{
    return m_teTrack->text();
}

QString AddToPlaylist::playlistId() const
{
    // The box has no current row until slot_Init() has filled it, or when the user has no
    // playlists. The first row added becomes current by itself.
    if (m_cbPlaylists->currentIndex() < 0)
        return QString();
    return m_cbPlaylists->currentData().toString();
}

void AddToPlaylist::slot_Init()
{
    m_lblHelp->setText(tr("Loading ") + tr("playlist") + QStringLiteral("..."));
    QString user;
    QString passwordDigest;
    // Both values are handed back, but just the user name is needed for the fetch.
    AppSettings::instance().GetLastFMLogin(user, passwordDigest);
    MainWindowApi *window = mainWindowApi();
    // Without a window or its Last.fm object nothing is fetched. The list is read straight after
    // this call, so it must be filled by the time the call returns.
    if (BASS::LastFM *lastFM = window ? window->lastFM() : nullptr)
        lastFM->getUserPlaylists(parentWidget() ? parentWidget() : this, user, m_playlists);
    // A second run replaces the rows instead of adding them twice.
    m_cbPlaylists->clear();
    for (const auto &playlist : m_playlists)
        m_cbPlaylists->addItem(playlist->title, playlist->id);
    m_lblHelp->clear();
}
