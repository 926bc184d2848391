/*
 * Lists the station names that contain the typed text, without blocking the dialog. Typing only
 * sets m_textChanged; a one-second timer sees the flag and calls filter, which starts a walk that
 * a zero-interval timer carries on slice by slice. Nothing is searched before setStations has been
 * called, since it supplies the stations and starts the timer.
 */
#include "dialogs/filterbytextdlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "presets/preset.h"

FilterByTextDlg::FilterByTextDlg(QWidget *parent)
    : QT_EXT::BaseDialog(parent)
{
    setObjectName(QStringLiteral("FilterByTextDlgClass"));
    resize(285, 300);
    auto *grid = new QGridLayout(this);
    m_label = new QLabel(tr("Name"), this);
    m_label->setObjectName(QStringLiteral("lblName"));
    grid->addWidget(m_label, 0, 0);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("leText"));
    grid->addWidget(m_edit, 1, 0);
    m_results = new QListWidget(this);
    m_results->setObjectName(QStringLiteral("listResults"));
    grid->addWidget(m_results, 2, 0);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(m_buttons, 3, 0);

    setWindowTitle(tr("Filter"));
    connect(m_edit, &QLineEdit::textChanged, this, &FilterByTextDlg::slot_textTextChanged);
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &FilterByTextDlg::slot_filterTimerUpdate);
    m_sliceTimer.setSingleShot(false);
    // An interval of zero fires whenever the event loop has no other events waiting, so input is
    // handled between slices.
    m_sliceTimer.setInterval(0);
    connect(&m_sliceTimer, &QTimer::timeout, this, &FilterByTextDlg::slot_searchSlice);
    setButtonBox(m_buttons, m_edit);
}

FilterByTextDlg::~FilterByTextDlg()
{
    m_sliceTimer.stop();
    m_timer.stop();
}

void FilterByTextDlg::setStations(const StationList &stations)
{
    m_stations = stations;
    m_hasStations = true;
    // Text typed before this call left m_textChanged set, so the first tick searches for it. New
    // stations alone do not start a search.
    m_timer.start(1000);
}

QString FilterByTextDlg::text() const
{
    return m_edit->text();
}

void FilterByTextDlg::slot_textTextChanged(const QString &)
{
    m_textChanged = true;
}

void FilterByTextDlg::slot_filterTimerUpdate()
{
    if (m_textChanged)
        filter(m_edit->text());
}

void FilterByTextDlg::filter(const QString &text)
{
    // Ends a walk still under way, so its matches cannot mix with the new ones.
    endSearch();
    m_results->clear();
    if (!m_hasStations || text.size() < 2)
        return;   // the flag stays set: the next tick looks again
    // Cleared before the walk starts, so that slot_searchSlice can take a set flag as newer
    // typing.
    m_textChanged = false;
    m_results->addItem(tr("Searching..."));
    m_walk = m_stations;
    m_walkPos = 0;
    m_walkText = text;
    m_walkMatched = false;
    m_sliceTimer.start();
}

void FilterByTextDlg::slot_searchSlice()
{
    // Typed on meanwhile: the next tick starts over with the new text.
    if (m_textChanged) {
        endSearch();
        return;
    }
    // For 450 stations the slices end at 200, 400 and 450.
    const int end = std::min(m_walk.size(), m_walkPos + SliceSize);
    for (; m_walkPos < end; ++m_walkPos) {
        const QSharedPointer<Preset> &station = m_walk.at(m_walkPos);
        if (!station)
            continue;
        const QString name = station->stationName();
        if (!name.contains(m_walkText, Qt::CaseInsensitive))
            continue;
        if (!m_walkMatched) {
            m_walkMatched = true;
            m_results->clear();   // "Searching..." goes with the first match
        }
        m_results->addItem(name);
    }
    // An empty list gets here in its first slice. With no match, "Searching..." is still showing
    // and has to be removed.
    if (m_walkPos >= m_walk.size()) {
        if (!m_walkMatched)
            m_results->clear();
        endSearch();
    }
}

void FilterByTextDlg::endSearch()
{
    m_sliceTimer.stop();
    // Gives up the walk's hold on the stations; m_stations keeps its own pointers for the next
    // search.
    m_walk.clear();
    m_walkPos = 0;
}
