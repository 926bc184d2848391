/*
 * Sends the favourite stations to the online service as a chain of single requests. A timer runs
 * slot_Start(), which gathers the stations and sends the first; each matching answer in
 * slot_httpReady() moves m_index on and sends the next, until none is left.
 */
#include "dialogs/uploaddlg.h"

#include "core/mainwindowapi.h"
#include "presets/favoritestations.h"
#include "presets/preset.h"
#include "stationservice/lumetraapi.h"
#include "ui_uploaddlg.h"

#include "messageboxes.h"
#include "qtextparse.h"

#include <QCoreApplication>
#include <QTimer>

UploadDlg::UploadDlg(QWidget *parent, LumetraAPI *client)
    : QT_EXT::BaseDialog(parent)
    , m_form(new Ui::UploadDlgClass)
    , m_client(client ? client : new LumetraAPI)
{
    m_form->setupUi(this);
    // The dialog becomes the client's parent, so a client passed in is deleted with it just like
    // one made here.
    m_client->setParent(this);
    connect(m_form->btClose, &QPushButton::clicked, this, &UploadDlg::slot_Close);
    connect(m_client, &LumetraAPI::signal_httpReady, this, &UploadDlg::slot_httpReady);
    setWindowTitle(QStringLiteral("Upload"));
    QTimer::singleShot(500, this, &UploadDlg::slot_Start);
}

UploadDlg::~UploadDlg()
{
    delete m_form;
}

QStringList UploadDlg::statusRows() const
{
    QStringList rows;
    for (int i = 0; i < m_form->lwStatus->count(); ++i)
        rows << m_form->lwStatus->item(i)->text();
    return rows;
}

void UploadDlg::slot_Start()
{
    FavoriteStations *favorites = WindowObjects::favorites();
    if (!favorites || favorites->stations().isEmpty())
        return;
    m_stations.clear();
    // Null entries are left out, so m_stations can be used unchecked. It only borrows the records:
    // they must outlive the upload.
    for (const QSharedPointer<Preset> &station : qAsConst(favorites->stations())) {
        if (station)
            m_stations.append(station.data());
    }
    if (m_stations.isEmpty())
        return;
    m_index = 0;
    m_form->btClose->setText(tr("Cancel"));
    // With 4 stations the range is 1 to 4: the first three answers set 1, 2 and 3, the last sets
    // the maximum.
    m_form->pbStatus->setRange(1, m_stations.size());
    m_form->lwStatus->addItem(m_stations.first()->stationName());
    QCoreApplication::processEvents();
    sendCurrent();
}

void UploadDlg::sendCurrent()
{
    m_requestId = m_client->addFavoriteOnline(m_stations.at(m_index)->stationId());
}

void UploadDlg::slot_httpReady(const QT_EXT::QHttpExt::httpInfo *info)
{
    // Answers to other requests of the client are passed over, as is anything that comes before a
    // station was gathered.
    if (!info || info->id != m_requestId || m_stations.isEmpty())
        return;
    // From here m_index is both the number of answers so far and the next station's index: with 3
    // stations the third answer makes it 3 and ends the run.
    ++m_index;
    if (m_index >= m_stations.size()) {
        QT_EXT::msgInformation(tr("Finished"), QString(), this);
        m_form->btClose->setText(tr("Close"));
        m_form->pbStatus->setValue(m_form->pbStatus->maximum());
        return;
    }
    QT_EXT::QtTextParse parser(info->text);
    QString text = parser.getElementText(QStringLiteral("message"));
    if (text.contains(QLatin1String("primary key"), Qt::CaseInsensitive))
        text = tr("Station already exists");
    m_form->lwStatus->addItem(text);
    m_form->pbStatus->setValue(m_index);
    sendCurrent();
    m_form->lwStatus->addItem(m_stations.at(m_index)->stationName());
    QCoreApplication::processEvents();
}

// Cancel and Close are the same button, so the dialog ends as rejected even after a full upload.
void UploadDlg::slot_Close()
{
    reject();
}
