#pragma once

#include "namelist/ListForm.h"

class Field;

// The name list window: the telephone's phone book in the table "namen".
class TFormNamen : public ListForm
{
    Q_OBJECT
public:
    explicit TFormNamen(QWidget *parent = nullptr);

    static Design design();

public slots:
    void TimerStatusAnzeigeTimer();

protected:
    void storeEntry(const QString &key, const QString &value) override;

private:
    void TableNamenNameValidate(const Field &sender, const QString &value);

    Field *TableNamenName = nullptr;
    Field *TableNamenTelefon = nullptr;
    QTimer *TimerStatusAnzeige = nullptr;
};
