#pragma once

#include "lineeditex.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPushButton>

class QStyleOptionFrame;

namespace QT_EXT {

class AutoCompleter;
class Suggestor;

// The painted magnifier left of a filter box's text; decoration only.
class SearchButton : public QAbstractButton
{
public:
    explicit SearchButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The round clear button at the right end of a filter box; shown only while
// the box holds text.
class ClearButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ClearButton(QWidget *parent = nullptr);

public slots:
    void textChanged(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The search box of the panels: magnifier, a borderless LineEditEx and the
// clear button in one frame, with a suggestion pop-up.
class LineEditFilter : public QFrame
{
    Q_OBJECT
public:
    explicit LineEditFilter(QWidget *parent = nullptr);

    virtual void applyRoundedStyle();

    LineEditEx *lineEdit() const { return m_lineEdit; }
    ClearButton *clearButtonWidget() const { return clearButton; }
    SearchButton *searchButtonWidget() const { return searchButton; }
    AutoCompleter *completer() const { return autoCompleter; }
    void setAutoSearch(bool on);
    void setHintText(const QString &text);
    void disableClearOnEscape();
    // Suggestions replace searching while typing.
    void setSuggestor(Suggestor *suggestor);

    QSize sizeHint() const override;

signals:
    void signal_Search(QString text);
    void signal_Cleared();

public slots:
    void slot_Suggest(const QString &text);
    void slot_Search();
    void slot_filterSearch(const QString &text);
    void slot_Clear();
    void slot_updateAccessibleText(const QString &text);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    void initLineEdit();
    void initStyleOption(QStyleOptionFrame *option) const;
    void updateGeometries();

    QWidget *leftWidget = nullptr;
    SearchButton *searchButton = nullptr;
    LineEditEx *m_lineEdit = nullptr;
    ClearButton *clearButton = nullptr;
    AutoCompleter *autoCompleter = nullptr;
};

} // namespace QT_EXT
