#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class AppStream;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

// "Convert file": audio files listed with a check box each are decoded by a
// stream of the dialog's own and encoded by the engine's recorder into a
// file beside each one, same name, the chosen type's extension. The batch
// runs on the GUI thread; the Start button reads "Stop" while it runs and
// stops it: the file under way is deleted and the rows not reached stay as
// they were. Closing the dialog or the program mid-batch stops it first.
class SaveAudioFileDlg : public QDialog
{
    Q_OBJECT
public:
    explicit SaveAudioFileDlg(QWidget *parent = nullptr);
    ~SaveAudioFileDlg() override;

    void addFiles(const QStringList &paths);

    QTreeWidget *fileList() const { return twFiles; }
    QComboBox *typeList() const { return cbTypes; }
    QPushButton *startButton() const { return btStart; }
    QPushButton *closeButton() const { return btCancel; }
    bool isBusy() const { return m_busy; }
    bool isBatchRunning() const { return m_batchRunning; }
    // Where a row's file goes for a type (without asking or converting).
    static QString outputPathFor(const QString &input, int type);

    enum Column { NameColumn = 0, StatusColumn = 1 };

signals:
    // One file is about to be converted (tests press Stop on it).
    void signal_fileStarted(int row);

public slots:
    void slot_OpenFile();
    void slot_Start();
    void slot_Cancel();
    void slot_CheckAll();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runBatch();
    bool convertFile(const QString &input);

    QLabel *lblOutputType = nullptr;
    QComboBox *cbTypes = nullptr;
    QPushButton *btCheckAll = nullptr;
    QTreeWidget *twFiles = nullptr;
    QPushButton *btOpenFile = nullptr;
    QPushButton *btStart = nullptr;
    QPushButton *btCancel = nullptr;

    AppStream *m_stream = nullptr;
    QString m_errorText;
    bool m_cancel = false;
    bool m_busy = false;
    bool m_checkAllToggle = true;
    bool m_batchRunning = false;
    // A close asked for during the batch, carried out when it has stopped.
    bool m_closeAfterBatch = false;
};
