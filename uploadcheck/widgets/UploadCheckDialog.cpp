/*
 * Puts the findings of the upload check before the user and turns the answer into a yes or no for
 * the caller. The table is read and checked first; without findings the answer is yes and no
 * window is built. Otherwise a modal dialog shows the heading, the findings and two buttons, and
 * the call returns when it closes.
 */
#include "UploadCheckDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

UploadCheckDialog::UploadCheckDialog(const QList<UploadCheck::Finding> &findings, int rowCount,
                                     QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("UploadCheckDialog"));
    setWindowTitle(QStringLiteral("Vor dem Hochladen"));
    setModal(true);
    resize(520, 300);

    auto *summary = new QLabel(UploadCheck::summary(findings, rowCount), this);
    summary->setObjectName(QStringLiteral("CheckSummary"));
    summary->setWordWrap(true);

    // The texts already carry their row label, with control characters made visible, so joining
    // them gives one line per finding.
    QStringList lines;
    for (const UploadCheck::Finding &finding : findings)
        lines << finding.text;
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("CheckFindings"));
    m_text->setAccessibleName(QStringLiteral("Befunde"));
    m_text->setAccessibleDescription(
        QStringLiteral("Was das Telefon so nicht annimmt, eine Zeile je Befund"));
    m_text->setReadOnly(true);
    // Tab moves on to the buttons, so the keyboard does not get stuck in the text.
    m_text->setTabChangesFocus(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setPlainText(lines.join(QLatin1Char('\n')));

    auto *buttons = new QDialogButtonBox(this);
    m_upload =
        buttons->addButton(QStringLiteral("&Trotzdem hochladen"), QDialogButtonBox::AcceptRole);
    m_upload->setObjectName(QStringLiteral("ButtonTrotzdem"));
    m_cancel = buttons->addButton(QStringLiteral("&Abbrechen"), QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("ButtonAbbrechen"));
    // Enter alone must not send what the user has not looked at.
    m_cancel->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    // With the focus here as well, the space bar also cancels at first.
    m_cancel->setFocus();
}

bool UploadCheckDialog::confirm(AdapterProtocol::Kind kind, const ListTable &table, QWidget *parent)
{
    const QList<UploadCheck::Row> rows = UploadCheck::rowsOf(table);
    const QList<UploadCheck::Finding> findings = UploadCheck::check(kind, table, rows);
    if (findings.isEmpty())
        return true;
    // The count comes from the same rows that were checked, so both numbers in the heading fit
    // together.
    UploadCheckDialog dialog(findings, int(rows.size()), parent);
    // Escape or closing the window rejects the dialog and so counts as Abbrechen.
    return dialog.exec() == QDialog::Accepted;
}
