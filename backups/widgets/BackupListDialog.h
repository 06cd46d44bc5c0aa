#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTreeWidget;

// Lists a table's copies in the history, the newest first, with the time each was taken, its rows
// and its size; a copy that could not be put back is marked "beschädigt" and cannot be chosen.
// "Wiederherstellen" closes the dialog with the chosen copy, "Schließen" and Escape without.
class BackupListDialog : public QDialog
{
    Q_OBJECT
public:
    explicit BackupListDialog(const QString &tablePath, QWidget *parent = nullptr);

    // The copy chosen with "Wiederherstellen"; empty before, or when the dialog was closed.
    QString chosenCopy() const { return m_chosen; }

    // Shows the dialog; the copy to restore, or empty when the user chose none.
    static QString choose(const QString &tablePath, QWidget *parent);

private:
    QString currentCopy() const; // the selected copy if it can be restored, else empty
    void updateButtons();

    QLabel *m_label = nullptr;
    QTreeWidget *m_list = nullptr;
    QPushButton *m_restore = nullptr;
    QPushButton *m_close = nullptr;
    QString m_chosen;
};
