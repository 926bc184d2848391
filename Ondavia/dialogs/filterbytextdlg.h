#pragma once

#include "basedialog.h"

#include <QList>
#include <QSharedPointer>
#include <QTimer>

class Preset;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;

// "Filter": the name filter of an HTML station list. While the user types,
// it lists the names of the list's stations that contain the text (from two
// characters on, any letter case).
//
// The search never runs a nested event loop: each timer tick that finds the
// text changed starts a walk over a copy of the station pointers, done in
// slices from a zero timer, so the caller may change its list, and the user
// type on or close the dialog, between two slices.
class FilterByTextDlg : public QT_EXT::BaseDialog
{
    Q_OBJECT
public:
    using StationList = QList<QSharedPointer<Preset>>;

    explicit FilterByTextDlg(QWidget *parent = nullptr);
    ~FilterByTextDlg() override;

    // The stations to search (the dialog keeps its own copy of the
    // pointers); starts the once-a-second check of the typed text.
    void setStations(const StationList &stations);
    QString text() const;

    // Starts a search for the text (see the class comment).
    void filter(const QString &text);
    // Whether a search walk is under way.
    bool isSearching() const { return m_sliceTimer.isActive(); }

    QLineEdit *edit() const { return m_edit; }
    QListWidget *results() const { return m_results; }
    // Stations looked at per slice of a walk.
    static constexpr int SliceSize = 200;

public slots:
    void slot_textTextChanged(const QString &text);
    void slot_filterTimerUpdate();

private slots:
    void slot_searchSlice();

private:
    void endSearch();

    QLabel *m_label = nullptr;
    QLineEdit *m_edit = nullptr;
    QListWidget *m_results = nullptr;
    QDialogButtonBox *m_buttons = nullptr;

    StationList m_stations;
    bool m_hasStations = false;
    bool m_textChanged = false;
    QTimer m_timer;

    // The running walk.
    QTimer m_sliceTimer;
    StationList m_walk;
    int m_walkPos = 0;
    QString m_walkText;
    bool m_walkMatched = false;
};
