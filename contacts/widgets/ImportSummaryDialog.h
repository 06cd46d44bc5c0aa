#pragma once

#include "contacts/ImportPlan.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// Shows what an import will do, the summary and every row with what becomes of it, and asks
// "Übernehmen" or "Abbrechen" before anything is stored.
class ImportSummaryDialog : public QDialog
{
    Q_OBJECT
public:
    enum Column { kNameColumn, kNumberColumn, kOutcomeColumn };

    explicit ImportSummaryDialog(const ImportPlan &plan, QWidget *parent = nullptr);

    // Shows the dialog modally; true when the user chose "Übernehmen".
    static bool confirm(const ImportPlan &plan, QWidget *parent);

private:
    QPlainTextEdit *m_text = nullptr;
    QTableWidget *m_rows = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_cancel = nullptr;
};
