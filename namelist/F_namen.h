#pragma once

#include "listwindow/ListForm.h"

class ContactGridHook;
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
    void showEvent(QShowEvent *event) override;

private:
    void TableNamenNameValidate(const Field &sender, const QString &value);

    Field *TableNamenName = nullptr;
    Field *TableNamenTelefon = nullptr;
    QTimer *TimerStatusAnzeige = nullptr;
    ContactGridHook *m_contacts = nullptr; // import and export on the grid, once it is made
};
