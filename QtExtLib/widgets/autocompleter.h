#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTimer;
class QWidget;

namespace QT_EXT {

class Suggestor;

// A popup list of suggestions under a line edit. 600 ms after the user's last
// edit the provider is asked for the typed text; its answer is shown in a
// list as wide as the anchor widget, right under it. Mouse or Return takes an
// entry; Escape or a click outside puts the typed text back.
class AutoCompleter : public QObject
{
    Q_OBJECT
public:
    AutoCompleter(QWidget *anchor, QLineEdit *editor);
    ~AutoCompleter() override;

    void setSuggestor(Suggestor *provider);
    Suggestor *suggestor() const { return m_suggestor; }
    bool eventFilter(QObject *object, QEvent *event) override;

    QListWidget *popupList() const { return popup; }
    QTimer *suggestTimer() const { return timer; }
    QString typed() const { return typedText; }
    bool isEnabled() const { return enabled; }

signals:
    void suggestionAccepted(QString text);

public slots:
    void doneCompletion();
    void preventSuggest();
    void enableSuggest();
    void autoSuggest();
    void currentItemChanged(QListWidgetItem *item);
    void suggestionsReady(QStringList list);

private:
    QWidget *anchor = nullptr;
    QLineEdit *editor = nullptr;
    QString typedText;
    QListWidget *popup = nullptr;
    QTimer *timer = nullptr;
    bool enabled = true;
    QPointer<Suggestor> m_suggestor;
};

} // namespace QT_EXT
