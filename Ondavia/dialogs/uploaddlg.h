#pragma once
// Copies the local favourite stations to the user's online favourites, one
// station at a time, listing each station and the service's answer. It
// starts by itself half a second after it is made.
#include "basedialog.h"
#include "qhttpext.h"

#include <QList>

namespace Ui {
class UploadDlgClass;
}
class LumetraAPI;
class Preset;

class UploadDlg : public QT_EXT::BaseDialog
{
    Q_OBJECT
public:
    // client: the station-service client to send through (owned); null
    // makes one of its own.
    explicit UploadDlg(QWidget *parent = nullptr, LumetraAPI *client = nullptr);
    ~UploadDlg() override;

    // The rows of the list, for whoever reads the dialog.
    QStringList statusRows() const;

public slots:
    void slot_Start();
    void slot_Close();
    void slot_httpReady(const QT_EXT::QHttpExt::httpInfo *info);

private:
    void sendCurrent();

    Ui::UploadDlgClass *m_form;
    LumetraAPI *m_client;
    QList<Preset *> m_stations;
    int m_index = 0;
    int m_requestId = 0;
};
