#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace QT_EXT {

class BusyCursor;

// Base of the suggestion providers: request() fetches suggestions for a typed
// text (more than 2 characters) through the shared NetworkAccess, and ready()
// hands out what parseSuggestions() found in the reply. A provider supplies
// only the request URL and the reply parsing. The busy cursor shows from the
// request until its reply.
class Suggestor : public QObject
{
    Q_OBJECT
public:
    explicit Suggestor(QObject *parent = nullptr);
    ~Suggestor() override;

    virtual void request(const QString &text);
    virtual QString requestUrl(const QString &text) = 0;
    virtual void parseSuggestions(QStringList &list, const QByteArray &data) = 0;

    bool isBusy() const { return busy != nullptr; }

signals:
    void ready(QStringList suggestions);

public slots:
    void slot_handleNetworkData(QByteArray data);

private:
    std::unique_ptr<BusyCursor> busy;
};

} // namespace QT_EXT
