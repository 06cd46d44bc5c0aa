#pragma once

#include "listwindow/ListForm.h"
#include "storage/ListTable.h"

class Field;

// The configuration window: the telephone's settings in the table "Konfig", each value shown
// beside the German description of its key.
class TFormZiele : public ListForm
{
    Q_OBJECT
public:
    explicit TFormZiele(QWidget *parent = nullptr);

    static Design design();

public slots:
    void TimerStatusAunzeigeTimer();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void TableNamenNameValidate(const Field &sender, const QString &value);
    void TableNamenCalcFields(ListTable::CalcRow &row);

    Field *TableNamenName = nullptr;
    Field *TableNamenTelefon = nullptr;
    // The design's name, misspelling ("Aunzeige") kept so the timer is found by it.
    QTimer *TimerStatusAunzeige = nullptr;
    Field *TableNamenAktion = nullptr;
};
