#pragma once

#include "link/AdapterProtocol.h"
#include "uploadcheck/UploadCheck.h"

#include <QDialog>

class ListTable;
class QPlainTextEdit;
class QPushButton;

// Lists what the phone will not take as the table has it and asks "Trotzdem hochladen" or
// "Abbrechen" before anything is sent. A table without findings is not asked about.
class UploadCheckDialog : public QDialog
{
    Q_OBJECT
public:
    UploadCheckDialog(const QList<UploadCheck::Finding> &findings, int rowCount,
                      QWidget *parent = nullptr);

    // Checks the open table; true when it has no findings or the user chose to upload anyway.
    static bool confirm(AdapterProtocol::Kind kind, const ListTable &table, QWidget *parent);

private:
    QPlainTextEdit *m_text = nullptr;
    QPushButton *m_upload = nullptr;
    QPushButton *m_cancel = nullptr;
};
