#pragma once

#include <QDialog>

class ImportPlan;
class QPlainTextEdit;
class QPushButton;

// Shows what an import will do and asks "Übernehmen" or "Abbrechen" before anything is stored.
class ImportSummaryDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ImportSummaryDialog(const ImportPlan &plan, QWidget *parent = nullptr);

    // Shows the dialog modally; true when the user chose "Übernehmen".
    static bool confirm(const ImportPlan &plan, QWidget *parent);

private:
    QPlainTextEdit *m_text = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_cancel = nullptr;
};
