#pragma once

#include <QWidget>

class QDialog;
class QPushButton;

// The main menu: a column of five buttons that open the other windows modally, one at a time,
// and end the program.
class TFormHaupt : public QWidget
{
    Q_OBJECT

public:
    explicit TFormHaupt(QWidget *parent = nullptr);

    // The windows the buttons open; each is shown again, not created, on every press.
    void setWindows(QDialog *formNamen, QDialog *formZiele, QDialog *formAbout,
                    QDialog *formOptionen);

private:
    QPushButton *addButton(const char *name, const QString &caption, int top);
    void showModal(QDialog *form);
    void ButtonNamenClick();
    void ButtonZieleClick();
    void ButtonInfoClick();
    void ButtonOptionenClick();
    void ButtonSchliessenClick();

    QPushButton *ButtonNamen = nullptr;
    QPushButton *ButtonZiele = nullptr;
    QPushButton *ButtonInfo = nullptr;
    QPushButton *ButtonOptionen = nullptr;
    QPushButton *ButtonSchliessen = nullptr;
    QDialog *m_formNamen = nullptr;
    QDialog *m_formZiele = nullptr;
    QDialog *m_formAbout = nullptr;
    QDialog *m_formOptionen = nullptr;
};
