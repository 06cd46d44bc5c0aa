#pragma once

#include "compare/ComparisonReport.h"
#include "compare/ListComparison.h"

#include <QDialog>

class QLabel;
class QTreeWidget;

// Lists how the phone's list differs from the table: a headline, then the rows only on the
// phone, only in the table, and in both but different, each group with its count.
class ComparisonDialog : public QDialog
{
    Q_OBJECT
public:
    ComparisonDialog(const ListComparison::Result &result, ComparisonReport::Purpose purpose,
                     QWidget *parent = nullptr);

    // Shows the dialog modally until the user closes it.
    static void present(const ListComparison::Result &result, ComparisonReport::Purpose purpose,
                        QWidget *parent);

    static QString title(ComparisonReport::Purpose purpose);

private:
    QLabel *m_headline = nullptr;
    QTreeWidget *m_tree = nullptr;
};
