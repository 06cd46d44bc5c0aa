#include "ImportSummaryDialog.h"

#include "contacts/ImportPlan.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

ImportSummaryDialog::ImportSummaryDialog(const ImportPlan &plan, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportSummaryDialog"));
    setWindowTitle(QStringLiteral("Importieren"));
    setModal(true);
    resize(560, 400);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("SummaryText"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setPlainText(plan.summaryText());

    auto *buttons = new QDialogButtonBox(this);
    m_apply = buttons->addButton(QStringLiteral("Übernehmen"), QDialogButtonBox::AcceptRole);
    m_apply->setObjectName(QStringLiteral("ButtonUebernehmen"));
    m_cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("ButtonAbbrechen"));
    // With nothing to add there is nothing to take over; the summary still says why.
    m_apply->setEnabled(plan.addedCount() > 0);
    (plan.addedCount() > 0 ? m_apply : m_cancel)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
}

bool ImportSummaryDialog::confirm(const ImportPlan &plan, QWidget *parent)
{
    ImportSummaryDialog dialog(plan, parent);
    return dialog.exec() == QDialog::Accepted;
}
